// The player cycle: falling by the clock, the landed states, the lock, fetching
// pairs (the round's end, the one-board level-up, identical pairs on both
// boards) and a board cycling pair after pair.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/moving.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "boardscene.h"
#include "control/control.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

class CycleTest : public BoardScene {
 protected:
  void SetUp() override {
    BoardScene::SetUp();
    control[1] = kNobodyControl;
    role[1] = kIdle;
  }
  // Two frames per tick, as a loop that never sleeps would run them.
  static void Frames() {
    HandlePlayers();
    HandlePlayers();
  }
  // Half-cell position of board p's pair.
  static int Depth(int p) { return blobY[p] * 2 + halfway[p]; }
  // The same round start for both boards: the first pair as the next pair.
  static void StartPieces(int colours) {
    InitRandom(colours);
    for (int p = 0; p < 2; p++) {
      nextA[p] = static_cast<signed char>(GetPiece(p));
      nextB[p] = static_cast<signed char>(GetPiece(p));
      nextM[p] = nextG[p] = 0;
    }
  }
};

TEST_F(CycleTest, PairFallsHalfACellEverySpeedTicksOrEveryTickDropping) {
  control[0] = kNobodyControl;  // nobody steers: only the clock moves the pair
  PlacePair(0, 2, 0, kBlobAbove, 1, 2);
  speed[0] = 10;
  const int start = Now();
  std::vector<int> steps;
  int depth = Depth(0);
  for (int t = 0; t < 35; t++) {
    Falling(0);
    Falling(0);
    if (Depth(0) != depth) {
      EXPECT_EQ(Depth(0), depth + 1);
      depth = Depth(0);
      steps.push_back(Now() - start);
    }
    AdvanceTicks(1);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 10, 20, 30}));

  // Dropping: the next step at once, then one every tick.
  DoDrop(0);
  steps.clear();
  const int dropAt = Now();
  for (int t = 0; t < 4; t++) {
    Falling(0);
    Falling(0);
    steps.push_back(Depth(0));
    AdvanceTicks(1);
  }
  EXPECT_EQ(steps, (std::vector<int>{depth + 1, depth + 2, depth + 3, depth + 4}));
  EXPECT_EQ(blobTime[0], dropAt + 4);

  // A late frame catches up one step per frame, not all at once.
  StopDrop(0);
  blobTime[0] = Now();
  depth = Depth(0);
  AdvanceTicks(25);
  Falling(0);
  EXPECT_EQ(Depth(0), depth + 1);
  Falling(0);
  EXPECT_EQ(Depth(0), depth + 2);
  Falling(0);
  EXPECT_EQ(Depth(0), depth + 3);
  Falling(0);
  EXPECT_EQ(Depth(0), depth + 3) << "the time stamp has passed the clock";
}

TEST_F(CycleTest, LandingWaitsTwentyEightTicksOrSixteenWhenDropping) {
  // The shadow's depth by two-tick step after landing.
  const std::vector<int> kJiggle = {6, 6, 5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
  const std::vector<int> kFastJiggle = {6, 5, 5, 4, 3, 2, 1, 0};
  struct Case {
    int dropping, landedRole, ticks;
    const std::vector<int>& depths;
  } cases[] = {{0, kJiggleBlobs, 28, kJiggle}, {1, kFastJiggleBlobs, 16, kFastJiggle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    SetUp();
    control[0] = kNobodyControl;
    LayBoard(0, {"..2...", "..1..."});
    PlacePair(0, 2, 10, kBlobAbove, 3, 4);
    dropping[0] = static_cast<signed char>(c.dropping);
    const int sounds = EffectsStartedBy([] { Falling(0); });
    ASSERT_EQ(role[0], c.landedRole);
    if (sounds >= 0) EXPECT_EQ(sounds, 1) << "the place sound";
    EXPECT_EQ(blobTime[0], Now());
    const int landed = Now();
    int placedAt = -1;
    int lastDepth = shadowDepth[0];
    for (int t = 0; t < 40 && placedAt < 0; t++) {
      AdvanceTicks(1);
      HandlePlayers();
      if (role[0] == c.landedRole) {
        EXPECT_EQ(shadowDepth[0], c.depths[(Now() - landed) / 2]) << "tick " << Now() - landed;
        lastDepth = shadowDepth[0];
      } else {
        EXPECT_EQ(role[0], kPlaceBlobs);
        placedAt = Now() - landed;
      }
    }
    EXPECT_EQ(placedAt, c.ticks);
    EXPECT_EQ(lastDepth, 0);
  }
}

TEST_F(CycleTest, SlidOverAGapTheLandedPairFallsAgainAtOnce) {
  for (int landedRole : {kJiggleBlobs, kFastJiggleBlobs}) {
    SCOPED_TRACE(landedRole);
    SetUp();
    control[0] = kNobodyControl;
    LayBoard(0, {"..2...", "..1...", "..2...", "..1..."});  // rows 9..12; column 3 is empty
    PlacePair(0, 2, 8, kBlobAbove, 3, 4);
    dropping[0] = landedRole == kFastJiggleBlobs;
    Frames();
    ASSERT_EQ(role[0], landedRole);
    AdvanceTicks(5);
    Frames();
    ASSERT_TRUE(CanGoRight(0));
    GoRight(0);
    HandlePlayers();
    EXPECT_EQ(role[0], kFalling);
    const int depth = Depth(0);
    HandlePlayers();  // same tick: the landing time is long past
    EXPECT_EQ(Depth(0), depth + 1);
  }
}

TEST_F(CycleTest, FourthLiftLocksForSixteenTicksThenPlaces) {
  control[0] = kNobodyControl;
  PlacePair(0, 2, 12, kBlobRight, 3, 4);
  Frames();
  ASSERT_EQ(role[0], kJiggleBlobs);
  // Turning against the floor again and again: each lift lets the pair fall
  // back, until the fourth one.
  int turns = 0;
  for (int i = 0; i < 200 && role[0] != kLockdownBlobs; i++) {
    if (role[0] == kFalling || role[0] == kJiggleBlobs) {
      DoRotate(0);
      turns++;
    }
    HandlePlayers();
    if (role[0] != kLockdownBlobs) AdvanceTicks(1);
  }
  EXPECT_EQ(blobSpin[0], 4);
  EXPECT_GE(turns, 4);
  ASSERT_EQ(role[0], kLockdownBlobs);
  const int locked = blobTime[0];
  const int kLockdown[8] = {6, 5, 5, 4, 3, 1, 0, 0};  // by two-tick step; rests for the last two
  int placedAt = -1;
  for (int t = 0; t < 30 && placedAt < 0; t++) {
    AdvanceTicks(1);
    HandlePlayers();
    if (role[0] == kLockdownBlobs) EXPECT_EQ(shadowDepth[0], kLockdown[(Now() - locked) / 2]) << Now() - locked;
    if (role[0] != kLockdownBlobs) placedAt = Now() - locked;
  }
  EXPECT_EQ(placedAt, 16);
  EXPECT_EQ(role[0], kPlaceBlobs);
  EXPECT_EQ(shadowDepth[0], 0);
}

TEST_F(CycleTest, FetchWithTheEntryCellFilledEndsTheRound) {
  StartPieces(5);
  character[0].dropSpeed = 15;
  LayBoard(0, {"..2...", "..1...", "..2...", "..1...", "..2...", "..1...",
               "..2...", "..1...", "..2...", "..1...", "..2...", "..1..."});  // up to row 1
  role[0] = kRetrieveBlobs;
  RetrieveBlobs(0);
  EXPECT_EQ(role[0], kLosing);

  // While the other board is losing, this board still takes its pair.
  SetUp();
  StartPieces(5);
  character[0].dropSpeed = 15;
  LayBoard(0, {"..2...", "..1...", "..2...", "..1...", "..2...", "..1...",
               "..2...", "..1...", "..2...", "..1...", "..2...", "..1..."});
  role[1] = kLosing;
  const int a = nextA[0], b = nextB[0];
  RetrieveBlobs(0);
  EXPECT_EQ(role[0], kFalling);
  EXPECT_EQ(colorA[0], a);
  EXPECT_EQ(colorB[0], b);
  EXPECT_EQ(speed[0], 15);
  EXPECT_EQ(blobX[0], 2);
  EXPECT_EQ(blobY[0], 0);
  EXPECT_EQ(blobR[0], kBlobAbove);
  EXPECT_EQ(chain[0], 1);

  // The keyboard player's chain record starts from the board the pair meets.
  const Combo& combo = potentialCombo[0];
  EXPECT_EQ(std::memcmp(combo.board, grid[0], sizeof combo.board), 0);
  EXPECT_EQ(combo.colorA, a);
  EXPECT_EQ(combo.colorB, b);
  EXPECT_EQ(combo.level, level);
  EXPECT_EQ(combo.player, 0);
  EXPECT_EQ(combo.value, 0);
  EXPECT_EQ(combo.name[0], '\0');

  // The computer's pairs never start one.
  potentialCombo[1].value = 4321;
  control[1] = kAIControl;
  role[1] = kRetrieveBlobs;
  character[1].dropSpeed = 15;
  RetrieveBlobs(1);
  EXPECT_EQ(potentialCombo[1].value, 4321);
}

TEST_F(CycleTest, BoardsFetchingAtDifferentPacesFallTheSamePairs) {
  StartPieces(5);
  control[0] = kPlayerControl;
  control[1] = kAIControl;  // the computer's search stirs the shared generator
  InitCharacter(1, 3);
  character[0] = character[1];
  struct Falling {
    int a, b, m, g;
    bool operator==(const Falling& o) const { return a == o.a && b == o.b && m == o.m && g == o.g; }
  };
  std::vector<Falling> seen[2];
  auto fetch = [&](int p) {
    RetrieveBlobs(p);
    seen[p].push_back({colorA[p], colorB[p], magic[p], grenade[p]});
  };
  for (int round = 0; round < 60; round++) {
    fetch(0);
    fetch(0);
    if (round % 3 == 0) fetch(1);
    fetch(1);
  }
  while (seen[1].size() < seen[0].size()) fetch(1);
  ASSERT_EQ(seen[0].size(), 120u);
  for (size_t n = 0; n < seen[0].size(); n++) {
    EXPECT_TRUE(seen[0][n] == seen[1][n]) << "pair " << n + 1;
    const bool bomb = n + 1 == 41 || n + 1 == 101;
    EXPECT_EQ(seen[0][n].g, bomb ? 1 : 0) << "pair " << n + 1;
    if (bomb) {
      EXPECT_EQ(seen[0][n].a, kGrenadeBottom);
      EXPECT_EQ(seen[0][n].b, kGrenadeTop);
    }
  }
}

TEST_F(CycleTest, OneBoardGameRisesOneLevelPerFetchWithTheClockStill) {
  StartPieces(3);
  control[1] = kNobodyControl;
  level = 1;
  InitCharacter(0, 1);
  InitCharacter(1, 1);
  score[0] = 50000;  // past several marks at once
  const int colours = numPieces;
  RetrieveBlobs(0);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(numPieces, colours + 1);
  EXPECT_EQ(freezeLevel, 0) << "the clock runs again";
  EXPECT_EQ(character[0].zapStyle, 0);
  EXPECT_EQ(character[0].dropSpeed, character[1].dropSpeed);
  EXPECT_EQ(character[0].picture, character[1].picture);
  EXPECT_EQ(role[0], kFalling);

  RetrieveBlobs(0);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(numPieces, colours + 1) << "level 3 brings no colour";

  score[0] = 2500;  // the mark must be passed, not reached
  level = 1;
  RetrieveBlobs(0);
  EXPECT_EQ(level, 1);
}

TEST_F(CycleTest, BoardCyclesPairAfterPair) {
  StartPieces(5);
  character[0].dropSpeed = 6;
  role[0] = kWaitForRetrieve;
  control[0] = kNobodyControl;
  // Chosen pairs that make no group: columns of 1, 2, 3, 4, 1, 2 from the floor.
  const int pairs[3][2] = {{1, 2}, {3, 4}, {1, 2}};
  int fetched = 0;
  for (int frame = 0; frame < 6000 && !(fetched == 4 && role[0] == kFalling); frame++) {
    if (role[0] == kWaitForRetrieve) {
      if (fetched < 3) {
        nextA[0] = static_cast<signed char>(pairs[fetched][0]);
        nextB[0] = static_cast<signed char>(pairs[fetched][1]);
        nextM[0] = nextG[0] = 0;
      }
      fetched++;
    }
    HandlePlayers();
    if (role[0] == kFalling) dropping[0] = 1;
    if (frame % 2) AdvanceTicks(1);
  }
  ASSERT_EQ(fetched, 4);
  EXPECT_EQ(role[0], kFalling);
  const int column[6] = {1, 2, 3, 4, 1, 2};
  for (int i = 0; i < 6; i++) EXPECT_EQ(grid[0][2][12 - i], column[i]) << "row " << 12 - i;
  EXPECT_EQ(grid[0][2][6], kEmpty);
  // Nothing joins; an idle blink is all a lone candy shows.
  for (int y = 7; y < kGridDown; y++)
    EXPECT_TRUE(suction[0][2][y] == kNoSuction || suction[0][2][y] == 23 || suction[0][2][y] == 24);
}

// The following pair is drawn from the board's own stream in a fixed order: the bomb
// count first, then A, then B, then the magic chance.
TEST_F(CycleTest, TheFollowingPairDrawsAThenBThenTheMagicChance) {
  const int32_t seeds[] = {1, 12345, 987654321, -5};
  for (int32_t seed : seeds) {
    SCOPED_TRACE(seed);
    SetUp();
    StartPieces(7);
    character[0].dropSpeed = 15;
    randomSeed[0] = seed;
    // What the stream gives, draw by draw, from the same state.
    const int32_t grenadeCount = pieceCount[0], grenadeDue = grenadeTimer[0];
    const bool bomb = GetGrenade(0);
    const int first = GetPiece(0), second = GetPiece(0);
    const bool magicDraw = GetMagic(0);
    ASSERT_FALSE(bomb);
    randomSeed[0] = seed;
    pieceCount[0] = grenadeCount;
    grenadeTimer[0] = grenadeDue;
    role[0] = kRetrieveBlobs;
    RetrieveBlobs(0);
    EXPECT_EQ(nextA[0], first);
    EXPECT_EQ(nextB[0], second);
    EXPECT_EQ(nextM[0] != 0, magicDraw);
  }
}

// The steps of one frame: the landing frame gives the controller no turn, and a
// board waiting to fetch fetches in the same frame.
TEST_F(CycleTest, LandingFrameLeavesTheControllerOutAndWaitingFetchesAtOnce) {
  // A computer aiming elsewhere would move a pair it is given a turn with.
  control[0] = kAIControl;
  InitCharacter(0, 12);
  LayBoard(0, {"..2...", "..1..."});
  PlacePair(0, 2, 10, kBlobAbove, 3, 4);
  blobTime[0] = Now();
  destinationX[0] = 0;
  destinationR[0] = kBlobAbove;
  timeAI[0] = Now();
  moveQuick[0] = true;
  ASSERT_FALSE(CanFall(0));
  Falling(0);
  EXPECT_EQ(role[0], kJiggleBlobs);
  EXPECT_EQ(blobX[0], 2) << "the controller moved the pair in the frame it landed";

  // Waiting to fetch: the pair is fetched and starts falling in this very frame.
  SetUp();
  StartPieces(5);
  character[0].dropSpeed = 15;
  control[0] = kPlayerControl;
  role[0] = kWaitForRetrieve;
  HandlePlayers();
  EXPECT_EQ(role[0], kFalling);
  EXPECT_EQ(blobTime[0], Now());
}

}  // namespace
