// The keyboard controller: held-key repeat, single turns and drops, and which
// key sets steer which board.
#include <vector>

#include "board/state.h"
#include "control/keyselect.h"
#include "controlfixture.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"
#include "video/playerkeys.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoards();
    SDLU_ScriptReleaseAllKeys();
    for (int p = 0; p < 2; p++)
      for (int s = 0; s < kKeySlots; s++) playerKeys[p][s] = defaultPlayerKeys[p][s];
    CheckKeys();  // all counters back to 0
    players = 1;
    timeMove[0] = timeMove[1] = GameTickCount();
  }
  void TearDown() override { SDLU_ScriptReleaseAllKeys(); }

  // One frame: sample the keys, let the player steer, one tick passes.
  void Frame(int player) {
    CheckKeys();
    PlayerControl(player);
    AdvanceTicks(1);
  }
};

TEST_F(Keyboard, HeldLeftStepsAtOnceThenEveryTwelveTicks) {
  PlacePair(0, 5, 2, kBlobAbove, 1, 2);
  SDLU_ScriptKey(SDLK_a, true);
  std::vector<int> stepTicks;
  const int start = GameTickCount();
  int last = blobX[0];
  for (int i = 0; i < 80; i++) {
    const int tick = GameTickCount();
    Frame(0);
    if (blobX[0] != last) {
      stepTicks.push_back(tick - start);
      last = blobX[0];
    }
  }
  // Five steps take the pair from column 5 to the wall, then it stays.
  ASSERT_EQ(stepTicks.size(), 5u);
  for (size_t i = 0; i < stepTicks.size(); i++) EXPECT_EQ(stepTicks[i], static_cast<int>(12 * i));
  EXPECT_EQ(blobX[0], 0);
}

// The repeat's time stamp advances from its previous value: frames that come late
// make up the missed steps, one a frame, and the steps after them keep their beat.
TEST_F(Keyboard, LateFramesCatchUpTheHeldKeysRepeat) {
  struct Case {
    SDLKey key;
    int from, to;
  } cases[] = {{SDLK_a, 5, 2}, {SDLK_d, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    SetUp();
    PlacePair(0, c.from, 2, kBlobAbove, 1, 2);
    SDLU_ScriptKey(c.key, true);
    const int start = GameTickCount();
    Frame(0);  // the first step at once
    ASSERT_NE(blobX[0], c.from);
    // Two repeats (at 12 and 24 ticks) pass before the next frame.
    AdvanceTicks(30 - (GameTickCount() - start));
    for (int i = 0; i < 3; i++) {
      CheckKeys();
      PlayerControl(0);
    }
    EXPECT_EQ(blobX[0], c.to) << "three steps in all";
    EXPECT_EQ(timeMove[0], start + 36) << "the next step on the old beat";
    SDLU_ScriptReleaseAllKeys();
  }
}

TEST_F(Keyboard, LeftWinsWhenBothSidesAreHeld) {
  PlacePair(0, 2, 2, kBlobAbove, 1, 2);
  SDLU_ScriptKey(SDLK_a, true);
  SDLU_ScriptKey(SDLK_d, true);
  Frame(0);
  EXPECT_EQ(blobX[0], 1);  // the left step used the due time; right waits
  for (int i = 0; i < 11; i++) Frame(0);
  EXPECT_EQ(blobX[0], 1);
  Frame(0);  // 12 ticks on: left is due again and takes it
  EXPECT_EQ(blobX[0], 0);
}

TEST_F(Keyboard, RotateActsOnlyOnTheFirstFrameOfAPress) {
  PlacePair(0, 2, 2, kBlobAbove, 1, 2);
  SDLU_ScriptKey(SDLK_s, true);
  for (int i = 0; i < 30; i++) Frame(0);
  EXPECT_EQ(blobR[0], kBlobRight);  // one quarter turn from above
  SDLU_ScriptKey(SDLK_s, false);
  Frame(0);
  SDLU_ScriptKey(SDLK_s, true);
  Frame(0);
  EXPECT_EQ(blobR[0], kBlobBelow);
}

TEST_F(Keyboard, ArrowKeysSteerTheLeftBoardOnlyInTheOnePlayerGame) {
  struct Case {
    int players;
    int expectedX;
  } cases[] = {{1, 3}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    players = c.players;
    timeMove[0] = timeMove[1] = GameTickCount();
    PlacePair(0, 2, 2, kBlobAbove, 1, 2);
    PlacePair(1, 2, 2, kBlobAbove, 1, 2);
    SDLU_ScriptKey(SDLK_RIGHT, true);
    Frame(0);
    EXPECT_EQ(blobX[0], c.expectedX);
    Frame(1);
    EXPECT_EQ(blobX[1], 3);  // the right board always answers its arrows
    SDLU_ScriptReleaseAllKeys();
    CheckKeys();
  }
}

TEST_F(Keyboard, DropStartsOnlyOnAFreshPressAndLastsWhileAnySetHoldsIt) {
  PlacePair(0, 2, 2, kBlobAbove, 1, 2);
  // Held since the previous pair: no fast fall for this one.
  SDLU_ScriptKey(SDLK_x, true);
  CheckKeys();
  CheckKeys();
  PlayerControl(0);
  EXPECT_EQ(dropping[0], 0);

  // A fresh press on the arrow set starts it; the letter set held keeps it on
  // after the arrow is let go.
  SDLU_ScriptKey(SDLK_DOWN, true);
  Frame(0);
  EXPECT_EQ(dropping[0], 1);
  SDLU_ScriptKey(SDLK_DOWN, false);
  Frame(0);
  EXPECT_EQ(dropping[0], 1);
  SDLU_ScriptKey(SDLK_x, false);
  Frame(0);
  EXPECT_EQ(dropping[0], 0);
}

TEST_F(Keyboard, CountersFollowTheReboundKeysAndEscape) {
  playerKeys[0][kLeftKey] = SDLK_j;
  SDLU_ScriptKey(SDLK_j, true);
  SDLU_ScriptKey(SDLK_a, true);
  SDLU_ScriptKey(SDLK_ESCAPE, true);
  CheckKeys();
  CheckKeys();
  CheckKeys();
  EXPECT_EQ(hitKey[0][kLeftKey], 3);
  EXPECT_EQ(hitKey[0][kRightKey], 0);
  EXPECT_TRUE(pauseKey);
  SDLU_ScriptKey(SDLK_j, false);
  SDLU_ScriptKey(SDLK_ESCAPE, false);
  CheckKeys();
  EXPECT_EQ(hitKey[0][kLeftKey], 0);
  EXPECT_FALSE(pauseKey);
}

}  // namespace
