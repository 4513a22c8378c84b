// Landing and settling: writing the pair into the board, loose candies falling
// half a cell a tick with their squash, and the join masks.
#include <gtest/gtest.h>

#include <vector>

#include "board/settle.h"
#include "board/state.h"
#include "boardscene.h"
#include "control/control.h"
#include "flow/hiscore.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

class SettleTest : public BoardScene {
 protected:
  // The main loop runs many frames per tick; two are enough to show that the
  // settling steps by the clock and not by the frame.
  void SettleFrames() {
    DropBlobs(0);
    DropBlobs(0);
  }
};

TEST_F(SettleTest, OverhangingHalfFallsACellPerTwoTicksAndSquashes) {
  LayBoard(0, {"1.....", "1.....", "1.....", "1.....", "1....."});  // rows 8..12
  PlacePair(0, 0, 7, kBlobRight, 2, 1);
  role[0] = kPlaceBlobs;
  potentialCombo[0].blobX = potentialCombo[0].blobR = 9;
  const int placed = Now();
  PlaceBlobs(0);
  ASSERT_EQ(role[0], kDropBlobs);
  EXPECT_EQ(potentialCombo[0].blobX, 0);
  EXPECT_EQ(potentialCombo[0].blobR, kBlobRight);
  EXPECT_EQ(grid[0][0][7], 2);
  EXPECT_EQ(grid[0][1][7], 1);

  int rowOfB = 7;
  int landedAt = -1, settledAt = -1;
  std::vector<int> squash;
  SettleFrames();  // the odd half step of the placing tick
  EXPECT_EQ(grid[0][1][7], 1) << "the half step only draws";
  for (int t = 1; t <= 40 && role[0] == kDropBlobs; t++) {
    AdvanceTicks(1);
    SettleFrames();
    int row = -1;
    for (int y = 0; y < kGridDown; y++)
      if (grid[0][1][y] != kEmpty) row = y;
    ASSERT_NE(row, -1);
    if (row != rowOfB) {
      EXPECT_EQ(row, rowOfB + 1) << "one row at a time";
      EXPECT_EQ(t % 2, 1) << "rows change on the even half step";
      rowOfB = row;
      if (row == 12) landedAt = t;
    }
    if (rowOfB == 12 && role[0] == kDropBlobs && t % 2 == 1) squash.push_back(suction[0][1][12]);
    if (role[0] == kZapBlobs) settledAt = t;
  }
  EXPECT_EQ(landedAt, 9);
  EXPECT_EQ(settledAt, 27);
  EXPECT_EQ(squash, (std::vector<int>{28, 29, 30, 31, 32, 33, 34, 35, 36}));
  EXPECT_EQ(Now() - placed, 27);

  // The column that held still never moved.
  for (int y = 8; y < kGridDown; y++) EXPECT_EQ(grid[0][0][y], 1);
  EXPECT_EQ(grid[0][0][7], 2);
  // Joined: B to its left neighbour, the stack upward and downward.
  EXPECT_EQ(suction[0][1][12], kJoinLeft);
  EXPECT_EQ(suction[0][0][12], kJoinUp | kJoinRight);
  EXPECT_EQ(suction[0][0][8], kJoinDown);
  EXPECT_EQ(suction[0][0][7], kNoSuction);
}

// A scorched candy that falls takes its burn mark with it, whatever it is.
TEST_F(SettleTest, ABurnMarkFallsWithItsCandy) {
  struct Case {
    int code, mark;
  } cases[] = {{3, 0x70}, {5, 0x10}, {kGray, 0x40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    LayBoard(0, {"....2.", "....1."});  // rows 11 and 12: the candy falls two rows to row 10
    grid[0][4][8] = static_cast<signed char>(c.code);
    charred[0][4][8] = static_cast<signed char>(c.mark);
    role[0] = kDropBlobs;
    for (int t = 0; t < 40 && role[0] == kDropBlobs; t++) {
      SettleFrames();
      AdvanceTicks(1);
    }
    ASSERT_EQ(grid[0][4][10], c.code);
    EXPECT_EQ(charred[0][4][10], c.mark);
    for (int y = 0; y < 10; y++) EXPECT_EQ(charred[0][4][y], 0) << "row " << y;
  }
}

TEST_F(SettleTest, BoardWithNothingToFallSettlesOnItsSecondTick) {
  PlacePair(0, 2, 12, kBlobRight, 3, 4);
  PlaceBlobs(0);
  SettleFrames();
  EXPECT_EQ(role[0], kDropBlobs);
  AdvanceTicks(1);
  SettleFrames();
  EXPECT_EQ(role[0], kZapBlobs);
  EXPECT_EQ(grid[0][2][12], 3);
  EXPECT_EQ(grid[0][3][12], 4);
}

TEST_F(SettleTest, PairStoppedAtTheEntryKeepsOnlyItsLowerHalf) {
  // The cell just before column 2 in memory must not receive the upper half.
  LayBoard(0, {".6....", "......", "......", "......", "......", "......", "......",
               "......", "......", "......", "......", "......", ".5...."});
  PlacePair(0, 2, 0, kBlobAbove, 3, 4);
  PlaceBlobs(0);
  EXPECT_EQ(grid[0][2][0], 3);
  EXPECT_EQ(grid[0][1][12], 5);
  EXPECT_EQ(grid[0][1][0], 6);
  int filled = 0;
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++)
      if (grid[0][x][y] != kEmpty) filled++;
  EXPECT_EQ(filled, 3);
  EXPECT_EQ(role[0], kDropBlobs);
  EXPECT_EQ(halfway[0], 0);
}

TEST_F(SettleTest, PlacingClearsEveryHint) {
  LayBoard(0, {"....2.", "....2.", "....2."});
  glow[0][4][12] = glow[0][4][11] = glow[0][0][3] = 1;
  PlacePair(0, 1, 12, kBlobAbove, 3, 4);
  PlaceBlobs(0);
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++) EXPECT_EQ(glow[0][x][y], 0);
}

TEST_F(SettleTest, GraysAndCandiesFallTogetherButGraysNeverSquash) {
  // A gray sits on a candy that hangs over a gap after the pair is placed.
  PlacePair(0, 4, 10, kBlobAbove, 2, kGray);
  PlaceBlobs(0);
  for (int t = 0; t < 40 && role[0] == kDropBlobs; t++) {
    AdvanceTicks(1);
    SettleFrames();
    if (grid[0][4][11] == kGray) {
      EXPECT_EQ(suction[0][4][11], 0) << "a gray never squashes";
    }
  }
  EXPECT_EQ(role[0], kZapBlobs);
  EXPECT_EQ(grid[0][4][12], 2);
  EXPECT_EQ(grid[0][4][11], kGray);
  EXPECT_EQ(grid[0][4][10], kEmpty);
  EXPECT_EQ(suction[0][4][11], kNoSuction);
}

TEST_F(SettleTest, JoinMasksSkipTheHiddenRowGraysAndIdleBlinks) {
  // Column 2: one colour from the hidden row down to row 2, another in rows 3..12.
  // Blinking candies in columns 0 and 5: one alone, one beside its colour. Grays
  // next to each other in column 3 never join.
  LayBoard(0, {"..3...", "..3...", "..3...", "..4...", "..4...", "..4...", "..4...",
               "..4...", "..4...", "..4...", "..4...", "6.4g..", "6.4g.5"});
  suction[0][2][0] = 9;  // the hidden row is left as it is
  suction[0][0][12] = 24;
  suction[0][5][12] = 23;
  suction[0][3][12] = 7;

  ResolveSuction(0);

  struct Expect {
    int x, y, mask;
  } expected[] = {
      {2, 0, 9},
      {2, 1, kJoinDown},
      {2, 2, kJoinUp},
      {2, 3, kJoinDown},
      {2, 7, kJoinUp | kJoinDown},
      {2, 12, kJoinUp},
      {0, 12, kJoinUp},
      {0, 11, kJoinDown},
      {5, 12, 23},
      {3, 12, kNoSuction},
      {3, 11, kNoSuction},
  };
  for (const Expect& e : expected)
    EXPECT_EQ(suction[0][e.x][e.y], e.mask) << "cell " << e.x << "," << e.y;
}

TEST_F(SettleTest, MagicCandyTakesTheBestColourForItsRestingCell) {
  LayBoard(0, {".4....", ".4....", ".4...."});
  PlacePair(0, 1, 4, kBlobRight, 7, 2);
  magic[0] = 1;

  // What the computer's judgement says for A's resting cell, with B at rest.
  grid[0][2][12] = 2;
  const int best = BestColor(0, 1, 9);
  grid[0][2][12] = kEmpty;

  PlaceBlobs(0);
  EXPECT_EQ(colorA[0], best);
  EXPECT_EQ(grid[0][1][4], best);
  EXPECT_EQ(grid[0][2][4], 2);
  EXPECT_EQ(grid[0][2][12], kEmpty) << "B's trial cell is emptied again";
  EXPECT_EQ(best, 4) << "completing the group of four wins";
}

}  // namespace
