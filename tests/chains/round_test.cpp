// Bonus pieces, board hints and idle effects, and the end of a round.
#include <cstring>
#include <functional>
#include <vector>

#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "boardfixture.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "flow/level.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/cells.h"
#include "show/roundend.h"
#include "show/vaporize.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/gworld.h"

namespace {

using BonusTest = ChainsTest;
using HintsTest = ChainsTest;
using RoundEndTest = ChainsTest;

// Runs the vaporize state to its end, one tick at a time; returns the steps taken.
int FinishVaporizing(int p, const std::function<void(int)>& each = nullptr) {
  int step = 0;
  while (role[p] == kKillBlobs && step < 300) {
    AdvanceTicks(1);
    KillBlobs(p);
    ShowZapStep(p);
    step++;
    if (each) each(step);
  }
  return step;
}

void DropBomb(int p, int x, int y) {
  PlacePair(p, x, y, kBlobAbove, kGrenadeBottom, kGrenadeTop);
  grenade[p] = 1;
  role[p] = kPlaceBlobs;
  PlaceGrenade(p);
}

TEST_F(BonusTest, MagicCandyCyclesThroughAllSevenColours) {
  magic[0] = 1;
  colorA[0] = 6;
  HandleMagic(0);
  EXPECT_EQ(colorA[0], 7);
  HandleMagic(0);
  EXPECT_EQ(colorA[0], 1);
  magic[0] = 0;
  HandleMagic(0);
  EXPECT_EQ(colorA[0], 1);
}

TEST_F(BonusTest, AColourBombClearsItsColourEverywhereWithTheGraysTouchingIt) {
  LayBoard(0, {"3.....",
               "g.3.gg",
               "1..g3.",
               "23.1g.",
               "1212g3"});
  players = 1;
  level = 3;
  DropBomb(0, 1, 10);  // resting on the 3 at (1, 11)
  EXPECT_EQ(role[0], kKillBlobs);
  EXPECT_EQ(score[0], 300 * 5);
  EXPECT_STREQ(zapScore[0], "300*5");
  // Death is minus the absolute value of the summed offsets.
  EXPECT_EQ(death[0][1][11], -1);
  EXPECT_EQ(death[0][4][10], -3);
  EXPECT_EQ(death[0][0][8], -3);
  EXPECT_EQ(death[0][2][9], 0);  // (+1) + (-1): pops at once
  EXPECT_EQ(suction[0][4][11], 1);  // gray next to the 3 at (4, 10)
  EXPECT_EQ(death[0][4][11], -6);
  EXPECT_EQ(suction[0][0][9], 1);   // gray under the 3 at (0, 8)
  EXPECT_EQ(suction[0][3][10], 1);  // left of (4, 10)
  EXPECT_EQ(suction[0][4][12], 1);  // left of the 3 at (5, 12)
  EXPECT_EQ(suction[0][5][9], 0);   // touches only another gray
  FinishVaporizing(0, [](int step) {
    if (step == 6) Shot(0, "bomb-blast");
  });
  EXPECT_EQ(role[0], kDropBlobs);
  EXPECT_EQ(BoardText(0).substr(8 * 7),
            "......\n"
            ".....g\n"
            "1.....\n"
            "2..1..\n"
            "1212..\n");
}

TEST_F(BonusTest, ABombOnTheFloorOrOnAGrayBlastsTheBlockAroundIt) {
  LayBoard(0, {"123456",
               "g1.7g1",
               "5g.g44"});
  level = 14;  // the tutorial: 100 a candy
  DropBomb(0, 2, 12);
  EXPECT_EQ(score[0], 100 * 2);  // the 1 and the 7 beside the bomb's upper half
  EXPECT_EQ(suction[0][1][12], 1);
  EXPECT_EQ(suction[0][3][12], 1);
  EXPECT_EQ(suction[0][1][11], 37);
  EXPECT_EQ(death[0][1][11], -2);
  EXPECT_EQ(death[0][3][11], 0);
  EXPECT_EQ(suction[0][3][11], 37);
  EXPECT_EQ(suction[0][0][12], 0);
  EXPECT_EQ(suction[0][2][10], 0);
  FinishVaporizing(0);
  EXPECT_EQ(BoardText(0).substr(10 * 7),
            "123456\n"
            "g...g1\n"
            "5...44\n");

  // Resting on a gray is a blast too.
  LayBoard(1, {"g1....", "g2....", "11...."});
  DropBomb(1, 0, 9);
  EXPECT_EQ(score[1], 100);
  EXPECT_EQ(suction[1][0][10], 1);
  EXPECT_EQ(suction[1][1][10], 37);
  EXPECT_EQ(suction[1][0][11], 0);
  EXPECT_EQ(suction[1][1][11], 0);
}

TEST_F(BonusTest, ABombThatFindsNothingStillExplodesAndScoresNothing) {
  strcpy(zapScore[0], "old");
  DropBomb(0, 3, 12);
  EXPECT_EQ(score[0], 0);
  EXPECT_STREQ(zapScore[0], "old");
  EXPECT_EQ(grenadeFrame[0], 0);
  EXPECT_EQ(grenadeRect[0].left, 48);
  EXPECT_EQ(grenadeRect[0].top, 252);
  EXPECT_EQ(grenadeRect[0].right, 120);
  EXPECT_EQ(grenadeRect[0].bottom, 324);
  int steps = FinishVaporizing(0);
  EXPECT_EQ(steps, 15) << "the blast plays 14 frames";
  EXPECT_EQ(grenadeFrame[0], 15);
}

TEST_F(BonusTest, ScorchMarksStayOnSurvivorsAndFadeOnlyWhileAPairFalls) {
  LayBoard(0, {"2234..", "5671..", "2345.."});
  DropBomb(0, 1, 9);  // on the 2 at (1, 10): the 2s go
  EXPECT_EQ(static_cast<unsigned char>(charred[0][0][10]), 252);
  EXPECT_EQ(static_cast<unsigned char>(charred[0][2][10]), 254);
  EXPECT_EQ(static_cast<unsigned char>(charred[0][1][11]), 253);
  EXPECT_EQ(charred[0][1][10], 0) << "the cell under the bomb carries no mark";
  EXPECT_EQ(charred[0][0][11], 0);
  EXPECT_EQ(charred[0][2][11], 0);
  FinishVaporizing(0);
  EXPECT_EQ(grid[0][0][10], kEmpty);
  EXPECT_EQ(charred[0][0][10], 0) << "a removed cell loses its mark";
  EXPECT_EQ(static_cast<unsigned char>(charred[0][2][10]), 254);

  fadeCharTime[0] = GameTickCount();
  for (int i = 0; i < 3 * 135; i++) AdvanceTicks(1);
  role[0] = kDropGrays;
  FadeCharred(0);
  EXPECT_EQ(static_cast<unsigned char>(charred[0][2][10]), 254) << "no fading between pairs";
  role[0] = kFalling;
  FadeCharred(0);
  FadeCharred(0);  // a late timer catches up one step a frame
  EXPECT_EQ(static_cast<unsigned char>(charred[0][2][10]), 254 - 32);
  EXPECT_EQ(static_cast<unsigned char>(charred[0][1][11]), 253 - 32);
  for (int i = 0; i < 20; i++) FadeCharred(0);
  EXPECT_EQ(static_cast<unsigned char>(charred[0][2][10]), 254 - 16 * 4) << "due steps only";
  for (int i = 0; i < 15 * 135; i++) AdvanceTicks(1);
  for (int i = 0; i < 20; i++) FadeCharred(0);
  EXPECT_EQ(charred[0][2][10], 14) << "the overlay column stays when the strength is gone";
}

int GlowCount(int p) {
  int n = 0;
  for (auto& column : glow[p])
    for (signed char g : column) n += g ? 1 : 0;
  return n;
}

TEST_F(HintsTest, APairThatCompletesTwoGroupsLightsBoth) {
  LayBoard(0, {"12....", "12....", "12....", "33...."});
  character[0].hints = 1;
  colorA[0] = 1;
  colorB[0] = 2;
  const std::string before = BoardText(0);
  ChooseGlowingBlobs(0);
  EXPECT_EQ(BoardText(0), before) << "tried placements are taken away again";
  for (int y = 9; y <= 11; y++) {
    EXPECT_TRUE(glow[0][0][y]) << y;
    EXPECT_TRUE(glow[0][1][y]) << y;
  }
  EXPECT_FALSE(glow[0][0][12]);
  EXPECT_FALSE(glow[0][2][12]);

  // Not for bombs, magic candies or characters without hints.
  for (int which = 0; which < 3; which++) {
    std::memset(glow, 0, sizeof glow);
    character[0].hints = which == 0 ? 0 : 1;
    grenade[0] = which == 1;
    magic[0] = which == 2;
    ChooseGlowingBlobs(0);
    EXPECT_EQ(GlowCount(0), 0) << which;
  }
}

TEST_F(HintsTest, NoCandyIsTriedInRowsZeroOrOne) {
  const std::vector<std::string> rows = {"......", "......", "16....", "15....", "56....", "65....", "56....",
                                         "65....", "56....", "65....", "56....", "65....", "56...."};
  character[0].hints = 1;
  colorA[0] = 1;
  colorB[0] = 1;
  // Columns 0 and 1 filled to row 2: the pair beside the two 1s would make four,
  // but only with its candies in row 1.
  LayBoard(0, rows);
  ChooseGlowingBlobs(0);
  EXPECT_EQ(GlowCount(0), 0);
  // One row lower the same placement is allowed.
  LayBoard(0, std::vector<std::string>(rows.begin(), rows.end() - 1));
  ChooseGlowingBlobs(0);
  EXPECT_TRUE(glow[0][0][3]);
  EXPECT_TRUE(glow[0][0][4]);
  EXPECT_FALSE(glow[0][1][3]);
}

TEST_F(HintsTest, AStandingPairIsTriedOnlyWhereBothHalvesStayBelowRowOne) {
  // Column 0 holds three 1s under an empty top; column 1 stands up to row 2, so no
  // pair lies across the two. Only a standing pair in column 0 could make four.
  struct Case {
    const char* what;
    int top;  // the empty row above column 0's candies, its height
    bool lit;
  } cases[] = {{"its upper half in row 1", 2, false}, {"its upper half in row 2", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows(13, "gg....");
    for (int y = 0; y < 2; y++) rows[y] = "......";
    for (int y = 2; y <= c.top; y++) rows[y] = ".g....";
    for (int y = c.top + 1; y <= c.top + 3; y++) rows[y] = "1g....";
    LayBoard(0, rows);
    std::memset(glow, 0, sizeof glow);
    character[0].hints = 1;
    colorA[0] = colorB[0] = 1;
    ChooseGlowingBlobs(0);
    EXPECT_EQ(GlowCount(0) > 0, c.lit) << BoardText(0);
  }
}

// Five tries a blink change, each a column and then a row from the shared generator.
TEST_F(HintsTest, EachBlinkTryDrawsItsColumnBeforeItsRow) {
  for (uint32_t seed : {1u, 2u, 77u, 4242u, 99999u, 100000u}) {
    SCOPED_TRACE(seed);
    // Single candies everywhere, no two alike side by side.
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 0; y < kGridDown; y++) {
        grid[0][x][y] = static_cast<signed char>(1 + (x + 2 * y) % 5);
        suction[0][x][y] = kNoSuction;
      }
    const int due = GameTickCount() - 7;  // a late frame: the next change counts from the due time
    boredTime[0] = due;
    internalRandomSeed = seed;
    const int frame = RandomBefore(2) == 1 ? 23 : 24;
    bool expected[kGridAcross][kGridDown] = {};
    for (int i = 0; i < 5; i++) {
      const int x = RandomBefore(6);
      expected[x][RandomBefore(13)] = true;
    }
    internalRandomSeed = seed;
    BlinkBored(0);
    // The quick blink comes back after 15 ticks, the slow one after 80.
    EXPECT_EQ(boredTime[0], due + (frame == 23 ? 15 : 80));
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 0; y < kGridDown; y++)
        EXPECT_EQ(suction[0][x][y], expected[x][y] ? frame : kNoSuction) << x << ", " << y;
  }
}

TEST_F(HintsTest, HintedCandiesPulseEveryThreeTicks) {
  LayBoard(0, {"1.....", "1.....", "1....."});
  character[0].hints = 1;
  glow[0][0][12] = glow[0][0][11] = 1;
  hintTime[0] = GameTickCount();
  hintGlow = 29;
  GlowBlobs(0);
  EXPECT_EQ(hintGlow, 0);
  EXPECT_EQ(hintTime[0], GameTickCount() + 3);
  GlowBlobs(0);
  EXPECT_EQ(hintGlow, 0) << "not due yet";
  character[0].hints = 0;
  for (int i = 0; i < 3; i++) AdvanceTicks(1);
  GlowBlobs(0);
  EXPECT_EQ(hintGlow, 0) << "no hints, no pulse";

  // At phase 0 the glow has no strength; half way through the pulse it tints the candy.
  auto cell = [](int x, int y) {
    std::vector<Uint16> pixels;
    SDL_Surface* s = playerSpriteSurface[0];
    for (int row = 24 * y; row < 24 * y + 24; row++)
      for (int col = 24 * x; col < 24 * x + 24; col++)
        pixels.push_back(static_cast<Uint16*>(s->pixels)[row * s->pitch / 2 + col]);
    return pixels;
  };
  const auto plain = cell(0, 12);
  const auto unmarked = cell(0, 10);
  character[0].hints = 1;
  hintTime[0] = GameTickCount();
  hintGlow = 14;
  if (GlowBlobs(0)) ShowGlowingBlobs(0);
  ASSERT_EQ(hintGlow, 15);
  Shot(0, "hint-glow");
  EXPECT_NE(cell(0, 12), plain);
  EXPECT_EQ(cell(0, 10), unmarked) << "an unmarked candy keeps its look";
  hintTime[0] = GameTickCount();
  hintGlow = 29;
  if (GlowBlobs(0)) ShowGlowingBlobs(0);
  EXPECT_EQ(cell(0, 12), plain);
}

TEST_F(HintsTest, OnlySingleRestingCandiesBlink) {
  LayBoard(0, std::vector<std::string>(13, "1g1g1g"));
  suction[0][2][5] = kJoinDown;  // a joined candy
  rowBounce[0][4] = 0;           // a bouncing column
  int blinked = 0, touchedOthers = 0;
  boredTime[0] = GameTickCount();
  for (int round = 0; round < 200; round++) {
    for (int i = 0; i < 80; i++) AdvanceTicks(1);
    BlinkBored(0);
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 0; y < kGridDown; y++) {
        bool blink = suction[0][x][y] == 23 || suction[0][x][y] == 24;
        if (!blink) continue;
        if (grid[0][x][y] == 1 && x != 4 && !(x == 2 && y == 5)) blinked++;
        else touchedOthers++;
      }
  }
  EXPECT_GT(blinked, 100);
  EXPECT_EQ(touchedOthers, 0);
  EXPECT_EQ(suction[0][2][5], kJoinDown);
}

// Steps the winner's sequence one tick at a time up to (not including) `stage`.
void WinUntil(int p, int stage, const std::function<void()>& each = nullptr) {
  while (winStage < stage) {
    AdvanceTicks(1);
    Win(p);
    ShowZapStep(p);
    ShowRoundEndStep(p);
    if (each) each();
  }
}

TEST_F(RoundEndTest, TheWinnerIsSweptFromTheFloorUpInAlternatingRows) {
  LayBoard(0, std::vector<std::string>(13, "123456"));
  control[0] = kAIControl;
  BeginVictory(0);
  EXPECT_EQ(role[0], kWinning);
  std::vector<std::pair<int, int>> order;
  WinUntil(0, 78, [&] {
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 0; y < kGridDown; y++)
        if (suction[0][x][y] == 37 && death[0][x][y] <= 1 && grid[0][x][y] != kEmpty) {
          bool seen = false;
          for (auto& c : order) seen |= c.first == x && c.second == y;
          if (!seen) order.push_back({x, y});
        }
  });
  ASSERT_EQ(order.size(), 78u);
  EXPECT_EQ(order[0], std::make_pair(0, 12));
  EXPECT_EQ(order[5], std::make_pair(5, 12));
  EXPECT_EQ(order[6], std::make_pair(5, 11));
  EXPECT_EQ(order[12], std::make_pair(5, 10));
  EXPECT_EQ(order[18], std::make_pair(0, 9));
  EXPECT_EQ(order[77], std::make_pair(5, 0));
  EXPECT_EQ(score[0], 78 * 100);
}

struct BonusCase {
  int seconds, players, level, bonus;
};

TEST_F(RoundEndTest, TheTimeBonusFollowsTheRoundsLength) {
  const BonusCase cases[] = {{8, 1, 3, 90000}, {8, 2, 3, 30000}, {10, 1, 1, 30000}, {11, 1, 2, 20000},
                             {30, 1, 1, 5000}, {31, 1, 1, 4000}, {61, 2, 5, 2000}, {120, 1, 1, 500},
                             {121, 1, 4, 0},   {125, 1, 3, 0}};
  for (const BonusCase& c : cases) {
    score[0] = 1000;
    players = c.players;
    level = c.level;
    startTime = 5000;
    endTime = 5000 + c.seconds * 60 + 59;
    AwardTimeBonus(0);
    EXPECT_EQ(score[0], 1000 + c.bonus) << c.seconds << " s";
  }
}

TEST_F(RoundEndTest, AKeyboardWinnerSeesTheTallyAComputerWinnerOnlyTheSweep) {
  LayBoard(0, {"g12..."});
  players = 1;
  level = 3;
  control[0] = kPlayerControl;
  startTime = GameTickCount() - 8 * 60;
  BeginVictory(0);
  WinUntil(0, 200, [] {
    if (winStage == 100) Shot(0, "won-sweep");
  });
  EXPECT_EQ(score[0], 20 + 100 + 100);
  WinUntil(0, 201);
  EXPECT_EQ(score[0], 220 + 90000);
  Shot(0, "won-tally");

  LayBoard(1, {"g12..."});
  control[1] = kAIControl;
  startTime = GameTickCount() - 8 * 60;
  BeginVictory(1);
  WinUntil(1, 290);
  EXPECT_EQ(score[1], 220) << "a computer winner gets the sweep only";
  EXPECT_EQ(role[1], kWinning) << "and waits for the loser's sequence";
}

TEST_F(RoundEndTest, TheLosingBoardsColumnsLeaveInTheirOrder) {
  LayBoard(1, std::vector<std::string>(12, "123456"));
  players = 0;  // no hand-off at the end: the test only watches the columns
  EndRound(1);
  EXPECT_EQ(role[1], kLosing);
  for (int c = 0; c < kGridAcross; c++) EXPECT_EQ(rowBounce[1][c], 99);
  int started[kGridAcross] = {0, 0, 0, 0, 0, 0};
  while (loseStage < 243) {
    Lose(1);
    ShowRoundEndStep(1);
    for (int c = 0; c < kGridAcross; c++)
      if (!started[c] && last[c] > 0.2f) started[c] = loseStage;
    if (loseStage == 40) Shot(1, "lost-columns");
    AdvanceTicks(1);
  }
  // One step a frame: column 2 first, then 3, 1, 4, 0 and 5, seven steps apart.
  const int expected[kGridAcross] = {28, 14, 1, 7, 21, 35};
  for (int c = 0; c < kGridAcross; c++) EXPECT_EQ(started[c], expected[c]) << "column " << c;
  EXPECT_GE(last[2], 280.0f);
  EXPECT_LT(last[2], 312.0f);

  // A late sequence catches up two steps a frame.
  EndRound(1);
  for (int i = 0; i < 5; i++) AdvanceTicks(1);
  Lose(1);
  EXPECT_EQ(loseStage, 2);
}

// A step of the losing board, and the hand-off to the game flow it asked for, as the
// tick's player makes it once the step has stopped.
void LoseAndHandOff() {
  Lose(0);
  TakeOverFromARoundsEnd();
}

// The hand-off comes at stage 240 whether the sequence reaches it on time or, late,
// two steps at a time from an odd stage (241).
TEST_F(RoundEndTest, TheLosersHandOffComesOnTimeOrLate) {
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "late from stage 123" : "on time");
    LayBoard(0, std::vector<std::string>(12, "123456"));
    players = 1;
    control[0] = kPlayerControl;
    control[1] = kAIControl;
    credits = 1;
    showStartMenu = false;
    EndRound(0);
    while (loseStage < 122) {
      LoseAndHandOff();
      AdvanceTicks(1);
    }
    LoseAndHandOff();  // on time: stage 123
    ASSERT_EQ(loseStage, 123);
    for (int i = 0; i < 200 && !showStartMenu; i++) {
      for (int t = 0; t < (late ? 3 : 1); t++) AdvanceTicks(1);
      LoseAndHandOff();
    }
    EXPECT_TRUE(showStartMenu) << "no hand-off, stage " << loseStage;
    EXPECT_EQ(loseStage, 242);
    EXPECT_EQ(credits, 0);
    showStartMenu = false;
  }
}

TEST_F(RoundEndTest, TheLastCreditLostEndsTheGameWithoutTheContinuePage) {
  LayBoard(0, std::vector<std::string>(12, "123456"));
  players = 1;
  control[0] = kPlayerControl;
  control[1] = kAIControl;
  credits = 1;
  score[0] = 0;
  showStartMenu = false;
  EndRound(0);
  while (loseStage < 242) {
    LoseAndHandOff();
    AdvanceTicks(1);
  }
  EXPECT_EQ(credits, 0);
  EXPECT_TRUE(showStartMenu);
  showStartMenu = false;
}

}  // namespace
