// The picture screens on the virtual clock: the credits roll's layout and fades,
// leaving the roll, the farewell's click and exit key, the ending's input rule,
// and a click during the title.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "flow/pictures.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/font.h"

namespace {

bool DataIsThere() {
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  if (!data) return false;
  return FileExists((std::string(data) + "PICT_250.png").c_str()) ||
         FileExists((std::string(data) + "PICT_250.jpg").c_str());
}

// The screen's part under the roll (x 50..299), back in the 15-bit form it was drawn in.
std::vector<Uint16> RollArea() {
  std::vector<Uint16> out(250 * 480);
  for (int y = 0; y < 480; y++) {
    const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch);
    for (int x = 0; x < 250; x++) {
      const Uint16 c = row[50 + x];
      out[y * 250 + x] = static_cast<Uint16>((c & 0x1F) | ((c >> 1) & 0x7FE0));
    }
  }
  return out;
}

// Where each line of the credits stands below the roll's top: a heading 25 below
// its entry's start and its first line 50 below; lines 20 apart; entry 4 has no
// heading; empty texts take no room.
struct RollLine {
  int entry, slot, offset;
};
const RollLine kRollLines[] = {
    {0, 0, 25},  {0, 1, 50},
    {1, 0, 95},  {1, 1, 120},  {1, 2, 140},  {1, 3, 160},  {1, 4, 180},  {1, 5, 200},
    {2, 0, 245}, {2, 1, 270},  {2, 2, 290},  {2, 3, 310},  {2, 4, 330},  {2, 5, 350},
    {3, 0, 395}, {3, 1, 420},  {3, 2, 440},  {3, 3, 460},  {3, 4, 480},
    {4, 1, 500}, {4, 2, 520},  {4, 3, 540},  {4, 4, 560},
    {5, 0, 605}, {5, 1, 630},  {5, 2, 650},  {5, 3, 670},  {5, 4, 690},  {5, 5, 710},
    {6, 0, 755}, {6, 1, 780},  {6, 2, 800},  {6, 3, 820},  {6, 4, 840},
    {7, 0, 885}, {7, 1, 910},  {7, 2, 930},  {7, 3, 950},  {7, 4, 970},
    {8, 0, 1015}, {8, 1, 1040}, {8, 2, 1060}, {8, 4, 1080},
};

// The roll's frame for a given top, drawn over `background` by the font routines.
std::vector<Uint16> ExpectedRollFrame(const std::vector<Uint16>& background, int top) {
  SDL_Rect size = {0, 0, 250, 480};
  SDL_Surface* s = SDLU_InitSurface(&size, 16);
  for (int y = 0; y < 480; y++)
    std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, &background[y * 250], 250 * 2);
  SDLU_AcquireSurface(s);
  for (const RollLine& line : kRollLines) {
    const int y = top + line.offset;
    if (y <= 0 || y > 480) continue;
    const int weight = y / 4 < 120 ? creditFade[y / 4] : 0;
    MPoint at = {static_cast<short>(y), static_cast<short>(line.slot == 0 ? 50 : 70)};
    VuzodovuRove* font = GetFont(line.slot == 0 ? picFont : picTinyFont);
    for (const char* c = gameCredits[line.entry][line.slot]; *c; c++)
      SurfaceBlitWeightedCharacter(font, static_cast<unsigned char>(*c), &at, 31, 31, 0, weight);
  }
  SDLU_ReleaseSurface(s);
  std::vector<Uint16> out(250 * 480);
  for (int y = 0; y < 480; y++)
    std::memcpy(&out[y * 250], static_cast<Uint8*>(s->pixels) + y * s->pitch, 250 * 2);
  SDL_FreeSurface(s);
  return out;
}

unsigned int giveUpAt;
void (*scene)();
unsigned int startTick;
int fadeIns;
std::vector<unsigned int> pageShown;  // tick at which each page finished fading in
float lastBrightness;

void SceneHook() {
  static bool inside = false;
  if (inside) return;
  inside = true;
  const float b = SDLU_GetBrightness();
  if (b >= 0.999f && lastBrightness < 0.999f) {
    fadeIns++;
    pageShown.push_back(MTickCount());
  }
  lastBrightness = b;
  if (MTickCount() > giveUpAt) {
    finished = true;
    SDLU_ScriptKey(SDLK_ESCAPE, true);
  }
  if (scene) scene();
  inside = false;
}

class PicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OpenHeadlessScreen();
    if (DataIsThere()) LoadGameResources();
  }
  void SetUp() override {
    ASSERT_TRUE(DataIsThere()) << "QUARVEL_TEST_DATA must name the generated data folder";
    finished = false;
    ReleaseScriptedInput();
    scene = nullptr;
    fadeIns = 0;
    pageShown.clear();
    lastBrightness = SDLU_GetBrightness();
    startTick = MTickCount();
    giveUpAt = startTick + 12000;
    SDLU_SetTickHook(SceneHook);
  }
  void TearDown() override {
    SDLU_SetTickHook(nullptr);
    ReleaseScriptedInput();
    finished = false;
  }
};

std::vector<Uint16> rollBackground;
std::vector<std::vector<Uint16>> rollShots;
std::vector<unsigned int> rollShotTicks;
unsigned int rollStart;

}  // namespace

TEST(CreditsFade, InvisibleAtTheEdgesFullInTheMiddle) {
  struct Case {
    int y, weight;
  };
  const Case cases[] = {{1, 0},    {39, 0},    {40, 1},   {115, 19}, {116, 20},
                        {363, 20}, {364, 19},  {439, 1},  {440, 0},  {479, 0}};
  for (const Case& c : cases) EXPECT_EQ(creditFade[c.y / 4], c.weight) << "y " << c.y;
}

// Two frames of the roll, compared with the credits drawn where they belong: one
// with entries 3 and 4 on screen (no heading between them), one with the last
// entry, whose empty slot takes no room.
TEST_F(PicturesTest, CreditsRollLaysOutEveryEntry) {
  rollBackground.clear();
  rollShots.clear();
  rollShotTicks.clear();
  rollStart = 0;
  scene = [] {
    if (rollStart == 0) {
      rollStart = MTickCount();
      rollBackground = RollArea();  // the first frames show no text yet
    }
    // Entry 4 reaches the middle of the screen after about 710 frames, the last
    // entry after about 1270; frames are 3 ticks apart.
    const unsigned int shotAt[2] = {rollStart + 26 + 3 * 710, rollStart + 26 + 3 * 1270};
    const size_t n = rollShots.size();
    if (n < 2 && MTickCount() >= shotAt[n]) {
      rollShots.push_back(RollArea());
      rollShotTicks.push_back(MTickCount());
      if (n == 1) SDLU_ScriptKey(SDLK_ESCAPE, true);
    }
  };
  CreditsVictory();
  ASSERT_EQ(rollShots.size(), 2u);

  const int estimated[2] = {710, 1270};
  for (int shot = 0; shot < 2; shot++) {
    int matched = -1;
    for (int frame = estimated[shot] - 30; frame <= estimated[shot] + 30 && matched < 0; frame++) {
      if (ExpectedRollFrame(rollBackground, 450 - frame) == rollShots[shot]) matched = frame;
    }
    EXPECT_GE(matched, 0) << "no frame of the roll matches shot " << shot;
  }
}

// The exit key, or a closed window, leaves the roll at once.
TEST_F(PicturesTest, ExitKeyOrClosedWindowLeavesTheRollAtOnce) {
  static bool byWindow;
  for (bool window : {false, true}) {
    byWindow = window;
    finished = false;
    SDLU_ScriptReleaseAllKeys();
    startTick = MTickCount();
    scene = [] {
      if (MTickCount() < startTick + 200) return;
      if (byWindow) {
        finished = true;
      } else {
        SDLU_ScriptKey(SDLK_ESCAPE, true);
      }
    };
    CreditsVictory();
    const unsigned int took = MTickCount() - startTick;
    EXPECT_GE(took, 200u);
    EXPECT_LT(took, 200u + 40u) << window;  // the fade-out, not the 75 seconds of the roll
    EXPECT_LE(SDLU_GetBrightness(), 0.001f);
  }
}

// A click ends each farewell page; its fade-out follows and the next page starts.
TEST_F(PicturesTest, FarewellClickSkipsEachPage) {
  scene = [] {
    if (pageShown.empty()) return;
    const unsigned int inPage = MTickCount() - pageShown.back();
    SDLU_ScriptMouse(0, 0, inPage >= 60 && inPage < 63);
  };
  NewCreditVictory();
  EXPECT_EQ(fadeIns, 7);
  ASSERT_EQ(pageShown.size(), 7u);
  for (size_t p = 1; p < pageShown.size(); p++) {
    const unsigned int pageTook = pageShown[p] - pageShown[p - 1];
    EXPECT_LT(pageTook, 60u + 3 * 4 + 60u) << "page " << p - 1;  // a page is 1000 ticks unskipped
  }
  EXPECT_FALSE(finished);
}

// Quitting is the player's choice: the settings are written and the game ends well.
TEST_F(PicturesTest, FarewellExitKeySavesAndEndsTheGameWithSuccess) {
  const std::string prefs = PreferenceData("Preferences", 0, ".ini");
  std::remove(prefs.c_str());
  EXPECT_EXIT(
      {
        soundOn = !soundOn;  // a setting changed since the file was last written
        scene = [] {
          if (pageShown.size() >= 2) SDLU_ScriptKey(SDLK_ESCAPE, true);
        };
        NewCreditVictory();
        std::exit(3);  // the exit key never came through
      },
      ::testing::ExitedWithCode(0), "");
  struct stat info;
  EXPECT_EQ(stat(prefs.c_str(), &info), 0) << "the preferences were not written";
}

// In the ending, the exit key asks the game to finish but every page still plays.
TEST_F(PicturesTest, EndingPlaysEveryPageAndThenAsksToFinish) {
  scene = [] {
    if (!pageShown.empty()) SDLU_ScriptKey(SDLK_ESCAPE, MTickCount() - pageShown.back() < 30);
  };
  FinalVictory();
  EXPECT_TRUE(finished);
  ASSERT_EQ(pageShown.size(), 7u);
  for (size_t p = 1; p < pageShown.size(); p++) EXPECT_GE(pageShown[p] - pageShown[p - 1], 1000u);
}

// A click during the title ends it once loading is done and the button is let go.
TEST_F(PicturesTest, ClickEndsTheTitleEarly) {
  SDLU_ScriptMouse(0, 0, true);
  scene = [] {
    if (MTickCount() >= startTick + 60) SDLU_ScriptMouse(0, 0, false);
  };
  ShowTitle();
  const unsigned int took = MTickCount() - startTick;
  EXPECT_GE(took, 60u);
  EXPECT_LT(took, 60u + 40u);  // well short of the title's 180 ticks
  EXPECT_LE(SDLU_GetBrightness(), 0.001f);
}

// Space, Return and Escape end a still picture as a click does, once they are let go.
TEST_F(PicturesTest, SkipKeysEndTheStoryEarly) {
  static unsigned int pressAt;
  static SDLKey held;
  for (SDLKey key : {SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE}) {
    SCOPED_TRACE(SDL_GetKeyName(key));
    const unsigned int from = MTickCount();
    pressAt = from + 30, held = key;
    scene = [] {
      if (MTickCount() >= pressAt) SDLU_ScriptKey(held, MTickCount() < pressAt + 20);
    };
    ShowStory();
    const unsigned int took = MTickCount() - from;
    EXPECT_GE(took, 50u);
    EXPECT_LT(took, 50u + 60u);  // far short of the story's 3013 ticks
    scene = nullptr;
    ReleaseScriptedInput();
  }
}

// Closing the window during the opening pictures ends the one on screen at once and
// shows none of those left.
TEST_F(PicturesTest, QuittingEndsTheOpeningPicturesAtOnce) {
  scene = [] {
    if (MTickCount() >= startTick + 100) finished = true;
  };
  ShowStory();
  ShowVossbergsCredits();
  const unsigned int took = MTickCount() - startTick;
  EXPECT_GE(took, 100u);
  EXPECT_LT(took, 100u + 10u);
  EXPECT_EQ(fadeIns, 1);  // the credits picture never came up
}
