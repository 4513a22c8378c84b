// The dialog box and its pages: the box's steps and washes, the screen given back
// exactly, the pause menu's items, the continue countdown, name entry and the
// controls page, played on the virtual clock with scripted mouse and typing.
#include <SDL.h>
#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "board/score.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/dialog.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/pages.h"
#include "flow/pause.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/playerkeys.h"

namespace {

bool DataIsThere() {
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  if (!data) return false;
  return FileExists((std::string(data) + "PICT_250.png").c_str()) ||
         FileExists((std::string(data) + "PICT_250.jpg").c_str());
}

// Red channel (0..31) of the screen at (x, y); the screen is 5-6-5.
int ScreenRed(int x, int y) {
  const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(frontSurface->pixels) +
                                                      y * frontSurface->pitch);
  return row[x] >> 11;
}

// The brighter of two neighbours: the gradient's dither lowers every other pixel.
int BoxValue(int x, int y) {
  const int a = ScreenRed(x, y), b = ScreenRed(x + 1, y);
  return a > b ? a : b;
}

// The red of the open box over a screen without red, with the four white ring
// colours of the fixture's white board, deepened as the box deepens them.
int WhiteCorner() {
  float white[3] = {31, 31, 31};
  DeepenColor(white);
  return static_cast<int>(white[0]);
}
int OpenValue() { return WhiteCorner() * kBoxWeight / 32; }

void Type(SDLKey sym, unsigned short unicode) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  SDLU_InjectEvent(&e);
}

// True once `open` has held for `ticks` ticks in a row; keys typed while the box
// is still growing are not for the page.
bool Steady(bool open, unsigned int* since, unsigned int ticks) {
  if (!open) {
    *since = 0;
    return false;
  }
  if (*since == 0) *since = MTickCount();
  return MTickCount() >= *since + ticks;
}

// A hook that ends a run that has gone wrong, so a broken dialog fails instead of hanging.
unsigned int giveUpAt;
void (*scene)();
void SceneHook() {
  static bool inside = false;  // the scene's own mouse reads pump events again
  if (inside) return;
  inside = true;
  if (MTickCount() > giveUpAt) finished = true;
  if (scene) scene();
  inside = false;
}

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OpenHeadlessScreen();
    if (DataIsThere()) LoadGameResources();
  }

  void SetUp() override {
    ASSERT_TRUE(DataIsThere()) << "QUARVEL_TEST_DATA must name the generated data folder";
    finished = false;
    showStartMenu = false;
    soundOn = true;
    ReleaseScriptedInput();
    // A white board gives four white ring colours; a screen without red makes
    // the box's red channel the wash alone.
    SDL_FillRect(boardSurface[0], nullptr, 0x7FFF);
    for (int y = 0; y < 480; y++) {
      Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch);
      for (int x = 0; x < 640; x++) row[x] = static_cast<Uint16>((x + 3 * y) & 31);
    }
    scene = nullptr;
    giveUpAt = MTickCount() + 3000;
    SDLU_SetTickHook(SceneHook);
  }

  void TearDown() override {
    SDLU_SetTickHook(nullptr);
    ReleaseScriptedInput();
  }
};

std::vector<int> washSeen, openingSeen;
int escapeAt;

}  // namespace

TEST(DialogBox, StepsOfBothTablesAndTheirEnd) {
  struct Case {
    bool tall;
    int stage, step;
    MRect box;
  };
  const Case cases[] = {
      {false, 0, 0, {230, 290, 250, 350}}, {false, 0, 18, {120, 80, 360, 560}},
      {true, 0, 0, {229, 290, 251, 350}},  {true, 0, 18, {108, 80, 372, 560}},
      {false, 1, 0, {130, 100, 350, 540}}, {false, 1, 18, {220, 280, 260, 360}},
      {true, 1, 0, {119, 100, 361, 540}},  {true, 1, 18, {218, 280, 262, 360}},
  };
  for (const Case& c : cases) {
    int step = c.step;
    float wrap = 0.0f;
    MRect rect = {9999, 9999, -9999, -9999};
    EXPECT_FALSE(DrawDialogBox(c.tall, c.stage, &step, 1, &wrap, 0.03f, &rect));
    EXPECT_EQ(rect.top, c.box.top) << c.tall << c.stage << c.step;
    EXPECT_EQ(rect.left, c.box.left);
    EXPECT_EQ(rect.bottom, c.box.bottom);
    EXPECT_EQ(rect.right, c.box.right);
    EXPECT_EQ(step, c.step + 1);
  }
  // Past the last step the box stays at step 18 and the stage is complete.
  int step = 20;
  float wrap = 3.99f;
  MRect rect = {9999, 9999, -9999, -9999};
  EXPECT_TRUE(DrawDialogBox(false, 0, &step, 2, &wrap, 0.01f, &rect));
  EXPECT_EQ(rect.top, 120);
  EXPECT_EQ(step, 20);
  EXPECT_NEAR(wrap, 0.01f, 1e-4);  // the ring wraps round at 4
}

// Escape with the mouse outside every item: the box opens from weight 0 to 24, closes
// from 24 down to 12, and the screen is given back exactly as it was.
TEST_F(DialogTest, PauseOpensWashesClosesOnEscapeAndGivesTheScreenBack) {
  std::vector<Uint16> before(640 * 480);
  for (int y = 0; y < 480; y++)
    std::memcpy(&before[y * 640], static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch, 640 * 2);

  washSeen.clear();
  openingSeen.clear();
  escapeAt = -1;
  scene = [] {
    // (300, 240) lies inside every opening box, (300, 230) inside every closing one,
    // (100, 340) inside the open box but clear of the items, the logo and the cursor.
    static unsigned int since = 0;
    if (openingSeen.empty() || openingSeen.back() != OpenValue()) {
      const int v = BoxValue(300, 240);
      if (openingSeen.empty() || openingSeen.back() != v) openingSeen.push_back(v);
    }
    if (escapeAt < 0) {
      if (Steady(BoxValue(100, 340) == OpenValue(), &since, 8)) {
        escapeAt = static_cast<int>(MTickCount());
        Type(SDLK_ESCAPE, 27);
      }
      return;
    }
    const int v = BoxValue(300, 230);
    if (washSeen.empty() || washSeen.back() != v) washSeen.push_back(v);
  };
  HandleDialog(kPauseDialog);

  ASSERT_GE(escapeAt, 0) << "the box never reached its full wash";
  EXPECT_FALSE(finished);
  EXPECT_FALSE(showStartMenu);
  // Opening weights run 31k/18 for k = 0..18 over a screen without red.
  std::vector<int> opening = {0};
  for (int k = 0; k <= 18; k++) {
    const int v = WhiteCorner() * (k * kBoxWeight / 18) / 32;
    if (opening.back() != v) opening.push_back(v);
  }
  EXPECT_EQ(openingSeen, opening);
  // Closing weights run 31 - 2k/3 for k = 0..18, the wash falling with them.
  std::vector<int> expected;
  for (int k = 0; k <= 18; k++) {
    const int v = WhiteCorner() * (kBoxWeight - 2 * k / 3) / 32;
    if (expected.empty() || expected.back() != v) expected.push_back(v);
  }
  EXPECT_EQ(washSeen, expected);
  EXPECT_EQ(BoxValue(300, 230), 0);  // the box has gone

  int differing = 0;
  for (int y = 0; y < 480; y++) {
    const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch);
    for (int x = 0; x < 640; x++) differing += row[x] != before[y * 640 + x];
  }
  EXPECT_EQ(differing, 0);
}

namespace {
int controlsPhase;
unsigned int pressUntil;
bool NormalBoxOpen() { return BoxValue(100, 340) == OpenValue() && ScreenRed(100, 112) == 0; }
bool TallBoxOpen() { return BoxValue(100, 112) == OpenValue(); }
void Press(int x, int y) {
  SDLU_ScriptMouse(x, y, true);
  pressUntil = MTickCount() + 4;
}
}  // namespace

// "Controls" closes the pause box, opens the tall one, and "OK" brings the pause menu back.
TEST_F(DialogTest, ControlsFromPauseReturnsToThePauseMenu) {
  controlsPhase = 0;
  scene = [] {
    MPoint m;
    SDLU_GetMouse(&m);
    if (SDLU_Button() && MTickCount() >= pressUntil) SDLU_ScriptMouse(m.h, m.v, false);
    switch (controlsPhase) {
      case 0: {
        static unsigned int since = 0;
        if (Steady(NormalBoxOpen(), &since, 8)) Press(250, 310), controlsPhase = 1;  // "Controls"
        break;
      }
      case 1: {
        static unsigned int since = 0;
        if (Steady(TallBoxOpen(), &since, 8)) Press(220, 350), controlsPhase = 2;  // "OK"
        break;
      }
      case 2: {
        static unsigned int since = 0;
        if (Steady(!SDLU_Button() && NormalBoxOpen(), &since, 8)) Type(SDLK_ESCAPE, 27), controlsPhase = 3;
        break;
      }
      default:
        break;
    }
  };
  HandleDialog(kPauseDialog);
  EXPECT_EQ(controlsPhase, 3);
  EXPECT_FALSE(finished);
}

namespace {
const char* typingScript;
void TypeScript() {
  static unsigned int lastTick = 0, since = 0;
  if (!typingScript || !*typingScript || MTickCount() == lastTick) return;
  if (!Steady(BoxValue(100, 340) == OpenValue(), &since, 8)) return;
  lastTick = MTickCount();
  const char c = *typingScript++;
  const SDLKey sym = c == '\r' ? SDLK_RETURN : c == '\b' ? SDLK_BACKSPACE : static_cast<SDLKey>(c | 0x20);
  Type(sym, static_cast<unsigned char>(c));
}
}  // namespace

// Return on an empty name only clicks; a character without a glyph is ignored;
// backspace takes the last character off; Return with a name closes.
TEST_F(DialogTest, NameEntryTypesErasesAndAcceptsOnlyAName) {
  highScoreName[0] = 0;
  highScoreText = "Congratulations! You got a high score!";
  highScoreRank = "1234 points";
  typingScript = "\r~Anx\ba\r";
  scene = TypeScript;
  HandleDialog(kHiScoreDialog);
  EXPECT_STREQ(highScoreName, "Ana");
  EXPECT_EQ(*typingScript, 0);
  EXPECT_FALSE(finished);
}

// A very wide name stops at the end of the underline.
TEST_F(DialogTest, NameEntryNeverRunsPastTheLine) {
  std::strcpy(highScoreName, "");
  highScoreText = "Congratulations! You got a high score!";
  highScoreRank = "";
  static std::string script = std::string(80, 'W') + "\r";
  typingScript = script.c_str();
  scene = TypeScript;
  HandleDialog(kHiScoreDialog);
  const size_t length = std::strlen(highScoreName);
  EXPECT_GT(length, 0u);
  EXPECT_LT(length, 80u);
  EXPECT_LE(145 + GetTextWidth(GetFont(picHiScoreFont), highScoreName), 474);
}

TEST_F(DialogTest, PauseItemsUnderTheMouseAndAHeldButtonActingOnce) {
  struct Spot {
    int x, y, item;
  };
  const Spot spots[] = {{250, 250, kItemMusic},    {400, 250, kItemEndGame},  {250, 280, kItemSound},
                        {400, 280, kItemHideGame}, {250, 310, kItemControls}, {400, 310, kItemResume},
                        {555, 125, kItemWarpSpot}, {330, 250, kItemNone},     {560, 125, kItemNone}};
  for (const Spot& s : spots) {
    SDLU_ScriptMouse(s.x, s.y, false);
    int item = 99;
    EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
    EXPECT_EQ(item, s.item) << s.x << "," << s.y;
  }

  // Sound: the press toggles once however long the button is held.
  int item = -1;
  const bool sound = soundOn;
  SDLU_ScriptMouse(250, 280, true);
  EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(soundOn, !sound);
  SDLU_ScriptMouse(250, 280, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  SDLU_ScriptMouse(250, 280, true);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  EXPECT_EQ(soundOn, sound);

  // Music switches and stays open.
  const bool music = musicOn;
  SDLU_ScriptMouse(250, 250, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  SDLU_ScriptMouse(250, 250, true);
  EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(musicOn, !music);
  musicOn = music;
  EnableMusic(musicOn);

  // A held button does not choose "Resume" when the mouse moves onto it.
  SDLU_ScriptMouse(400, 310, true);
  EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  SDLU_ScriptMouse(400, 310, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  SDLU_ScriptMouse(400, 310, true);
  EXPECT_TRUE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemResume);

  // Escape resumes wherever the mouse is.
  SDLU_ScriptMouse(5, 5, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  EXPECT_TRUE(PauseSelected(&item, 27, SDLK_ESCAPE));
  EXPECT_EQ(item, kItemResume);
  SDLU_ScriptMouse(5, 5, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
}

TEST_F(DialogTest, HiddenSpotWarpsOnlyWithControl) {
  int item = -1;
  level = 3;
  SDLU_ScriptMouse(555, 125, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  SDLU_ScriptMouse(555, 125, true);
  EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemWarpSpot);
  EXPECT_EQ(level, 3);

  SDLU_ScriptMouse(555, 125, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  SDLU_ScriptKey(SDLK_LCTRL, true);
  SDLU_ScriptMouse(555, 125, true);
  EXPECT_TRUE(PauseSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemWarp);
  EXPECT_EQ(level, 8);
  SDLU_ScriptKey(SDLK_LCTRL, false);
  SDLU_ScriptMouse(555, 125, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
}

TEST_F(DialogTest, ContinueCountsDownToTheEndOfTheGameAndEscapeContinues) {
  int item = -1;
  SDLU_ScriptMouse(5, 5, false);
  DrawContinueContents(&item, 999);
  EXPECT_FALSE(continueTimeOut);
  EXPECT_FALSE(ContinueSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemNone);
  DrawContinueContents(&item, 1000);
  EXPECT_TRUE(continueTimeOut);
  EXPECT_TRUE(ContinueSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemEndGame);

  DrawContinueContents(&item, 10);
  EXPECT_FALSE(continueTimeOut);
  EXPECT_TRUE(ContinueSelected(&item, 27, SDLK_ESCAPE));
  EXPECT_EQ(item, kItemContinue);

  // Hovering picks the answer; only a press closes.
  SDLU_ScriptMouse(230, 290, false);
  EXPECT_FALSE(ContinueSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemContinue);
  SDLU_ScriptMouse(410, 290, true);
  EXPECT_TRUE(ContinueSelected(&item, 0, SDLK_UNKNOWN));
  EXPECT_EQ(item, kItemEndGame);
  SDLU_ScriptMouse(5, 5, false);
}

TEST_F(DialogTest, ControlsPageArmsRebindsAndResets) {
  std::memcpy(playerKeys, defaultPlayerKeys, sizeof playerKeys);
  controlToReplace = -1;
  int item = -1;
  auto click = [&](int x, int y) {
    SDLU_ScriptMouse(x, y, false);
    ControlsSelected(&item, 0, SDLK_UNKNOWN);
    SDLU_ScriptMouse(x, y, true);
    return ControlsSelected(&item, 0, SDLK_UNKNOWN);
  };

  // "1P Left", then Escape: Escape becomes player 1's left key.
  EXPECT_FALSE(click(200, 240));
  EXPECT_EQ(item, kItemKeyField + 0);
  EXPECT_EQ(controlToReplace, 0);
  EXPECT_FALSE(ControlsSelected(&item, 27, SDLK_ESCAPE));
  EXPECT_EQ(playerKeys[0][0], SDLK_ESCAPE);
  EXPECT_EQ(controlToReplace, -1);

  // A field clicked while a key is down is not armed.
  SDLU_ScriptKey(SDLK_a, true);
  click(400, 265);  // "2P Right"
  EXPECT_EQ(item, kItemKeyField + 3);
  EXPECT_EQ(controlToReplace, -1);
  SDLU_ScriptKey(SDLK_a, false);

  // A second click on the waiting field disarms it.
  click(400, 265);
  EXPECT_EQ(controlToReplace, 3);
  click(400, 265);
  EXPECT_EQ(controlToReplace, -1);

  // The same key may serve two fields; "Reset" gives both players their defaults.
  click(200, 320);  // "1P Rotate"
  ControlsSelected(&item, 0, SDLK_ESCAPE);
  EXPECT_EQ(playerKeys[0][3], SDLK_ESCAPE);
  click(400, 350);
  EXPECT_EQ(item, kItemReset);
  // Left, right, drop, rotate: A, D, X, S and the four arrows.
  const MKey factory[2][kKeySlots] = {{SDLK_a, SDLK_d, SDLK_x, SDLK_s}, {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP}};
  for (int p = 0; p < 2; p++)
    for (int s = 0; s < kKeySlots; s++) EXPECT_EQ(playerKeys[p][s], factory[p][s]) << p << " " << s;

  // Only "OK" closes the page.
  EXPECT_TRUE(click(220, 350));
  EXPECT_EQ(item, kItemOK);
  SDLU_ScriptMouse(5, 5, false);
  ControlsSelected(&item, 0, SDLK_UNKNOWN);
}

// SDL hands a key over as the character the keyboard's layout makes it type, so the
// stubbed layouts below are the keys each keyboard gives. The controls page and the
// tutorial's balloon must name every one of them in glyphs their small fonts have:
// SDL's own names are "world 73" for the key labelled é and ";" (no glyph) for the
// semicolon.
TEST_F(DialogTest, EveryKeyIsNamedAsItsKeyboardLabelsItInGlyphsTheFontsHave) {
  const struct {
    const char* keyboard;
    int sym;  // what SDL gives for the key
    const char* name;
  } kKeys[] = {
      {"US, A", SDLK_a, "a"},
      {"US, semicolon", SDLK_SEMICOLON, "semicolon"},
      {"US, left bracket", SDLK_LEFTBRACKET, "left bracket"},
      {"US, backslash", SDLK_BACKSLASH, "backslash"},
      {"US, equals", SDLK_EQUALS, "equals"},
      {"US, comma", SDLK_COMMA, ","},
      {"US, left arrow", SDLK_LEFT, "left"},
      {"AZERTY, where US has Q", SDLK_a, "a"},
      {"AZERTY, where US has M", SDLK_SEMICOLON, "semicolon"},
      {"AZERTY, where US has 2", 0xE9, "e acute"},
      {"AZERTY, where US has 7", 0xE8, "e grave"},
      {"AZERTY, where US has 9", 0xE7, "c cedilla"},
      {"AZERTY, where US has 0", 0xE0, "a grave"},
      {"AZERTY, where US has the quote", 0xF9, "u grave"},
      {"AZERTY, where US has the backquote", 0xB2, "squared"},
      {"AZERTY, where US has the right bracket", '$', "dollar"},
      {"AZERTY, where US has the backslash", '*', "star"},
      {"QWERTZ, where US has Y", SDLK_z, "z"},
      {"QWERTZ, where US has the semicolon", 0xF6, "o umlaut"},
      {"QWERTZ, where US has the quote", 0xE4, "a umlaut"},
      {"QWERTZ, where US has the left bracket", 0xFC, "u umlaut"},
      {"QWERTZ, where US has the minus", 0xDF, "sharp s"},
      {"QWERTZ, where US has the backquote", '^', "caret"},
      {"Spanish, where US has the semicolon", 0xF1, "n tilde"},
      {"Swedish, where US has the left bracket", 0xE5, "a ring"},
      {"Danish, where US has the semicolon", 0xE6, "ae"},
      {"Danish, where US has the quote", 0xF8, "o slash"},
      {"Portuguese, where US has the semicolon", 0xE7, "c cedilla"},
  };
  VuzodovuRove* fonts[] = {GetFont(picTinyFont), GetFont(picBalloonFont)};
  ASSERT_NE(fonts[0], nullptr);
  ASSERT_NE(fonts[1], nullptr);
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.keyboard);
    const std::string name = SDLU_GetKeyName(k.sym);
    EXPECT_EQ(name, k.name);
    for (VuzodovuRove* font : fonts)
      for (unsigned char c : name) EXPECT_GT(font->width[c], 0) << "no glyph for '" << c << "' of \"" << name << "\"";
  }
}

// Closing the window ends the dialog at once and still gives the screen back.
TEST_F(DialogTest, ClosedWindowEndsTheDialog) {
  std::vector<Uint16> before(640 * 480);
  for (int y = 0; y < 480; y++)
    std::memcpy(&before[y * 640], static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch, 640 * 2);
  static unsigned int closeAt;
  closeAt = MTickCount() + 60;
  scene = [] {
    if (MTickCount() >= closeAt) finished = true;
  };
  HandleDialog(kPauseDialog);
  EXPECT_LT(MTickCount(), closeAt + 3);
  int differing = 0;
  for (int y = 0; y < 480; y++) {
    const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch);
    for (int x = 0; x < 640; x++) differing += row[x] != before[y * 640 + x];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_FALSE(showStartMenu);
}

// ---- What the results do, in a one-player game against the computer -----------------

namespace {
unsigned int sceneStart;
unsigned int Elapsed() { return MTickCount() - sceneStart; }
void StartOnePlayerGame() {
  InitGame(kPlayerControl, kAIControl);
  BeginRound(true);
  sceneStart = MTickCount();
}
}  // namespace

// "End Game" offers the high-score table, shows the game-over picture, rolls the
// credits and goes back to the start menu.
TEST_F(DialogTest, EndGameEntersTheScoreAndRollsTheCredits) {
  StartOnePlayerGame();
  score[0] = 50000;  // above the table's best
  evenBetter.value = 0;
  const int oldBest = scores[0].score;
  highScoreName[0] = 0;
  highScoreText = nullptr;
  static unsigned int nameOpened;
  nameOpened = 0;
  typingScript = nullptr;
  scene = [] {
    if (Elapsed() >= 40 && Elapsed() < 44) {
      SDLU_ScriptMouse(400, 250, true);  // "End Game"
      return;
    }
    SDLU_ScriptMouse(400, 250, false);
    if (highScoreText && nameOpened == 0) nameOpened = MTickCount();
    static bool typed;
    if (!nameOpened) typed = false;
    if (nameOpened && !typed && MTickCount() >= nameOpened + 40) typingScript = "Tester\r", typed = true;
    if (typingScript && *typingScript) {
      static unsigned int lastTick = 0;
      if (MTickCount() == lastTick) return;
      lastTick = MTickCount();
      const char c = *typingScript++;
      Type(c == '\r' ? SDLK_RETURN : static_cast<SDLKey>(c | 0x20), static_cast<unsigned char>(c));
      return;
    }
    // Past the game-over picture, leave the credits roll.
    if (nameOpened && MTickCount() > nameOpened + 400) SDLU_ScriptKey(SDLK_ESCAPE, true);
  };
  HandleDialog(kPauseDialog);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(showStartMenu);
  EXPECT_NE(nameOpened, 0u) << "the name-entry page never opened";
  EXPECT_STREQ(scores[0].name, "Tester");
  EXPECT_EQ(scores[0].score, 50000);
  EXPECT_EQ(scores[1].score, oldBest);
}

// "Yes" on the continue page puts the score back to the round's start and replays it.
TEST_F(DialogTest, ContinuingRestoresTheScoreOfTheRoundsStart) {
  StartOnePlayerGame();
  level = 4;
  roundStartScore[0] = 1200;
  score[0] = displayedScore[0] = 5000;
  scene = [] { SDLU_ScriptMouse(230, 290, Elapsed() >= 40 && Elapsed() < 44); };
  HandleDialog(kContinueDialog);
  EXPECT_EQ(score[0], 1200);
  EXPECT_EQ(displayedScore[0], 1200);
  EXPECT_EQ(level, 4);
  EXPECT_FALSE(showStartMenu);
}

// Ctrl and a click on the hidden spot start a new game at level 8; with Alt held as
// the box closes, the computer plays the left board too.
TEST_F(DialogTest, HiddenWarpRestartsAtLevelEight) {
  static bool alt;
  for (bool withAlt : {false, true}) {
    alt = withAlt;
    StartOnePlayerGame();
    level = 2;
    score[0] = 777;
    credits = 1;
    scene = [] {
      SDLU_ScriptKey(SDLK_LCTRL, Elapsed() >= 30 && Elapsed() < 50);
      SDLU_ScriptKey(SDLK_LALT, alt && Elapsed() >= 30);
      SDLU_ScriptMouse(555, 125, Elapsed() >= 40 && Elapsed() < 44);
    };
    HandleDialog(kPauseDialog);
    SDLU_ScriptReleaseAllKeys();
    EXPECT_EQ(level, 8) << withAlt;
    EXPECT_EQ(score[0], 0);
    EXPECT_EQ(credits, 5);
    EXPECT_EQ(control[0], withAlt ? kAIControl : kPlayerControl);
    EXPECT_EQ(control[1], kAIControl);
  }
}

// Doing nothing on the continue page ends the game once the countdown has run for
// 1000 ticks: the game-over picture and the credits roll follow.
TEST_F(DialogTest, IgnoredContinuePageEndsTheGame) {
  StartOnePlayerGame();
  score[0] = displayedScore[0] = 0;  // nothing for the high-score table
  evenBetter.value = 0;
  static unsigned int rollStarted;
  rollStarted = 0;
  scene = [] {
    if (rollStarted == 0 && musicSelection == kCreditsMusic) rollStarted = MTickCount();
    SDLU_ScriptKey(SDLK_ESCAPE, rollStarted != 0);
  };
  HandleDialog(kContinueDialog);
  EXPECT_TRUE(showStartMenu);
  ASSERT_NE(rollStarted, 0u) << "the credits never rolled";
  const unsigned int took = rollStarted - sceneStart;
  EXPECT_GE(took, 1000u + 19u);  // the box's opening, then 1000 ticks of countdown
  EXPECT_LT(took, 1000u + 19u + 20u + 260u);  // closing, game-over picture and fades
}

namespace {
// Colour of the first fully inked pixel of glyph c drawn at `at` on s, or -1.
int InkedColour(SDL_Surface* s, VuzodovuRove* font, unsigned char c, MPoint at) {
  for (int y = 0; y < font->surface->h; y++) {
    const Uint8* ink = static_cast<Uint8*>(font->surface->pixels) + y * font->surface->pitch + font->across[c];
    for (int x = 0; x < font->width[c]; x++) {
      if (ink[x] >= 248) return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + (at.v + y) * s->pitch)[at.h + x];
    }
  }
  return -1;
}
int Pack(double r, double g, double b) {
  return (static_cast<int>(r) << 10) | (static_cast<int>(g) << 5) | static_cast<int>(b);
}
}  // namespace

// Each colour mode, per character as the phase moves on by 0.2.
TEST_F(DialogTest, RainbowTextModes) {
  VuzodovuRove* font = GetFont(picFont);
  SDL_Rect size = {0, 0, 200, 60};
  SDL_Surface* s = SDLU_InitSurface(&size, 16);
  const float phase = 1.3f;
  for (int mode = 0; mode <= 6; mode++) {
    SDL_FillRect(s, nullptr, 0x7FFF);
    SDLU_AcquireSurface(s);
    const MPoint at = {10, 10};
    const MPoint end = DrawRainbowText(font, "HH", at, phase, mode);
    SDLU_ReleaseSurface(s);
    EXPECT_EQ(end.h, 10 + 2 * font->width['H']);
    EXPECT_EQ(end.v, 10);
    for (int i = 0; i < 2; i++) {
      const double p = static_cast<float>(phase + 0.2f * i);
      const double p0 = phase;
      int expected = 0;
      switch (mode) {
        case 0: expected = Pack(24 + 7 * std::sin(p), 24 + 7 * std::sin(p + 2.0943951023932), 24 + 7 * std::sin(p + 4.1887902047864)); break;
        case 1: expected = Pack(27 + 4 * std::sin(p), 27 + 4 * std::sin(p + 2.0943951023932), 27 + 4 * std::sin(p + 4.1887902047864)); break;
        case 2: expected = Pack(31, 31, 31); break;
        case 3: expected = Pack(14 * std::sin(p0) * std::sin(p0) + 17, 14 * std::sin(p0) * std::sin(p0) + 17, 31); break;
        case 4: expected = Pack(17, 17, 17); break;
        case 5: expected = Pack(28, 28, 28); break;
        case 6: expected = Pack(31, 29, 12); break;  // the lit item's gold
      }
      const MPoint glyph = {10, static_cast<short>(10 + i * font->width['H'])};
      EXPECT_EQ(InkedColour(s, font, 'H', glyph), expected) << "mode " << mode << " character " << i;
    }
  }
  SDL_FreeSurface(s);
}

// However narrow the glyphs, typing never writes past the name's buffer.
TEST_F(DialogTest, NameStaysInsideItsBuffer) {
  finished = true;  // opens and ends at once: enough to fetch the dialog's fonts
  HandleDialog(kHiScoreDialog);
  finished = false;
  highScoreName[0] = 0;
  int item = 0;
  for (int i = 0; i < 300; i++) EXPECT_FALSE(HiScoreSelected(&item, 'W', SDLK_w));
  EXPECT_EQ(std::strlen(highScoreName), sizeof highScoreName - 1);
  EXPECT_EQ(item, kItemNone);
  EXPECT_TRUE(HiScoreSelected(&item, 13, SDLK_RETURN));
  EXPECT_EQ(item, kItemResume);
}

// The sound switch's click is heard both ways: before switching off, after switching on.
TEST_F(DialogTest, SoundSwitchClicksOnceEitherWay) {
  if (!MixerIsOpen()) GTEST_SKIP() << "no audio device";
  MixerHoldDevice(true);
  // Let whatever earlier scenes started play out, so a new voice always finds room.
  static Sint16 buffer[2 * 4096];
  for (int i = 0; i < 200 && MixerActiveVoices() > 0; i++) MixerRender(buffer, 4096);
  ASSERT_EQ(MixerActiveVoices(), 0);
  int item = -1;
  for (bool from : {true, false}) {
    soundOn = from;
    SDLU_ScriptMouse(250, 280, false);
    PauseSelected(&item, 0, SDLK_UNKNOWN);
    const int before = MixerActiveVoices();
    SDLU_ScriptMouse(250, 280, true);
    EXPECT_FALSE(PauseSelected(&item, 0, SDLK_UNKNOWN));
    EXPECT_EQ(soundOn, !from);
    EXPECT_EQ(MixerActiveVoices(), before + 1) << "switching from " << from;
  }
  SDLU_ScriptMouse(250, 280, false);
  PauseSelected(&item, 0, SDLK_UNKNOWN);
  MixerHoldDevice(false);
  soundOn = true;
}

namespace {

// One press of the keys' script of a dialog: a key typed, or pad actions held for two
// ticks and let go. The pointer stays still away from every item.
struct DialogPress {
  SDLKey key;
  Uint32 pad;
};
const DialogPress* dialogPresses;
int dialogPressCount, dialogPressNext;
unsigned int padReleaseAt;

void PlayDialogPresses() {
  static unsigned int since = 0, lastTick = 0;
  SDLU_ScriptMouse(600, 130, false);
  if (padReleaseAt && MTickCount() >= padReleaseAt) {
    SDLU_ScriptPad(0, 0);
    padReleaseAt = 0;
  }
  if (dialogPressNext >= dialogPressCount || MTickCount() < lastTick + 6) return;
  if (!Steady(BoxValue(100, 340) == OpenValue() || BoxValue(100, 112) == OpenValue(), &since, 8)) return;
  lastTick = MTickCount();
  const DialogPress& p = dialogPresses[dialogPressNext++];
  if (p.key) Type(p.key, p.key < 128 ? static_cast<unsigned short>(p.key) : 0);
  if (p.pad) {
    SDLU_ScriptPad(0, p.pad);
    padReleaseAt = MTickCount() + 2;
  }
}

}  // namespace

// The pause menu with the keys alone and with a pad alone: the arrows (the d-pad) move
// through the two columns, Return (A) switches the sound and, on "Resume", closes.
TEST_F(DialogTest, PauseMenuWithTheKeysOrAPadAlone) {
  const DialogPress keys[] = {{SDLK_DOWN, 0},  {SDLK_DOWN, 0},  {SDLK_RETURN, 0},
                              {SDLK_DOWN, 0},  {SDLK_RIGHT, 0}, {SDLK_RETURN, 0}};
  const DialogPress pad[] = {{SDLK_UNKNOWN, kPadDrop},  {SDLK_UNKNOWN, kPadDrop},
                             {SDLK_UNKNOWN, kPadRotate | kPadConfirm}, {SDLK_UNKNOWN, kPadDrop},
                             {SDLK_UNKNOWN, kPadRight}, {SDLK_UNKNOWN, kPadRotate | kPadConfirm}};
  struct Case {
    const char* name;
    const DialogPress* presses;
    int count;
  } cases[] = {{"keys", keys, 6}, {"pad", pad, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    soundOn = true;
    dialogPresses = c.presses;
    dialogPressCount = c.count;
    dialogPressNext = 0;
    padReleaseAt = 0;
    giveUpAt = MTickCount() + 3000;
    scene = PlayDialogPresses;
    HandleDialog(kPauseDialog);
    EXPECT_EQ(dialogPressNext, c.count) << "the dialog closed before the last press";
    EXPECT_FALSE(soundOn) << "Return on \"Sound\" switched it off";
    EXPECT_FALSE(finished) << "\"Resume\" never closed the dialog";
    finished = false;
  }
  soundOn = true;
}

// The continue page and the controls page with the keys: Right and Return choose "No"
// (the game ends); on the controls page Return arms the focused field, the next key
// is its new key, and Escape closes the page.
TEST_F(DialogTest, ContinueAndControlsWithTheKeys) {
  int result = -1;
  const DialogPress no[] = {{SDLK_RIGHT, 0}, {SDLK_RIGHT, 0}, {SDLK_RETURN, 0}};
  dialogPresses = no;
  dialogPressCount = 3;
  dialogPressNext = 0;
  scene = PlayDialogPresses;
  continueTimeOut = false;
  ResetPageFocus();
  result = RunDialog(FindDialogPage(kContinueDialog));
  EXPECT_EQ(result, kItemEndGame);
  EXPECT_FALSE(finished);

  const int kept = playerKeys[1][0];
  const DialogPress rebind[] = {{SDLK_RIGHT, 0}, {SDLK_RIGHT, 0}, {SDLK_RETURN, 0}, {SDLK_q, 0}, {SDLK_ESCAPE, 0}};
  dialogPresses = rebind;
  dialogPressCount = 5;
  dialogPressNext = 0;
  giveUpAt = MTickCount() + 3000;
  controlToReplace = -1;
  ResetPageFocus();
  result = RunDialog(FindDialogPage(kControlsDialog));
  EXPECT_EQ(result, kItemOK);
  EXPECT_EQ(dialogPressNext, 5);
  EXPECT_EQ(playerKeys[1][0], SDLK_q) << "\"2P Left\" took the key typed after Return";
  EXPECT_FALSE(finished);
  playerKeys[1][0] = kept;
}

namespace {
int hidePhase;
unsigned int hidePhaseAt;
void FocusEvent(bool gain) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_ACTIVEEVENT;
  e.active.gain = gain ? 1 : 0;
  e.active.state = SDL_APPINPUTFOCUS | SDL_APPACTIVE;
  SDLU_InjectEvent(&e);
}
void HideAndComeBack() {
  static unsigned int since = 0;
  const unsigned int now = MTickCount();
  switch (hidePhase) {
    case 0:
      if (Steady(NormalBoxOpen(), &since, 8)) SDLU_ScriptMouse(400, 280, true), hidePhase = 1, hidePhaseAt = now;
      break;
    case 1:
      // "Hide Game" took the press; the window goes away and comes back, and the
      // button's release happens while it is away, where the game never sees it.
      if (now >= hidePhaseAt + 3) FocusEvent(false), FocusEvent(true), hidePhase = 2, hidePhaseAt = now;
      break;
    case 2:
      if (now >= hidePhaseAt + 5) SDLU_ScriptMouse(250, 280, true), hidePhase = 3, hidePhaseAt = now;  // "Sound"
      break;
    case 3:
      if (now >= hidePhaseAt + 4) SDLU_ScriptMouse(250, 280, false), Type(SDLK_ESCAPE, 27), hidePhase = 4;
      break;
    default:
      break;
  }
}
}  // namespace

// After "Hide Game" the first click in the pause menu acts.
TEST_F(DialogTest, AfterHideGameTheFirstClickActs) {
  soundOn = true;
  hidePhase = 0;
  scene = HideAndComeBack;
  HandleDialog(kPauseDialog);
  EXPECT_EQ(hidePhase, 4);
  EXPECT_FALSE(soundOn) << "the first click after the window came back was lost";
  EXPECT_FALSE(finished);
  soundOn = true;
}
