// Whole scenes on the real loop and the virtual clock: the tutorial from its
// first step back to the start menu, and a game against the first opponent
// with the portrait watching. Screenshots go to QUARVEL_SHOTS when it is set.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/main.h"
#include "board/moving.h"
#include "board/state.h"
#include "chains/grays.h"
#include "chains/victory.h"
#include "control/control.h"
#include "control/tutorial.h"
#include "flow/level.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "show/opponent.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/keys.h"

namespace {

void Shot(const char* name) {
  const char* folder = std::getenv("QUARVEL_SHOTS");
  if (folder) SaveScreenshot(std::string(folder) + "/" + name + ".bmp");
}

int CountCells(int player, int code) {
  int n = 0;
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++) n += grid[player][x][y] == code;
  return n;
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadGameResources();
    finished = false;
    SDLU_ScriptReleaseAllKeys();
  }
};

TEST_F(Scenes, TutorialPlaysFromItsFirstStepBackToTheStartMenu) {
  InitGame(kAutoControl, kNobodyControl);
  level = 14;
  BeginRound(true);
  InitTutorial();
  QuickFadeIn(nullptr);  // as the start menu hands over
  showStartMenu = false;

  bool vaporizedAfterStep53 = false;
  int graysAfterStep181 = -1;
  int bombColour = 0, bombColourBefore = 0, bombColourLeft = -1;
  int typedFrames = 0;
  bool shotBalloon = false, shotGrays = false, shotBomb = false;
  int ticks = 0;
  for (; ticks < 60 * 60 * 10 && !showStartMenu; ticks++) {
    RunOneFrame();
    const int step = static_cast<int>(autoPattern - tutorialPattern);
    if (step >= 53 && step < 57 && role[0] == kKillBlobs) vaporizedAfterStep53 = true;
    if (balloonChar != nullptr && step > 16) typedFrames++;
    if (!shotBalloon && step == 18 && balloonChar && balloonChar > balloonMsg + 20) {
      Shot("tutorial-balloon");
      shotBalloon = true;
    }
    if (graysAfterStep181 < 0 && step >= 183 && role[0] == kFalling) {
      graysAfterStep181 = CountCells(0, kGray);
      Shot("tutorial-grays");
      shotGrays = true;
    }
    if (step == 277 && role[0] == kFalling && grenade[0] && bombColour == 0) {
      // The bomb comes down in column 4; remember what it will land on.
      const int below = GetRowHeight(0, 4) + 1;
      if (below < kGridDown) bombColour = grid[0][4][below];
      if (bombColour >= kFirstColor && bombColour <= kLastColor) bombColourBefore = CountCells(0, bombColour);
    }
    if (bombColour > 0 && step == 283 && bombColourLeft < 0 && role[0] == kWaitForRetrieve) {
      bombColourLeft = CountCells(0, bombColour);
      Shot("tutorial-after-bomb");
      shotBomb = true;
    }
    AdvanceTicks(1);
  }

  EXPECT_TRUE(showStartMenu);
  EXPECT_EQ(autoPattern, tutorialPattern + kTutorialSteps - 1);  // the end step
  EXPECT_TRUE(vaporizedAfterStep53);
  EXPECT_EQ(graysAfterStep181, 18);
  EXPECT_GE(bombColour, kFirstColor);
  EXPECT_LE(bombColour, kLastColor);
  EXPECT_GE(bombColourBefore, 4);  // a colour spread over the board...
  EXPECT_EQ(bombColourLeft, 0);     // ...all gone
  EXPECT_GT(typedFrames, 1000);
  EXPECT_TRUE(shotBalloon && shotGrays && shotBomb);
  std::printf("tutorial: %d ticks\n", ticks);
}

bool leftBoardLost = false;

TEST_F(Scenes, ComputerSteersItsPairsAndThePortraitReacts) {
  // Nobody plays the left board. Should it lose, the scene ends there, instead of
  // waiting on the continue page for a hand that never comes.
  void (*const gameOnLoss)(int) = roundLostHook;
  leftBoardLost = false;
  roundLostHook = [](int) {
    leftBoardLost = true;
    showStartMenu = true;
  };
  InitGame(kPlayerControl, kAIControl);
  level = 1;
  BeginRound(true);
  QuickFadeIn(nullptr);
  showStartMenu = false;

  std::set<int> columns, faces;
  for (int t = 0; t < 1800 && !showStartMenu; t++) {
    RunOneFrame();
    if (role[1] == kFalling) columns.insert(blobX[1]);
    faces.insert(opponentFrame);
    if (t == 900) Shot("versus-level1");
    AdvanceTicks(1);
  }
  EXPECT_GE(columns.size(), 3u);  // pairs went left and right of the entry column
  EXPECT_TRUE(faces.count(0));    // the resting face
  EXPECT_TRUE(faces.count(3) && faces.count(4));  // a blink

  // Grays for the computer: once they land the face turns angry.
  CalculateGrays(1, 12);
  bool angry = false;
  for (int t = 0; t < 3000 && !showStartMenu && !angry; t++) {
    RunOneFrame();
    if (opponentFrame == 7) {
      angry = true;
      EXPECT_GT(CountCells(1, kGray), 0);
      Shot("versus-angry");
    }
    AdvanceTicks(1);
  }
  roundLostHook = gameOnLoss;
  EXPECT_TRUE(angry);
  EXPECT_FALSE(leftBoardLost) << "the left board lost before the computer's face turned angry";
}

// The portrait area of what the player sees.
std::vector<Uint32> PortraitPixels() {
  std::vector<Uint32> out;
  SDL_Surface* screen = SDLU_GetDisplaySurface();
  if (!screen) return out;
  const int bytes = screen->format->BytesPerPixel;
  SDL_LockSurface(screen);
  for (int y = opponentWindowRect.top; y < opponentWindowRect.bottom; y++)
    for (int x = opponentWindowRect.left; x < opponentWindowRect.right; x++) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, static_cast<const Uint8*>(screen->pixels) + y * screen->pitch + bytes * x, bytes);
      out.push_back(pixel);
    }
  SDL_UnlockSurface(screen);
  return out;
}

TEST_F(Scenes, ALosingLastOpponentGlowsAsItPanics) {
  InitGame(kPlayerControl, kAIControl);
  level = 12;
  BeginRound(true);
  QuickFadeIn(nullptr);
  showStartMenu = false;
  PlayTicks(30);
  std::set<std::vector<Uint32>> looks;
  for (int t = 0; t < 40; t++) {
    emotions[1] = kEmotionPanic;
    RunOneFrame();
    AdvanceTicks(1);
    looks.insert(PortraitPixels());
    if (t == 20) Shot("portrait-panic");
  }
  // The pulsing glow changes the face from frame to frame.
  EXPECT_GE(looks.size(), 10u);
}

int hookCalls;
void PressTutorialItem() {
  // Point at the menu's first item, then click it a moment later.
  if (++hookCalls == 200) SDLU_ScriptMouse(300, 180, true);
}

TEST_F(Scenes, TutorialChosenFromTheStartMenuTypesWhileThePortraitTalks) {
  SDLU_ScriptMouse(300, 180, false);
  hookCalls = 0;
  SDLU_SetTickHook(PressTutorialItem);
  showStartMenu = true;
  RunOneFrame();  // the menu runs until the click, then the first frame of the tutorial
  SDLU_SetTickHook(nullptr);
  SDLU_ScriptMouse(300, 180, false);
  ASSERT_FALSE(showStartMenu);
  ASSERT_EQ(control[0], kAutoControl);

  std::set<int> faces;
  int typing = 0;
  for (int t = 0; t < 60 * 30; t++) {
    RunOneFrame();
    faces.insert(opponentFrame);
    if (balloonChar != nullptr) typing++;
    if (t == 600) Shot("menu-tutorial");
    AdvanceTicks(1);
  }
  EXPECT_GT(autoPattern - tutorialPattern, 10);
  EXPECT_GT(typing, 300);
  EXPECT_TRUE(faces.count(5) && faces.count(6));  // the talking mouth
}

}  // namespace
