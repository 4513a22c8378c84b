// Every text of the dialogs stands out from what is really behind it: the pause,
// continue, name-entry and controls pages are opened over every stage, and at many
// moments of the box's turning colours each pixel of full ink is measured against
// the box under it (the WCAG contrast ratio), with the pointer lighting each item in
// turn. The game's own pages (the 2 Players choice, hosting, joining, the high
// scores) are drawn over every stage at many turns of their box and measured so too.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "flow/dialog.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/menu.h"
#include "flow/pages.h"
#include "flow/panel.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/blitter.h"
#include "video/gworld.h"

namespace {

constexpr double kWanted = 4.5;
constexpr int kOpenFrames = 200;  // more than one whole turn of the corner colours
constexpr int kMeasureEvery = 3;

bool DataIsThere() {
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  if (!data) return false;
  return FileExists((std::string(data) + "PICT_250.png").c_str()) ||
         FileExists((std::string(data) + "PICT_250.jpg").c_str());
}

double Linear(int c5) {
  const double v = c5 / 31.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of a 5-5-5 pixel of a drawing surface.
double Luminance(Uint16 p) {
  return 0.2126 * Linear((p >> 10) & 31) + 0.7152 * Linear((p >> 5) & 31) + 0.0722 * Linear(p & 31);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

std::vector<Uint16> Pixels(SDL_Surface* s) {
  std::vector<Uint16> out(static_cast<size_t>(s->w) * s->h);
  for (int y = 0; y < s->h; y++)
    std::memcpy(&out[static_cast<size_t>(y) * s->w], static_cast<Uint8*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 2);
  return out;
}

// The page under test, wrapped: its drawing is measured, its answers to the pointer
// are kept (so the item under it lights), and the dialog closes after kOpenFrames.
const DialogPage* measured;
std::vector<MPoint> pointerPath;
int openFrames;
SDL_Surface* blackSurface;
double worst;
long fullInk;
Uint16 worstText, worstBack;
int worstX, worstY;

// Measures the text drawn between `before` and `after` (the whole screen), with
// `overBlack` the same text drawn over black: a pixel of full ink has the text's own
// colour over any background, so it is the same in both and not black.
void MeasureText(const std::vector<Uint16>& before, const std::vector<Uint16>& after,
                 const std::vector<Uint16>& overBlack, int w, int h) {
  auto ink = [&](size_t i) { return after[i] != before[i] && overBlack[i] != 0 && after[i] == overBlack[i]; };
  for (size_t i = 0; i < after.size(); i++) {
    if (!ink(i)) continue;
    // The soft edge of a glyph over its own dark outline is the same over any
    // background too; it is not the text's colour, which is the brightest ink close by.
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    double brightest = 0.0;
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const size_t n = static_cast<size_t>(ny) * w + nx;
        if (ink(n)) brightest = std::max(brightest, Luminance(after[n]));
      }
    if (Luminance(after[i]) < 0.8 * brightest) continue;
    fullInk++;
    const double ratio = Contrast(Luminance(after[i]), Luminance(before[i]));
    if (ratio < worst) {
      worst = ratio;
      worstText = after[i];
      worstBack = before[i];
      worstX = x;
      worstY = y;
    }
  }
}

void MeasuredDraw(int* item, int shade) {
  const bool measure = openFrames % kMeasureEvery == 0;
  std::vector<Uint16> before;
  if (measure) before = Pixels(dialogSurface);
  measured->draw(item, shade);
  if (!measure) return;
  const std::vector<Uint16> after = Pixels(dialogSurface);
  SDL_FillRect(blackSurface, nullptr, 0);
  SDL_Surface* real = dialogSurface;
  dialogSurface = blackSurface;
  measured->draw(item, shade);
  dialogSurface = real;
  MeasureText(before, after, Pixels(blackSurface), dialogSurface->w, dialogSurface->h);
}

// With QUARVEL_SHOTS naming a folder, the open page is saved there on three stages
// (Mint Glacier, Lemon Dunes, Lime Jungle), for a person to look at.
int shotStage;
const char* shotName;
void SaveShot() {
  const char* folder = std::getenv("QUARVEL_SHOTS");
  if (!folder || (shotStage != 2 && shotStage != 3 && shotStage != 7) || openFrames != 120) return;
  SaveScreenshot(std::string(folder) + "/" + shotName + "-stage" + std::to_string(shotStage) + ".bmp");
}

bool MeasuredSelect(int* item, unsigned char typed, SDLKey key) {
  SaveShot();
  const MPoint at = pointerPath[static_cast<size_t>(openFrames / 8) % pointerPath.size()];
  SDLU_ScriptMouse(at.h, at.v, false);
  measured->select(item, typed, key);
  return ++openFrames >= kOpenFrames;
}

struct Result {
  double worst;
  int stage;
  long fullInk;
};

// Opens the page over each stage and returns the lowest contrast seen.
Result MeasurePage(const char* name, int id, const std::vector<MPoint>& path) {
  shotName = name;
  measured = FindDialogPage(id);
  pointerPath = path;
  const DialogPage wrapped = {id, MeasuredDraw, MeasuredSelect, measured->tall, measured->logo};
  SDL_Rect whole = {0, 0, 640, 480};
  blackSurface = SDLU_InitSurface(&whole, 16);
  Result result = {99.0, -1, 0};
  for (int stage = 0; stage < 12; stage++) {
    DrawPICTInSurface(boardSurface[0], picBoard + 100 * stage);
    DrawPICTInSurface(frontSurface, picBackdrop + 100 * stage);
    SDLU_Present();
    shotStage = stage;
    worst = 99.0;
    fullInk = 0;
    openFrames = 0;
    continueTimeOut = false;
    controlToReplace = id == kControlsDialog ? 3 : -1;  // one field waiting, in its pulsing blue
    RunDialog(&wrapped);
    EXPECT_EQ(openFrames, kOpenFrames) << "stage " << stage;
    if (worst < result.worst) {
      result.worst = worst;
      result.stage = stage;
      std::printf("  stage %d: %.2f:1, text #%04x over box #%04x at (%d, %d)\n", stage, worst, worstText, worstBack,
                  worstX, worstY);
    }
    result.fullInk += fullInk;
  }
  SDL_FreeSurface(blackSurface);
  controlToReplace = -1;
  return result;
}

class ReadableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OpenHeadlessScreen();
    if (DataIsThere()) LoadGameResources();
  }
  void SetUp() override {
    ASSERT_TRUE(DataIsThere()) << "QUARVEL_TEST_DATA must name the generated data folder";
    finished = false;
    soundOn = false;
    ReleaseScriptedInput();
  }
  void TearDown() override { ReleaseScriptedInput(); }

  void Expect(const char* page, int id, const std::vector<MPoint>& path) {
    const Result r = MeasurePage(page, id, path);
    std::printf("%s: worst contrast %.2f:1 (stage %d), %ld pixels of full ink measured\n", page, r.worst,
                r.stage, r.fullInk);
    EXPECT_GT(r.fullInk, 10000) << page << ": the labels were not found";
    EXPECT_GE(r.worst, kWanted) << page << " on stage " << r.stage;
  }
};

}  // namespace

TEST_F(ReadableTest, PauseMenuOverEveryStage) {
  // Each item in turn under the pointer, and none.
  Expect("pause", kPauseDialog,
         {{250, 250}, {250, 400}, {280, 250}, {280, 400}, {310, 250}, {310, 400}, {200, 600}});
}

TEST_F(ReadableTest, ContinuePageOverEveryStage) {
  credits = 3;
  Expect("continue", kContinueDialog, {{290, 230}, {290, 410}, {200, 600}});
}

TEST_F(ReadableTest, NameEntryOverEveryStage) {
  highScoreText = "Congratulations! You got a high score!";
  highScoreRank = "1234 points";
  std::snprintf(highScoreName, sizeof highScoreName, "%s", "Sandy");
  Expect("name entry", kHiScoreDialog, {{200, 600}});
  highScoreText = highScoreRank = nullptr;
}

TEST_F(ReadableTest, ControlsPageOverEveryStage) {
  Expect("controls", kControlsDialog,
         {{240, 200}, {240, 400}, {266, 200}, {292, 400}, {318, 200}, {350, 220}, {350, 400}, {200, 600}});
}

// The start menu's labels, white on their buttons, read at rest (darkened as the menu
// darkens an item not under the pointer) and lit. The label is what is near white in
// the menu picture inside an item; the button behind it is the brightest tenth of the
// rest of the item (its glossy top), so the gloss counts against the label.
TEST_F(ReadableTest, StartMenuItemsAtRestAndLit) {
  static const MRect kItems[7] = {{155, 203, 207, 426}, {225, 179, 281, 451}, {297, 182, 352, 454},
                                  {358, 183, 428, 458}, {429, 280, 478, 390}, {433, 390, 477, 446},
                                  {430, 187, 479, 280}};
  static const char* const kNames[7] = {"Tutorial", "1 Player", "2 Players", "Solitaire",
                                        "High Scores", "Quit", "Controls"};
  SDL_Surface* picture = LoadPICTAsSurface(picStartMenu, 16);
  ASSERT_NE(picture, nullptr);
  SDL_Rect whole = {0, 0, 640, 480};
  SDL_Surface* shown = SDLU_InitSurface(&whole, 16);
  const std::vector<Uint16> clean = Pixels(picture);
  double worstAtRest = 99.0, worstLit = 99.0;
  for (int weight : {kMenuItemAtRest, 0}) {
    SDL_Rect from = whole, to = whole;
    SDLU_BlitSurface(picture, &from, shown, &to);
    for (const MRect& r : kItems) SurfaceBlitColorOver(picture, shown, &r, &r, 0, 0, 0, weight);
    const std::vector<Uint16> dimmed = Pixels(shown);
    for (int i = 0; i < 7; i++) {
      std::vector<double> label, button;
      for (int y = kItems[i].top; y < kItems[i].bottom; y++)
        for (int x = kItems[i].left; x < kItems[i].right; x++) {
          const Uint16 p = clean[static_cast<size_t>(y) * 640 + x];
          const bool white = ((p >> 10) & 31) >= 29 && ((p >> 5) & 31) >= 29 && (p & 31) >= 29;
          (white ? label : button).push_back(Luminance(dimmed[static_cast<size_t>(y) * 640 + x]));
        }
      ASSERT_GT(label.size(), 20u) << kNames[i];
      std::sort(label.begin(), label.end());
      std::sort(button.begin(), button.end());
      const double ratio = Contrast(label[label.size() / 10], button[button.size() * 9 / 10]);
      std::printf("%-12s %s: %.2f:1\n", kNames[i], weight ? "at rest" : "lit    ", ratio);
      (weight ? worstAtRest : worstLit) = std::min(weight ? worstAtRest : worstLit, ratio);
    }
  }
  std::printf("start menu: worst %.2f:1 at rest, %.2f:1 lit\n", worstAtRest, worstLit);
  EXPECT_GE(worstAtRest, kWanted);
  EXPECT_GE(worstLit, kWanted);
  SDL_FreeSurface(shown);
  SDL_FreeSurface(picture);
}

// One of the game's own pages: its box over a stage's picture, then its text; the
// text alone over black tells its full ink.
struct OwnPage {
  const char* name;
  MRect box;
  std::function<void(SDL_Surface* into, float turn)> text;
};

void ExpectOwnPageReadable(const OwnPage& page) {
  SDL_Rect whole = {0, 0, 640, 480};
  SDL_Surface* picture = SDLU_InitSurface(&whole, 16);
  SDL_Surface* shown = SDLU_InitSurface(&whole, 16);
  SDL_Surface* black = SDLU_InitSurface(&whole, 16);
  double pageWorst = 99.0;
  int worstStage = -1;
  long ink = 0;
  for (int stage = 0; stage < 12; stage++) {
    DrawPICTInSurface(picture, picBackdrop + 100 * stage);
    BoxColors colors;
    PickBoxColors(picture, &colors);
    worst = 99.0;
    fullInk = 0;
    for (int moment = 0; moment < 40; moment++) {
      const float turn = static_cast<float>(moment) / 10.0f;  // a whole turn
      DrawCandyBox(picture, shown, &page.box, &colors, turn);
      const std::vector<Uint16> before = Pixels(shown);
      page.text(shown, turn);
      SDL_FillRect(black, nullptr, 0);
      page.text(black, turn);
      MeasureText(before, Pixels(shown), Pixels(black), 640, 480);
    }
    ink += fullInk;
    if (worst < pageWorst) {
      pageWorst = worst;
      worstStage = stage;
      std::printf("  stage %d: %.2f:1, text #%04x over box #%04x at (%d, %d)\n", stage, worst, worstText, worstBack,
                  worstX, worstY);
    }
  }
  std::printf("%s: worst contrast %.2f:1 (stage %d), %ld pixels of full ink measured\n", page.name, pageWorst,
              worstStage, ink);
  EXPECT_GT(ink, 10000) << page.name << ": the labels were not found";
  EXPECT_GE(pageWorst, kWanted) << page.name << " on stage " << worstStage;
  SDL_FreeSurface(black);
  SDL_FreeSurface(shown);
  SDL_FreeSurface(picture);
}

TEST_F(ReadableTest, OwnPanelsOverEveryStage) {
  static const char* const kChoice[] = {"Same keyboard", "Host a game", "Join a game", "Play online", "Back"};
  static const char* const kOnline[] = {"Make a room", "Enter a code", "Server: quarvel.example.org:47624", "Back"};
  // The widest code, and a link as long as a server behind a name of its own makes it.
  static const char* const kRoom[] = {"Give the other player this code:", "WWWW WWWW", "or this link:",
                                      "https://quarvel.example.org/#WWWWWWWW", "Waiting for the other player...",
                                      "Escape gives up."};
  static const char* const kHost[] = {"Give the other player this address:", "192.168.100.200:65535",
                                      "Waiting for the other player...", "Escape gives up."};
  static const char* const kJoin[] = {"Type the other player's address", "as host:port, then press Return.",
                                      "WWWWWWWWWWWWWWWWWWWWWWWW_", "Escape goes back."};
  static const char kNote[] = "Arrows and Return choose, Escape goes back";
  const OwnPage pages[] = {
      {"2 Players", PanelBox(5, kNote),
       [](SDL_Surface* into, float turn) {
         // Every item lit in turn as the box turns, and none.
         const int lit = static_cast<int>(turn * 12.0f) % 6 - 1;
         DrawPanelText(into, "2 Players", kChoice, 5, lit, true, kNote, turn * 1.5f, nullptr);
       }},
      {"Play online", PanelBox(4, kNote),
       [](SDL_Surface* into, float turn) {
         const int lit = static_cast<int>(turn * 10.0f) % 5 - 1;
         DrawPanelText(into, "Play online", kOnline, 4, lit, true, kNote, turn * 1.5f, nullptr);
       }},
      {"room made", PanelBox(6, nullptr),
       [](SDL_Surface* into, float turn) {
         DrawPanelText(into, "Play online", kRoom, 6, 1, true, nullptr, turn * 1.5f, nullptr);
       }},
      {"hosting", PanelBox(4, nullptr),
       [](SDL_Surface* into, float turn) {
         DrawPanelText(into, "Host a game", kHost, 4, 1, true, nullptr, turn * 1.5f, nullptr);
       }},
      {"joining", PanelBox(4, nullptr),
       [](SDL_Surface* into, float turn) {
         DrawPanelText(into, "Join a game", kJoin, 4, 2, true, nullptr, turn * 1.5f, nullptr);
       }},
  };
  for (const OwnPage& page : pages) ExpectOwnPageReadable(page);
}

TEST_F(ReadableTest, HighScoreScreenOverEveryStage) {
  const HighScore kept[kHighScores] = {scores[0], scores[1], scores[2], scores[3], scores[4],
                                       scores[5], scores[6], scores[7], scores[8], scores[9]};
  // The widest names and scores the table holds, and the narrowest.
  std::snprintf(scores[0].name, kNameSize, "%s", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  scores[0].score = kLargestShownScore;
  std::snprintf(scores[9].name, kNameSize, "%s", "i");
  scores[9].score = 0;
  ExpectOwnPageReadable({"high scores", kHiscoreBox, [](SDL_Surface* into, float turn) {
                           DrawHiscoreTable(into, turn * 1.6f);
                         }});
  for (int i = 0; i < kHighScores; i++) scores[i] = kept[i];
}
