// The computer opponent: column heights, the three ways of choosing a target,
// the placement score with its chain bonus, the magic candy's colour and the
// steering toward the target.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/moving.h"
#include "board/state.h"
#include "control/control.h"
#include "controlfixture.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "show/opponent.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

class ComputerOpponent : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoards();
    emotions[0] = emotions[1] = kEmotionNeutral;
    startTime = GameTickCount() - 4000;  // past the opening minute
    PlacePair(1, 2, 2, kBlobAbove, 1, 1);
  }
};

// Chain links that a vertical pair of colour 1 in column 0 sets off on player 1's board.
void BuildChainBoard(int links) {
  ClearBoards();
  if (links == 1) LayBoard(1, {".1....", ".1...."});
  if (links == 2) LayBoard(1, {".2....", ".2....", ".2....", ".1....", ".12..."});
  if (links >= 3) LayBoard(1, {".3....", ".3....", ".2....", ".2....", ".23...", ".13...", ".12..."});
}

TEST_F(ComputerOpponent, RowHeightIsTheLowestEmptyCell) {
  LayBoard(1, {".....g", "....2g", "....2g", "....2g", "....2g", "....2g", "....2g",
               "....2g", "....2g", "....2g", "3...2g", "2...2g", "1...2g"});
  EXPECT_EQ(GetRowHeight(1, 0), 9);
  EXPECT_EQ(GetRowHeight(1, 1), 12);
  EXPECT_EQ(GetRowHeight(1, 4), 0);  // only the hidden row is free
  EXPECT_EQ(GetRowHeight(1, 5), 0);  // full
}

TEST_F(ComputerOpponent, ChainBonusGrowsTenfoldPerLinkAndSkipsSingleGroupsForCleverCharacters) {
  struct Case {
    int intellect, links, bonus;
  } cases[] = {{24, 0, 0},    {24, 1, 0},    {16, 0, 50},   {16, 1, 500},
               {24, 2, 5000}, {3, 2, 5000},  {24, 3, 50000}, {3, 3, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "intellect " << c.intellect << ", links " << c.links);
    BuildChainBoard(c.links);
    character[1].intellect = static_cast<short>(c.intellect);
    const int score = TestAIDestination(1, 0, kBlobAbove);
    // tempGrid is left as the chain leaves the board.
    EXPECT_EQ(score - ScoreTemporaryGrid(), c.bonus);
    // The fixture really sets off that many links.
    std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
    tempGrid[0][12] = tempGrid[0][11] = 1;
    EXPECT_EQ(TestTemporaryGrid(), c.links);
  }
}

TEST_F(ComputerOpponent, QuickRemoveTakesTheGroupAndTheGraysTouchingIt) {
  LayBoard(1, {"g.....",
               "gg....",
               "12....",
               "11...."});
  std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
  QuickRemove(tempGrid, 0, 12, 1);
  EXPECT_EQ(tempGrid[0][12], kEmpty);
  EXPECT_EQ(tempGrid[0][11], kEmpty);
  EXPECT_EQ(tempGrid[1][12], kEmpty);
  EXPECT_EQ(tempGrid[0][10], kEmpty);  // gray touching the group
  EXPECT_EQ(tempGrid[0][9], kGray);    // the walk stops at the first gray
  EXPECT_EQ(tempGrid[1][11], 2);
  EXPECT_EQ(tempGrid[1][10], kGray);
}

TEST_F(ComputerOpponent, BoardScoreValuesOpenSpaceAndTouchingColours) {
  ClearBoards();
  std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
  const int empty = ScoreTemporaryGrid();
  // The open space of every cell: columns 0 and 5 weigh 1505 each, column 1 1720,
  // columns 2 and 3 11209 each and column 4 11119.
  EXPECT_EQ(empty, 1505 + 1720 + 11209 + 11209 + 11119 + 1505);
  // A gray costs its cell's weight twice over; each cell by hand.
  struct Cell {
    int x, y, weight;
  } cells[] = {{0, 0, 400}, {1, 0, 600}, {2, 0, 9999}, {3, 1, 800}, {4, 0, 9999}, {4, 1, 500},
               {4, 2, 300}, {5, 2, 350}, {0, 7, 5}, {1, 6, 20}, {5, 7, 5}, {3, 12, 0}};
  for (const Cell& c : cells) {
    std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
    tempGrid[c.x][c.y] = kGray;
    EXPECT_EQ(ScoreTemporaryGrid(), empty - 2 * c.weight) << c.x << ", " << c.y;
  }

  // A gray costs its cell's weight twice over (the open space it took and its penalty).
  tempGrid[2][0] = kGray;
  EXPECT_EQ(ScoreTemporaryGrid(), empty - 2 * 9999);

  // Two open candies side by side: each earns its 40 in full; the cells' open space is lost.
  std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
  tempGrid[0][12] = 3;
  tempGrid[1][12] = 3;
  EXPECT_EQ(ScoreTemporaryGrid(), empty + 40 + 40);

  // A column walled in by grays (rows 8..12 weigh nothing): the bottom candy has
  // no open side and a candy four rows up, so it keeps a quarter of its 50.
  std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
  for (int y = 8; y <= 12; y++) tempGrid[0][y] = tempGrid[2][y] = kGray;
  tempGrid[1][12] = 4;
  tempGrid[1][11] = 4;
  for (int y = 8; y <= 10; y++) tempGrid[1][y] = 5;
  // rows 12, 11 (the 4s), then 10, 9, 8 (the 5s, with their two-away bonuses)
  EXPECT_EQ(ScoreTemporaryGrid() - empty, 50 / 4 + 50 + 60 + 100 + 60);
}

// A candy's worth from its neighbours of the same colour, in full when it is open
// (an empty cell beside it, or four rows above it from row 4 down) and a quarter
// when buried. Each case walls in candy A with grays and sets candy B by it.
TEST_F(ComputerOpponent, BoardScoreCountsEachNeighbourAndTheOpenRule) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> grays;
    std::pair<int, int> a, b;
    int worth;  // the two candies' bonuses less the open space they take
  } cases[] = {
      // A buried gets a quarter of 20 from B at its upper right; B, open, 10 from A at its lower left.
      {"upper right and lower left", {{0, 12}, {2, 12}, {1, 8}}, {1, 12}, {2, 11}, 20 / 4 + 10},
      {"upper left and lower right", {{3, 12}, {5, 12}, {4, 8}}, {4, 12}, {3, 11}, 20 / 4 + 10},
      // A at row 4 between grays is open through the empty hidden row four above it.
      {"row 4 open above", {{0, 4}, {2, 4}, {0, 5}, {2, 5}}, {1, 4}, {1, 5}, 50 + 50 - 100 - 50},
      {"row 4 closed above", {{0, 4}, {2, 4}, {0, 5}, {2, 5}, {1, 0}}, {1, 4}, {1, 5}, 50 / 4 + 50 - 100 - 50},
      // Row 3 has no cell four rows above it.
      {"row 3 walled in", {{0, 3}, {2, 3}, {0, 4}, {2, 4}}, {1, 3}, {1, 4}, 50 / 4 + 50 - 150 - 100},
      {"two apart in a column", {{0, 12}, {2, 12}, {1, 8}}, {1, 12}, {1, 10}, 10 / 4 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBoards();
    std::memcpy(tempGrid, grid[1], sizeof(tempGrid));
    for (auto g : c.grays) tempGrid[g.first][g.second] = kGray;
    const int walls = ScoreTemporaryGrid();
    tempGrid[c.a.first][c.a.second] = 6;
    tempGrid[c.b.first][c.b.second] = 6;
    EXPECT_EQ(ScoreTemporaryGrid() - walls, c.worth);
  }
}

TEST_F(ComputerOpponent, SearchExaminesTheShuffledFirstIntellectPlacements) {
  // Random colours make every placement's score almost surely distinct;
  // the choice must be the best of the placements the shuffle enabled.
  for (int intellect : {3, 12, 24}) {
    SCOPED_TRACE(intellect);
    character[1].intellect = static_cast<short>(intellect);
    internalRandomSeed = 777;
    int foundBestOverall = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; round++) {
      std::vector<std::string> rows(kGridDown, "......");
      for (int x = 0; x < kGridAcross; x++) {
        const int h = RandomBefore(7);
        for (int k = 0; k < h; k++) rows[12 - k][x] = static_cast<char>('1' + RandomBefore(4));
      }
      ClearBoards();
      LayBoard(1, rows);
      PlacePair(1, 2, 2, kBlobAbove, 1 + RandomBefore(4), 1 + RandomBefore(4));

      const uint32_t seed = internalRandomSeed;
      bool enabled[24];
      for (int i = 0; i < 24; i++) enabled[i] = i < intellect;
      for (int i = 0; i < 24; i++) {
        const int column = RandomBefore(6);
        const int j = column * 4 + RandomBefore(4);
        std::swap(enabled[i], enabled[j]);
      }
      enabled[0 * 4 + kBlobLeft] = enabled[5 * 4 + kBlobRight] = false;
      int examined = 0, best = -9999999, bestOverall = -9999999;
      std::set<int> bestSet;
      for (int i = 0; i < 24; i++) {
        if (i == 0 * 4 + kBlobLeft || i == 5 * 4 + kBlobRight) continue;
        const int s = TestAIDestination(1, i / 4, i % 4);
        if (s > bestOverall) bestOverall = s;
        if (!enabled[i]) continue;
        examined++;
        if (s > best) bestSet.clear();
        if (s >= best) {
          best = s;
          bestSet.insert(i);
        }
      }
      EXPECT_LE(examined, intellect);
      if (intellect == 24) EXPECT_EQ(examined, 22);

      internalRandomSeed = seed;
      ChooseAIDestination(1);
      const int chosen = destinationX[1] * 4 + destinationR[1];
      EXPECT_TRUE(bestSet.count(chosen)) << "round " << round;
      if (TestAIDestination(1, destinationX[1], destinationR[1]) == bestOverall) foundBestOverall++;
    }
    if (intellect == 24) EXPECT_EQ(foundBestOverall, rounds);
    if (intellect == 3) EXPECT_LT(foundBestOverall, rounds / 2);
  }
}

TEST_F(ComputerOpponent, TiedBestPlacementsAreDrawnUniformly) {
  // A pair of one colour on an empty board: turning it above or below gives the
  // same board, so the best placements tie at least in pairs.
  ClearBoards();
  PlacePair(1, 2, 2, kBlobAbove, 2, 2);
  character[1].intellect = 24;
  int best = -9999999;
  std::set<int> tied;
  for (int i = 0; i < 24; i++) {
    if (i == 0 * 4 + kBlobLeft || i == 5 * 4 + kBlobRight) continue;
    const int s = TestAIDestination(1, i / 4, i % 4);
    if (s > best) tied.clear(), best = s;
    if (s == best) tied.insert(i);
  }
  ASSERT_GE(tied.size(), 2u);

  internalRandomSeed = 4242;
  std::map<int, int> picks;
  const int draws = 4000;
  for (int n = 0; n < draws; n++) {
    ChooseAIDestination(1);
    picks[destinationX[1] * 4 + destinationR[1]]++;
  }
  ASSERT_EQ(picks.size(), tied.size());
  double chiSquare = 0;
  const double expected = static_cast<double>(draws) / tied.size();
  for (const auto& entry : picks) {
    EXPECT_TRUE(tied.count(entry.first));
    chiSquare += (entry.second - expected) * (entry.second - expected) / expected;
  }
  // Far inside the tail of the chi-square law for that many degrees of freedom.
  const double freedom = static_cast<double>(tied.size() - 1);
  EXPECT_LT(chiSquare, freedom + 6 * std::sqrt(2 * freedom) + 1);
}

TEST_F(ComputerOpponent, OpeningShapeStacksTheFirstShortColumn) {
  startTime = GameTickCount();
  InitCharacter(1, 1);  // opening shape: every column to row 8
  // A column at its shape holds 1, 2, 3, 4 from the floor up; one short, 1, 2, 3.
  struct Case {
    std::vector<std::string> board;
    int x, r;
  } cases[] = {
      {{}, 0, kBlobBelow},                                          // far below the shape: a vertical pair
      {{"3.....", "2.....", "1....."}, 0, kBlobRight},              // one short; the right neighbour is low
      {{"4.....", "3.....", "2.....", "1....."}, 1, kBlobBelow},    // column 0 is done
      {{"4.....", "33....", "22....", "11...."}, 1, kBlobRight},    // the left neighbour stands at its shape
      {{"4.4...", "333...", "222...", "111..."}, 1, kBlobAbove},    // both neighbours at their shape
  };
  for (const Case& c : cases) {
    ClearBoards();
    LayBoard(1, c.board);
    ChooseAIDestination(1);
    EXPECT_EQ(destinationX[1], c.x);
    EXPECT_EQ(destinationR[1], c.r);
    EXPECT_TRUE(moveQuick[1]);
  }
}

TEST_F(ComputerOpponent, OpeningEndsAfterAMinuteOrOnceTheShapeStands) {
  InitCharacter(1, 1);
  // The opening lasts 3600 ticks to the tick.
  for (int age : {3599, 3600}) {
    startTime = GameTickCount() - age;
    ClearBoards();
    emotions[1] = kEmotionNeutral;
    ChooseAIDestination(1);
    EXPECT_EQ(destinationX[1], 0) << age;
    EXPECT_EQ(destinationR[1], kBlobBelow) << age;
    EXPECT_TRUE(moveQuick[1]) << age;
  }
  emotions[1] = kEmotionNeutral;
  startTime = GameTickCount() - 3601;
  ClearBoards();
  ChooseAIDestination(1);
  EXPECT_FALSE(moveQuick[1]);  // searching, and calm

  startTime = GameTickCount();
  LayBoard(1, {"234123",
               "341234",
               "412341",
               "123412"});
  emotions[1] = kEmotionSad;
  ChooseAIDestination(1);
  EXPECT_TRUE(moveQuick[1]);  // searching, and hurrying because it is behind
}

TEST_F(ComputerOpponent, BombGoesWhereTheTopColourIsMostCommon) {
  grenade[1] = 1;
  // Column 4 has the same top colour as column 1: the first one keeps it.
  LayBoard(1, {"...2..",
               "...4..",
               ".4.4..",
               "22.44.",
               "42.42."});
  ChooseAIDestination(1);
  EXPECT_EQ(destinationX[1], 1);
  EXPECT_EQ(destinationR[1], kBlobAbove);

  ClearBoards();
  LayBoard(1, {"g.....",
               "3....."});
  ChooseAIDestination(1);
  EXPECT_EQ(destinationX[1], 2);  // no colour on top anywhere
  EXPECT_EQ(destinationR[1], kBlobAbove);
  grenade[1] = 0;
}

TEST_F(ComputerOpponent, MagicCandyTakesTheColourThatPaysBest) {
  // Beside a column of three 3s, the candy completes their group.
  ClearBoards();
  LayBoard(0, {"3.....",
               "3.....",
               "32...."});
  EXPECT_EQ(BestColor(0, 0, 9), 3);

  // On the two-link board with a 1 at the foot of column 0, a 1 above it sets off
  // the chain (1000 x 100) and beats the 2 that would only sit beside a 1.
  BuildChainBoard(2);
  std::memcpy(grid[0], grid[1], sizeof(grid[0]));
  grid[0][0][12] = 1;
  EXPECT_EQ(BestColor(0, 0, 11), 1);

  // Nothing to join: ties go to the first colour.
  ClearBoards();
  EXPECT_EQ(BestColor(0, 3, 12), 1);
}

TEST_F(ComputerOpponent, SteeringTakesOneActionPerStepAndDropsAtIntellectPercent) {
  character[1].intellect = 24;
  character[1].speedNormal = 5;
  PlacePair(1, 2, 2, kBlobAbove, 1, 2);
  destinationX[1] = 4;
  destinationR[1] = kBlobLeft;
  moveQuick[1] = false;
  timeAI[1] = GameTickCount();
  int steps = 0;
  for (int i = 0; i < 400 && (blobX[1] != 4 || blobR[1] != kBlobLeft); i++) {
    const int x = blobX[1], r = blobR[1];
    const int before = timeAI[1];
    AIControl(1);
    if (timeAI[1] != before) {
      steps++;
      EXPECT_EQ(timeAI[1], before + 5);
      EXPECT_LE((x != blobX[1]) + (r != blobR[1]), 1);
    } else {
      EXPECT_EQ(x, blobX[1]);
      EXPECT_EQ(r, blobR[1]);
    }
    AdvanceTicks(1);
  }
  EXPECT_EQ(blobX[1], 4);
  EXPECT_EQ(blobR[1], kBlobLeft);
  EXPECT_GE(steps, 5);  // two moves and three quarter turns at least

  // On target: each step drops with a 24 percent chance.
  internalRandomSeed = 99;
  int drops = 0;
  const int trials = 5000;
  for (int i = 0; i < trials; i++) {
    dropping[1] = 0;
    timeAI[1] = GameTickCount();
    AIControl(1);
    drops += dropping[1];
  }
  EXPECT_NEAR(static_cast<double>(drops) / trials, 0.24, 0.03);
}

}  // namespace
