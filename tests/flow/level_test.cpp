// Kinds of game, rounds, levels, the two-player difficulty choice and the
// stage-number window, on the real modules with the generated data.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "app/main.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/grays.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/nextwindow.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "video/playerkeys.h"

namespace {

class Level : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameScene();
    showStartMenu = false;
    evenBetter = Combo{};
    best = defaultBest;
  }
  void TearDown() override {
    SDLU_ScriptReleaseAllKeys();
    finished = false;
    showStartMenu = false;
  }
  // One frame of play, then one tick of game time.
  void Frame() {
    RunOneFrame();
    AdvanceTicks(1);
  }
};

TEST_F(Level, InitGameSetsUpEachKindOfGame) {
  struct Kind {
    int control0, control1, players, credits;
    bool rightBoard, leftNext;
  } kinds[] = {
      {kPlayerControl, kAIControl, 1, 5, true, true},       // one player against the computer
      {kPlayerControl, kPlayerControl, 2, 5, true, true},   // two players
      {kPlayerControl, kNobodyControl, 1, 1, false, true},  // one board alone
      {kAutoControl, kNobodyControl, 0, 1, false, false},   // tutorial
      {kAIControl, kAIControl, 0, 5, true, true},           // computer against computer
  };
  for (const Kind& k : kinds) {
    difficulty[0] = 110;
    difficulty[1] = 50;
    level = 7;
    score[0] = displayedScore[1] = roundStartScore[0] = 99;
    InitGame(k.control0, k.control1);
    SCOPED_TRACE(testing::Message() << "InitGame(" << k.control0 << ", " << k.control1 << ")");
    EXPECT_EQ(players, k.players);
    EXPECT_EQ(credits, k.credits);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(control[0], k.control0);
    EXPECT_EQ(control[1], k.control1);
    EXPECT_EQ(playerWindowVisible[1], k.rightBoard);
    EXPECT_EQ(nextWindowVisible[0], k.leftNext);
    EXPECT_TRUE(playerWindowVisible[0]);
    EXPECT_EQ(score[0] + displayedScore[1] + roundStartScore[0], 0);
    // The two-player choice is remembered only from one two-player game to the next.
    EXPECT_EQ(difficulty[0], k.players == 2 ? 110 : 90);
    EXPECT_EQ(difficulty[1], k.players == 2 ? 50 : 90);
    const MRect& board = playerWindowRect[0];
    if (k.rightBoard) {
      EXPECT_LT(board.right, nextWindowRect[0].left);
      EXPECT_LT(nextWindowRect[1].right, playerWindowRect[1].left);
      EXPECT_LT(stageWindowRect.left, 320);
      EXPECT_GT(stageWindowRect.right, 320);
    } else {
      EXPECT_NEAR(board.left + board.right, kScreenWidth, 4);  // centred
      EXPECT_LT(nextWindowRect[0].right, board.left);
    }
  }
}

// The character of every level, written out field by field: picture, intellect, zap
// style, opening shape of columns 0..5, normal and rushed pace, music, drop speed,
// the two portrait glows (colour, period) and the hints.
const short kCharacters[kCharacterRows][18] = {
    {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 3, 1, 8, 8, 8, 8, 8, 8, 13, 9, 0, 25, 0, 0, 0, 0, 1},
    {1, 6, 2, 10, 9, 8, 8, 9, 10, 12, 7, 1, 20, 223, 7, 0, 0, 1},
    {2, 9, 3, 7, 7, 7, 11, 7, 7, 10, 6, 2, 17, 0, 0, 0, 0, 0},
    {3, 12, 4, 11, 10, 9, 8, 7, 6, 8, 5, 3, 13, 32767, 4, 16912, 4, 0},
    {4, 15, 0, 5, 9, 10, 10, 9, 5, 7, 4, 4, 10, 32767, 1, 0, 0, 0},
    {5, 17, 1, 4, 7, 11, 11, 6, 3, 7, 2, 5, 8, 14835, 8, 0, 0, 0},
    {6, 18, 2, 7, 9, 10, 10, 9, 7, 6, 4, 6, 7, 0, 0, 0, 0, 0},
    {7, 20, 3, 5, 10, 10, 10, 10, 5, 5, 3, 7, 5, 9696, 2, 21151, 3, 0},
    {8, 21, 4, 11, 11, 10, 10, 9, 9, 4, 3, 8, 5, 32738, 5, 0, 0, 0},
    {9, 22, 0, 11, 7, 11, 7, 11, 7, 3, 1, 9, 4, 32356, 5, 17392, 3, 0},
    {10, 23, 1, 11, 11, 11, 11, 11, 11, 2, 1, 10, 2, 6337, 1, 0, 0, 0},
    {11, 24, 2, 11, 11, 11, 11, 11, 11, 2, 1, 11, 2, -1, 7, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {13, 24, 1, 11, 11, 11, 11, 11, 11, 10, 5, 0, 30, 0, 0, 0, 0, 1},
};

void ExpectCharacter(const Character& c, int row, bool withZapStyle = true) {
  const short* want = kCharacters[row];
  SCOPED_TRACE(testing::Message() << "level " << row);
  EXPECT_EQ(c.picture, want[0]);
  EXPECT_EQ(c.intellect, want[1]);
  if (withZapStyle) EXPECT_EQ(c.zapStyle, want[2]);
  for (int x = 0; x < 6; x++) EXPECT_EQ(c.openingShape[x], want[3 + x]) << "column " << x;
  EXPECT_EQ(c.speedNormal, want[9]);
  EXPECT_EQ(c.speedRush, want[10]);
  EXPECT_EQ(c.music, want[11]);
  EXPECT_EQ(c.dropSpeed, want[12]);
  EXPECT_EQ(c.glow[0].glowColor, want[13]);
  EXPECT_EQ(c.glow[0].glowPeriod, want[14]);
  EXPECT_EQ(c.glow[1].glowColor, want[15]);
  EXPECT_EQ(c.glow[1].glowPeriod, want[16]);
  EXPECT_EQ(c.hints, want[17]);
}

TEST_F(Level, InitCharacterGivesEachLevelItsCharacterAndReportsTheEndMarkers) {
  for (int row = 0; row < kCharacterRows; row++) {
    bool expected = !(row == 0 || row == 13);
    EXPECT_EQ(InitCharacter(1, row), expected) << "row " << row;
    ExpectCharacter(character[1], row);
  }
}

TEST_F(Level, OnePlayerRoundKeepsTheLeftScoreAndDrawsAVaporizeStyle) {
  InitGame(kPlayerControl, kAIControl);
  level = 4;
  score[0] = 1234;
  score[1] = 55;
  LayBoard(0, {"...2..", "......", "......", "......", "......", "......"});  // a candy in row 7
  LayBoard(1, {"g....."});
  internalRandomSeed = 4242;
  int zap = RandomBefore(5);
  internalRandomSeed = 4242;
  BeginRound(true);

  EXPECT_EQ(character[0].zapStyle, zap);
  ExpectCharacter(character[0], 4, false);
  ExpectCharacter(character[1], 4);
  EXPECT_EQ(roundStartScore[0], 1234);
  EXPECT_EQ(score[1], 0);
  EXPECT_EQ(grid[0][3][7], kEmpty);
  EXPECT_EQ(grid[1][0][12], kEmpty);
  EXPECT_EQ(role[0], kWaitForRetrieve);
  EXPECT_EQ(role[1], kWaitForRetrieve);
  EXPECT_EQ(backgroundID, 100 * 3);  // stage 3
  EXPECT_EQ(startTime, GameTickCount());
  EXPECT_EQ(blinkTime[1], blinkTime[0] + 60);
}

TEST_F(Level, TutorialAndOneBoardRounds) {
  InitGame(kAutoControl, kNobodyControl);
  level = 14;
  BeginRound(true);
  EXPECT_EQ(backgroundID, 1300);  // the tutorial stage
  EXPECT_EQ(role[0], kWaitForRetrieve);
  EXPECT_EQ(role[1], kIdle);

  InitGame(kPlayerControl, kNobodyControl);
  BeginRound(true);
  EXPECT_EQ(role[1], kIdle);
  EXPECT_EQ(numPieces, 3);  // the board alone plays with three colours
}


TEST_F(Level, TwoPlayerRoundOpensTheDifficultyChoice) {
  InitGame(kPlayerControl, kPlayerControl);
  difficulty[0] = 50;
  difficulty[1] = 110;
  internalRandomSeed = 77;
  RandomBefore(5);  // BeginRound's InitRandom(5) draws first; only the level draws are checked
  BeginRound(true);
  EXPECT_GE(level, 1);
  EXPECT_LE(level, 12);
  EXPECT_EQ(backgroundID, 100 * (level - 1));  // the right player's stage
  for (int p = 0; p < 2; p++) {
    EXPECT_EQ(role[p], kChooseDifficulty);
    EXPECT_EQ(colorB[p], kEmpty);
    EXPECT_GE(colorA[p], 1);
    EXPECT_LE(colorA[p], 7);
    EXPECT_EQ(grid[p][0][5], kGray);
    EXPECT_EQ(grid[p][5][5], kGray);
    EXPECT_EQ(blobTime[p], GameTickCount() + 480);
  }
  EXPECT_EQ(blobX[0], 1);  // the previous choice is preselected
  EXPECT_EQ(blobX[1], 4);
  EXPECT_EQ(character[0].hints, 1);
  EXPECT_EQ(character[1].hints, 0);
}

TEST_F(Level, DifficultyIsTakenAtOnceOnDropAndOtherwiseAfter480Ticks) {
  InitGame(kPlayerControl, kPlayerControl);
  difficulty[0] = difficulty[1] = 90;
  BeginRound(true);
  const int opened = GameTickCount();

  // Player 0 walks the candy into the gray block twice and drops: column 4 it is.
  SDLU_ScriptKey(playerKeys[0][kRightKey], true);
  for (int i = 0; i < 40; i++) Frame();
  SDLU_ScriptKey(playerKeys[0][kRightKey], false);
  Frame();
  EXPECT_EQ(blobX[0], 4);
  EXPECT_EQ(role[0], kChooseDifficulty);
  SDLU_ScriptKey(playerKeys[0][kDropKey], true);
  Frame();
  Frame();
  SDLU_ScriptKey(playerKeys[0][kDropKey], false);
  EXPECT_EQ(role[0], kWaitForDifficulty);
  EXPECT_EQ(role[1], kChooseDifficulty);
  EXPECT_EQ(difficulty[0], 110);
  EXPECT_EQ(character[0].dropSpeed, 4);
  EXPECT_EQ(unallocatedGrays[0], 20);
  EXPECT_EQ(lockGrays[0], 20);
  EXPECT_EQ(character[0].hints, 0);
  EXPECT_EQ(grid[0][0][5], kEmpty);

  // Player 1 walks left into the block and leaves it there; the choice closes by itself.
  SDLU_ScriptKey(playerKeys[1][kLeftKey], true);
  for (int i = 0; i < 40; i++) Frame();
  SDLU_ScriptKey(playerKeys[1][kLeftKey], false);
  EXPECT_EQ(blobX[1], 1);
  while (GameTickCount() < opened + 479) Frame();
  EXPECT_EQ(role[1], kChooseDifficulty);
  for (int i = 0; i < 3 && role[1] == kChooseDifficulty; i++) Frame();
  EXPECT_EQ(difficulty[1], 50);
  EXPECT_EQ(character[1].dropSpeed, 15);
  EXPECT_EQ(unallocatedGrays[1], 0);
  EXPECT_EQ(character[1].hints, 1);
  // Both have chosen: play begins.
  for (int i = 0; i < 3; i++) Frame();
  EXPECT_NE(role[0], kWaitForDifficulty);
  EXPECT_NE(role[1], kWaitForDifficulty);
  EXPECT_NE(role[1], kChooseDifficulty);
}

TEST_F(Level, BeatingTheLastOpponentEndsWithoutARound) {
  InitGame(kPlayerControl, kAIControl);
  level = 12;
  role[0] = role[1] = kWinning;
  IncrementLevel();
  EXPECT_EQ(level, 13);
  SDLU_ScriptKey(SDLK_ESCAPE, true);  // skips through the closing pages
  BeginRound(true);
  EXPECT_TRUE(showStartMenu);
  EXPECT_EQ(role[0], kWinning);  // no round was set up
  EXPECT_EQ(role[1], kWinning);
}

TEST_F(Level, OneBoardGameEndsAtTheFirstLoss) {
  InitGame(kPlayerControl, kNobodyControl);
  BeginRound(true);
  SDLU_ScriptKey(playerKeys[0][kDropKey], true);  // stack every pair straight down
  int frames = 0;
  while (!showStartMenu && frames < 30000) {
    Frame();
    frames++;
  }
  EXPECT_TRUE(showStartMenu);
  EXPECT_EQ(credits, 0);
  EXPECT_EQ(role[0], kLosing);
}

TEST_F(Level, GameOverPictureWaitsThreeSecondsOrForAKey) {
  unsigned int start = MTickCount();
  ShowGameOverScreen();
  unsigned int untouched = MTickCount() - start;
  EXPECT_GE(untouched, 180u);
  EXPECT_LT(untouched, 180u + 40u);  // the last fade-out follows at once

  SDLU_ScriptKey(SDLK_SPACE, true);
  start = MTickCount();
  ShowGameOverScreen();
  unsigned int pressed = MTickCount() - start;
  EXPECT_LT(pressed, 120u);  // two fades and no wait
  EXPECT_NEAR(SDLU_GetBrightness(), 0.0f, 1e-3);
}

// The stage window as the player sees it, drawn over a plain board background.
std::vector<Uint32> StageWindow(int atLevel, int playerCount) {
  SDL_FillRect(frontSurface, nullptr, 0);
  level = atLevel;
  players = playerCount;
  DrawStage();
  std::vector<Uint32> pixels;
  SDL_Surface* s = frontSurface;
  SDL_LockSurface(s);
  for (int y = stageWindowRect.top; y < stageWindowRect.bottom; y++) {
    for (int x = stageWindowRect.left; x < stageWindowRect.right; x++) {
      Uint8* p = (Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
      Uint32 v = 0;
      memcpy(&v, p, s->format->BytesPerPixel);
      pixels.push_back(v);
    }
  }
  SDL_UnlockSurface(s);
  return pixels;
}

// Columns 0..63 of the window where two drawings differ.
std::vector<int> DifferentColumns(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  std::vector<int> columns;
  for (int x = 0; x < 64; x++) {
    for (int y = 0; y < 32; y++) {
      if (a[y * 64 + x] != b[y * 64 + x]) {
        columns.push_back(x);
        break;
      }
    }
  }
  return columns;
}

TEST_F(Level, StageWindowShowsOneOrTwoDigits) {
  InitGame(kPlayerControl, kAIControl);
  SDL_FillRect(boardSurface[0], nullptr, SDL_MapRGB(boardSurface[0]->format, 40, 40, 120));
  std::vector<Uint32> eight = StageWindow(8, 1);
  std::vector<Uint32> nine = StageWindow(9, 1);
  std::vector<Uint32> ten = StageWindow(10, 1), eleven = StageWindow(11, 1), twelve = StageWindow(12, 1);

  // One digit, in the cell that starts at x = 40.
  std::vector<int> units = DifferentColumns(eight, nine);
  ASSERT_FALSE(units.empty());
  EXPECT_GE(units.front(), 40);
  EXPECT_LT(units.back(), 56);
  // Two digits: only the units cell at x = 46 changes from 10 to 11, both from 9 to 10.
  units = DifferentColumns(ten, eleven);
  ASSERT_FALSE(units.empty());
  EXPECT_GE(units.front(), 46);
  EXPECT_LT(units.back(), 62);
  EXPECT_GE(DifferentColumns(eleven, twelve).front(), 46);
  std::vector<int> shifted = DifferentColumns(nine, ten);
  ASSERT_FALSE(shifted.empty());
  // The label of level 9 is that of level 10 moved 6 pixels right (the tens digit
  // overlaps its last four columns).
  for (int y = 0; y < 32; y++) {
    for (int x = 8; x < 36; x++) ASSERT_EQ(nine[y * 64 + x], ten[y * 64 + x - 6]) << x << "," << y;
  }

  // Nothing in the two-player game, the tutorial or the computer game.
  std::vector<Uint32> none = StageWindow(5, 2);
  SDL_FillRect(frontSurface, nullptr, 0);
  EXPECT_TRUE(DifferentColumns(none, StageWindow(5, 0)).empty());
  for (Uint32 v : none) ASSERT_EQ(v, none[0]);
}

}  // namespace
