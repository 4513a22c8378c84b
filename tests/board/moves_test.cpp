// The falling pair's moves: collision tests, turning with its wall and floor
// kicks, the lock at the fourth lift, and the tweened offsets the sprite is
// drawn at.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/moving.h"
#include "board/state.h"
#include "board/tweak.h"
#include "boardscene.h"
#include "flow/players.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

// The tests call the moves directly instead of running the player loop, so the clock stands still
// except where a test advances it, and each result belongs to one known move.
class MovesTest : public BoardScene {};

// `n` rows alike, as a board of LayBoard.
std::vector<std::string> Rows(int n, const char* row) { return std::vector<std::string>(n, row); }

// Where B is drawn relative to the pivot's (lagged) place, and the pivot's lag.
std::pair<int, int> SecondBlobOffset(int p) {
  // The rectangle starts at the origin, so after the tweak its left and top are the offset itself.
  MRect r = {0, 0, 24, 24};
  TweakSecondBlob(p, &r);
  return {r.left, r.top};
}

// A negative lag means the pivot is drawn left of or above the cell it already occupies on the
// grid.
std::pair<int, int> PivotLag(int p) {
  MRect r = {0, 0, 24, 24};
  TweakFirstBlob(p, &r);
  return {r.left, r.top};
}

// Rows count down to 12 at the floor, so seven stacked rows fill 6 to 12. A pair at row 5 passes
// beside them, but the same pair halfway down also reaches into row 6 and is blocked.
TEST_F(MovesTest, SidewaysAndFallTestsUseTheCellsThePairCovers) {
  struct Case {
    const char* what;
    int x, y, r, half;
    std::vector<std::string> board;  // one column stacked from the floor
    bool left, right, fall;
  } cases[] = {
      {"halfway pair tests the lower row", 2, 5, kBlobAbove, 1, Rows(7, "...1.."), true, false, true},
      {"halfway pair tests the lower row on its left too", 2, 5, kBlobAbove, 1, Rows(7, ".1...."), false, true, true},
      {"whole-cell pair clears the same stack", 2, 5, kBlobAbove, 0, Rows(7, "...1.."), true, true, true},
      {"B below blocks where the pivot would fit", 2, 4, kBlobBelow, 0, Rows(8, ".1...."), false, true, true},
      {"left wall", 0, 5, kBlobAbove, 0, {}, false, true, true},
      {"B right at the right wall", 4, 5, kBlobRight, 0, {}, true, false, true},
      {"B left at the left wall", 1, 5, kBlobLeft, 0, {}, false, true, true},
      {"rows above the board never block", 2, 0, kBlobAbove, 0, Rows(12, ".1...."), true, true, true},
      {"resting on the floor", 2, 12, kBlobRight, 0, {}, true, true, false},
      {"halfway over the floor row", 2, 11, kBlobAbove, 1, {}, true, true, true},
      {"resting on a stack", 2, 6, kBlobAbove, 0, Rows(6, "..1..."), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    LayBoard(0, c.board);
    PlacePair(0, c.x, c.y, c.r, 2, 3, c.half);
    EXPECT_EQ(CanGoLeft(0), c.left);
    EXPECT_EQ(CanGoRight(0), c.right);
    EXPECT_EQ(CanFall(0), c.fall);
  }

  // The hidden row blocks like any other once it is filled.
  SetUp();
  // Thirteen rows reach row 0, where the pivot is. The twelve-row case above stops at row 1 and
  // leaves the way free.
  LayBoard(0, Rows(13, ".1...."));
  PlacePair(0, 2, 0, kBlobAbove, 2, 3);
  EXPECT_FALSE(CanGoLeft(0));
}

TEST_F(MovesTest, FallStepsHalfACellAtATime) {
  PlacePair(0, 3, 4, kBlobAbove, 2, 3);
  DoFall(0);
  EXPECT_EQ(blobY[0], 4);
  EXPECT_EQ(halfway[0], 1);
  DoFall(0);
  EXPECT_EQ(blobY[0], 5);
  EXPECT_EQ(halfway[0], 0);
}

// Turns go above, right, below, left. One quarter leaves 5 turn steps; when neither the wanted
// side nor a push away from it fits, the pair skips a quarter and leaves 10. At the right wall
// with column 4 filled, B goes below instead; row 6 is filled there, so the pivot lifts from row 5
// to 4 and the spin count becomes 1. Sideways pushes leave the spin count at 0.
TEST_F(MovesTest, TurnsKickOffWallsFloorAndStacks) {
  struct Case {
    const char* what;
    int x, y, r, half;
    std::vector<std::string> board;
    int endX, endY, endR, endHalf, spin, turnSteps;
  } cases[] = {
      {"B above turns right at the left wall", 0, 5, kBlobAbove, 0, {}, 0, 5, kBlobRight, 0, 0, 5},
      {"B left at the left wall pushes right", 0, 5, kBlobBelow, 0, {}, 1, 5, kBlobLeft, 0, 0, 5},
      {"B right at the right wall pushes left", 5, 5, kBlobAbove, 0, {}, 4, 5, kBlobRight, 0, 0, 5},
      {"right wall, left blocked: skips to below and lifts",
       5, 5, kBlobAbove, 0,
       {"....2.", "....2.", "....21", "....21", "....21", "....21", "....21", "....21", "....21"},
       5, 4, kBlobBelow, 0, 1, 10},
      {"B left blocked both sides: skips to above",
       2, 5, kBlobBelow, 0,
       {".1.4..", ".1.4..", ".154..", ".154..", ".154..", ".154..", ".154..", ".154.."},
       2, 5, kBlobAbove, 0, 0, 10},
      {"B below into the floor lifts a whole cell step", 2, 12, kBlobRight, 0, {}, 2, 11, kBlobBelow, 0, 1, 5},
      {"B below while halfway lifts out of the half", 2, 11, kBlobRight, 1, {}, 2, 11, kBlobBelow, 0, 1, 5},
      {"B below onto a stack lifts", 3, 8, kBlobRight, 0,
       Rows(4, "...66."), 3, 7, kBlobBelow, 0, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    LayBoard(0, c.board);
    PlacePair(0, c.x, c.y, c.r, 2, 3, c.half);
    ASSERT_TRUE(CanRotate(0));
    DoRotate(0);
    EXPECT_EQ(blobX[0], c.endX);
    EXPECT_EQ(blobY[0], c.endY);
    EXPECT_EQ(blobR[0], c.endR);
    EXPECT_EQ(halfway[0], c.endHalf);
    EXPECT_EQ(blobSpin[0], c.spin);
    EXPECT_EQ(rTweak[0], c.turnSteps);
    EXPECT_EQ(role[0], kFalling);
    // A move of no columns and no rows asks whether the cells the pair now covers are free; a
    // halfway pair would need the row below tested.
    EXPECT_TRUE(CanMoveDirection(0, 0, halfway[0] ? 1 : 0)) << "the turned pair must fit";
  }
}

// B turns downward into the floor once in every four turns, so starting from the right the lifts
// come on turns 1, 5, 9 and 13, well inside the limit of 20.
TEST_F(MovesTest, FourthLiftLocksThePair) {
  PlacePair(0, 2, 12, kBlobRight, 2, 3);
  role[0] = kJiggleBlobs;
  int lifts = 0;
  int sounds = 0;
  for (int turn = 0; turn < 20 && role[0] == kJiggleBlobs; turn++) {
    AdvanceTicks(1);
    const int spinBefore = blobSpin[0];
    sounds = EffectsStartedBy([] { DoRotate(0); });
    if (blobSpin[0] > spinBefore) lifts++;
    if (sounds >= 0 && role[0] == kJiggleBlobs) EXPECT_EQ(sounds, 1) << "a turn alone";
    // Leaving before the pair falls again keeps the state exactly as the locking turn set it, and
    // `sounds` holds that turn's count for the check after the loop.
    if (role[0] != kJiggleBlobs) break;
    while (CanFall(0)) DoFall(0);  // the lifted pair comes down again
  }
  EXPECT_EQ(lifts, 4);
  EXPECT_EQ(blobSpin[0], 4);
  EXPECT_EQ(role[0], kLockdownBlobs);
  EXPECT_EQ(blobTime[0], Now());
  EXPECT_EQ(animTime[0], Now());
  EXPECT_EQ(anim[0], 0);
  if (sounds >= 0) EXPECT_EQ(sounds, 2) << "the turn and the place sound";
}

TEST_F(MovesTest, RotationAndDropSwitches) {
  PlacePair(0, 2, 3, kBlobAbove, 2, 3);
  EXPECT_TRUE(CanRotate(0));
  role[0] = kChooseDifficulty;
  EXPECT_FALSE(CanRotate(0));
  role[0] = kFalling;
  grenade[0] = 1;
  EXPECT_FALSE(CanRotate(0));
  grenade[0] = 0;

  // A drop while falling brings the next fall step forward; once landed it
  // only remembers the key.
  const int landedAt = Now();
  // The landing wait is measured from `blobTime`, so a drop key must not restamp it. With the
  // clock 3, 6 and 9 ticks past `landedAt`, a restamp would show.
  for (int landed : {kJiggleBlobs, kFastJiggleBlobs, kLockdownBlobs}) {
    role[0] = static_cast<signed char>(landed);
    blobTime[0] = landedAt;
    AdvanceTicks(3);
    DoDrop(0);
    EXPECT_EQ(dropping[0], 1);
    EXPECT_EQ(blobTime[0], landedAt);
    StopDrop(0);
    EXPECT_EQ(dropping[0], 0);
  }
  role[0] = kFalling;
  // A stamp 40 ticks ahead would hold the pair still; the drop must pull it back to the current
  // tick.
  blobTime[0] = Now() + 40;
  DoDrop(0);
  EXPECT_EQ(blobTime[0], Now());
}

// B swings from (0, -24) to (24, 0) around the pivot, with negative values pointing up. Each
// position is read before the clock moves, so the first, (8, -23), shows that the swing is already
// under way in the tick of the turn. It arrives after five ticks, and the last sample checks that
// it stays there.
TEST_F(MovesTest, QuarterTurnSwingsBAlongTheCircle) {
  PlacePair(0, 2, 5, kBlobAbove, 2, 3);
  DoRotate(0);
  ASSERT_EQ(blobR[0], kBlobRight);
  std::vector<std::pair<int, int>> drawn;
  for (int i = 0; i < 7; i++) {
    drawn.push_back(SecondBlobOffset(0));
    AdvanceTicks(1);
    UpdateTweak(0, 0);
  }
  const std::vector<std::pair<int, int>> expected = {{8, -23}, {15, -18}, {21, -12}, {24, -4},
                                                     {24, -2}, {24, 0},   {24, 0}};
  EXPECT_EQ(drawn, expected);
}

TEST_F(MovesTest, SkippedQuarterSwingsThroughTheLeft) {
  // B below the pivot, turned twice over: it ends above, passing the left side.
  PlacePair(0, 2, 5, kBlobAbove, 2, 3);
  // The pair already stands in its final position with B above; the tweak alone draws it two
  // quarters behind, so B appears to start from below.
  StartTweak(0, 0, 2, 0);
  EXPECT_EQ(SecondBlobOffset(0), std::make_pair(-4, 24));
  bool passedLeft = false;
  // Half a circle takes ten ticks, twice a single quarter. A swing through the right would end at
  // the same place, so the sign of each offset is checked on the way.
  for (int i = 0; i < 10; i++) {
    AdvanceTicks(1);
    UpdateTweak(0, 0);
    if (SecondBlobOffset(0) == std::make_pair(-24, 0)) passedLeft = true;
    EXPECT_LE(SecondBlobOffset(0).first, 0) << "B stays on the left half";
  }
  EXPECT_TRUE(passedLeft);
  EXPECT_EQ(SecondBlobOffset(0), std::make_pair(0, -24));
}

// Both moves happen in the same tick, and the first sample still carries both lags, so starting
// the fall must not wipe out the slide. The fall's lag is gone after three ticks and the slide's
// after five.
TEST_F(MovesTest, SlideAndFallLagsShrinkIndependently) {
  PlacePair(0, 2, 5, kBlobAbove, 2, 3);
  GoRight(0);
  DoFall(0);
  EXPECT_EQ(blobX[0], 3);
  std::vector<std::pair<int, int>> lag;
  for (int i = 0; i < 6; i++) {
    lag.push_back(PivotLag(0));
    AdvanceTicks(1);
    UpdateTweak(0, 0);
  }
  const std::vector<std::pair<int, int>> expected = {{-12, -3}, {-6, -2}, {-3, -1},
                                                     {-2, 0},   {-1, 0},  {0, 0}};
  EXPECT_EQ(lag, expected);

  // A move to the left trails the other way.
  GoLeft(0);
  // The earlier lags have run out by now, so the vertical part is 0 and only the new slide shows.
  EXPECT_EQ(PivotLag(0), std::make_pair(12, 0));
}

}  // namespace
