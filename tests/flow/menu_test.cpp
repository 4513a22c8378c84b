// The start menu driven by a scripted mouse: the hovered item lights up, a click
// outside every item does nothing, a click on an item sets up its game.
#include <SDL.h>

#include <cstring>

#include "board/state.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/menu.h"
#include "flow/pages.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"

namespace {

struct Step {
  unsigned int tick;  // ticks after the menu opened
  int x, y;
  bool button;
};

const Step* script;
int scriptLength;
unsigned int menuOpened;
int litBefore, litAfter;

int Brightness(int x, int y) {
  SDL_Surface* s = SDLU_GetDisplaySurface();
  Uint8 r, g, b;
  SDL_LockSurface(s);
  Uint32 v = 0;
  memcpy(&v, (Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return r + g + b;
}

// Summed brightness of the one-player item's area (225, 179, 281, 451).
int OnePlayerItemBrightness() {
  int sum = 0;
  for (int y = 230; y < 276; y += 3)
    for (int x = 185; x < 445; x += 5) sum += Brightness(x, y);
  return sum;
}

void FollowScript() {
  unsigned int t = MTickCount() - menuOpened;
  for (int i = scriptLength - 1; i >= 0; i--) {
    if (t >= script[i].tick) {
      SDLU_ScriptMouse(script[i].x, script[i].y, script[i].button);
      break;
    }
  }
  if (t == 20) litBefore = OnePlayerItemBrightness();
  if (t == 150) {
    litAfter = OnePlayerItemBrightness();
    SaveScreenshot(ScratchFolder() + "menu_hover.bmp");
  }
}

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameScene();
    showStartMenu = true;
    litBefore = litAfter = -1;
  }
  void TearDown() override {
    SDLU_SetTickHook(nullptr);
    SDLU_ScriptMouse(0, 0, false);
    finished = false;
  }
  template <int count>
  void Run(const Step (&steps)[count]) {
    script = steps;
    scriptLength = count;
    menuOpened = MTickCount();
    SDLU_SetTickHook(FollowScript);
    GameStartMenu();
    SDLU_SetTickHook(nullptr);
  }
};

TEST_F(Menu, HoveredItemLightsUpAndAClickStartsItsGame) {
  const Step steps[] = {
      {0, 10, 10, false},      // nowhere
      {10, 10, 10, true},      // a click outside every item does nothing
      {60, 300, 250, false},   // over "1 Player", button up: it lights up
      {200, 300, 250, true},   // click
  };
  Run(steps);
  EXPECT_GT(MTickCount() - menuOpened, 200u);
  EXPECT_GT(litAfter, litBefore + litBefore / 4);
  EXPECT_FALSE(finished);
  EXPECT_EQ(control[0], kPlayerControl);
  EXPECT_EQ(control[1], kAIControl);
  EXPECT_EQ(players, 1);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(role[0], kWaitForRetrieve);
}

TEST_F(Menu, EachGameItemSetsUpItsGame) {
  struct Item {
    int x, y;
    int control0, control1, level;
  } items[] = {
      {310, 180, kAutoControl, kNobodyControl, 14},   // tutorial
      {310, 320, kPlayerControl, kPlayerControl, -1},  // two players: a random level
      {310, 390, kPlayerControl, kNobodyControl, 1},   // one board alone
  };
  // The application asks how two play (same keyboard or online) through this hook;
  // without it, "2 Players" starts the game on one keyboard.
  int (*twoPlayers)() = twoPlayersChoiceHook;
  twoPlayersChoiceHook = nullptr;
  for (const Item& it : items) {
    const Step steps[] = {{0, it.x, it.y, false}, {5, it.x, it.y, true}};
    Run(steps);
    EXPECT_EQ(control[0], it.control0);
    EXPECT_EQ(control[1], it.control1);
    if (it.level > 0) {
      EXPECT_EQ(level, it.level);
    }
    EXPECT_EQ(role[0], it.control1 == kPlayerControl ? kChooseDifficulty : kWaitForRetrieve);
  }
  twoPlayersChoiceHook = twoPlayers;
}

TEST_F(Menu, HighScoresThenTheBestComboReplay) {
  const Step steps[] = {
      {0, 335, 452, false}, {60, 335, 452, true}, {70, 335, 452, false},  // "High Scores"
      {400, 100, 100, true},                                               // leave the table
  };
  Run(steps);
  EXPECT_GT(MTickCount() - menuOpened, 400u);
  EXPECT_EQ(control[0], kAutoControl);
  EXPECT_EQ(control[1], kNobodyControl);
  EXPECT_EQ(level, best.level);
  EXPECT_EQ(memcmp(grid[0], best.board, sizeof(best.board)), 0);
}

TEST_F(Menu, ClosingTheWindowQuits) {
  const Step steps[] = {{0, 10, 10, false}};
  script = steps;
  scriptLength = 1;
  menuOpened = MTickCount();
  SDLU_SetTickHook([] {
    // A held button also leads quickly through the farewell pages that follow.
    if (MTickCount() - menuOpened >= 30) SDLU_ScriptMouse(10, 10, true);
    if (MTickCount() - menuOpened == 30) {
      SDL_Event e;
      memset(&e, 0, sizeof(e));
      e.type = SDL_QUIT;
      SDLU_InjectEvent(&e);
    }
  });
  GameStartMenu();
  EXPECT_TRUE(finished);
}

// Keys and pad buttons pressed at given ticks after the menu opened, each held for
// two ticks; the pointer stays still at (10, 10) all along.
struct Press {
  unsigned int tick;
  int key;         // a key, or 0
  Uint32 pad;      // actions held on the first pad, or 0
};
const Press* presses;
int pressCount;

void FollowPresses() {
  static bool inside = false;
  if (inside) return;
  inside = true;
  const unsigned int t = MTickCount() - menuOpened;
  SDLU_ScriptMouse(10, 10, false);
  for (int i = 0; i < pressCount; i++) {
    const Press& p = presses[i];
    if (t == p.tick) {
      if (p.key) SDLU_ScriptKey(p.key, true);
      if (p.pad) SDLU_ScriptPad(0, p.pad);
    }
    if (t == p.tick + 2) {
      if (p.key) SDLU_ScriptKey(p.key, false);
      if (p.pad) SDLU_ScriptPad(0, 0);
    }
  }
  inside = false;
}

template <int count>
void RunPresses(const Press (&list)[count]) {
  presses = list;
  pressCount = count;
  menuOpened = MTickCount();
  SDLU_SetTickHook(FollowPresses);
  GameStartMenu();
  SDLU_SetTickHook(nullptr);
  SDLU_ScriptReleaseAllKeys();
}

// The keyboard alone: the arrows move through the items, Return chooses; the bottom
// row is reached from "Solitaire" and walked with Left and Right; Escape leaves the
// controls page; Tab goes round.
TEST_F(Menu, TheKeysAloneChooseEveryKindOfItem) {
  const Press solitaire[] = {{40, SDLK_DOWN, 0}, {50, SDLK_DOWN, 0}, {60, SDLK_DOWN, 0}, {70, SDLK_DOWN, 0},
                             {80, SDLK_RETURN, 0}};
  RunPresses(solitaire);
  EXPECT_FALSE(finished);
  EXPECT_EQ(control[0], kPlayerControl);
  EXPECT_EQ(control[1], kNobodyControl);
  EXPECT_EQ(level, 1);

  // Down five times reaches "High Scores", Left "Controls"; its page closes on Escape
  // and the menu comes back, where Tab from "Tutorial" reaches "1 Player" and Space
  // starts it.
  controlToReplace = -1;
  const Press controls[] = {{40, SDLK_DOWN, 0},   {50, SDLK_DOWN, 0},  {60, SDLK_DOWN, 0},
                            {70, SDLK_DOWN, 0},   {80, SDLK_DOWN, 0},  {90, SDLK_LEFT, 0},
                            {100, SDLK_RETURN, 0}, {300, SDLK_ESCAPE, 0}, {600, SDLK_DOWN, 0},
                            {610, SDLK_TAB, 0},   {620, SDLK_SPACE, 0}};
  RunPresses(controls);
  EXPECT_GT(MTickCount() - menuOpened, 600u) << "the menu ended before the controls page was closed";
  EXPECT_FALSE(finished);
  EXPECT_EQ(control[0], kPlayerControl);
  EXPECT_EQ(control[1], kAIControl);
  EXPECT_EQ(players, 1);
}

// "Replays" stands right of "Tutorial": Right reaches it and Return opens its page;
// Down from it goes to "1 Player", and Tab reaches it last, after "Quit".
int replaysPagesOpened = 0;
TEST_F(Menu, TheReplaysItemIsReachedFromTheTutorialAndOpensItsPage) {
  replaysPagesOpened = 0;
  void (*keptHook)() = replaysPageHook;
  // The page, opened once, ends the run: the menu does not come back.
  replaysPageHook = [] {
    replaysPagesOpened++;
    finished = true;
  };
  const Press right[] = {{40, SDLK_DOWN, 0}, {50, SDLK_RIGHT, 0}, {60, SDLK_RETURN, 0}};
  RunPresses(right);
  EXPECT_EQ(replaysPagesOpened, 1);
  finished = false;

  // Right, then Down: "1 Player" starts.
  const Press down[] = {{40, SDLK_DOWN, 0}, {50, SDLK_RIGHT, 0}, {60, SDLK_DOWN, 0}, {70, SDLK_RETURN, 0}};
  RunPresses(down);
  EXPECT_FALSE(finished);
  EXPECT_EQ(replaysPagesOpened, 1);
  EXPECT_EQ(control[1], kAIControl);

  // Tab seven times from "Tutorial" goes round every other item to "Replays".
  const Press tabs[] = {{40, SDLK_DOWN, 0}, {50, SDLK_TAB, 0}, {56, SDLK_TAB, 0}, {62, SDLK_TAB, 0},
                        {68, SDLK_TAB, 0},  {74, SDLK_TAB, 0}, {80, SDLK_TAB, 0}, {86, SDLK_TAB, 0},
                        {100, SDLK_RETURN, 0}};
  RunPresses(tabs);
  EXPECT_EQ(replaysPagesOpened, 2);
  finished = false;
  replaysPageHook = keptHook;
}

// A pad alone: the d-pad moves, A chooses.
TEST_F(Menu, APadAloneChoosesAnItem) {
  const Press tutorial[] = {{40, 0, kPadDrop}, {50, 0, kPadDrop}, {60, 0, kPadUp}, {70, 0, kPadRotate | kPadConfirm}};
  RunPresses(tutorial);
  EXPECT_FALSE(finished);
  EXPECT_EQ(control[0], kAutoControl);
  EXPECT_EQ(level, 14);
}

}  // namespace
