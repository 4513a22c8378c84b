// The game's own moves, heard through the real mixer: the left board's pair sounds on
// the left, the right board's on the right.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/main.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "board/moving.h"
#include "board/state.h"
#include "foundation/gameticks.h"
#include "foundation/stepevents.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

// Makes moves on each board and measures what reaches each side of the mix. The suite starts the
// game once and holds the audio device, so the test draws the mix itself through Listen. Before a
// test, SetUp drains old sounds and gives both boards a fresh pair.
struct Heard {
  double left = 0, right = 0;
};

// Adds up absolute sample values, so the result grows with a sound's length as well as its
// loudness. It stops after the buffer that leaves no voice active; the limit of 200 buffers keeps
// a voice that never ends from hanging the test.
Heard Listen() {
  Heard h;
  std::vector<Sint16> buffer(2 * kMixBufferFrames);
  double sl = 0, sr = 0;
  for (int guard = 0; guard < 200; guard++) {
    MixerRender(buffer.data(), kMixBufferFrames);
    for (int i = 0; i < kMixBufferFrames; i++) {
      sl += std::fabs((double)buffer[2 * i]);
      sr += std::fabs((double)buffer[2 * i + 1]);
    }
    if (MixerActiveVoices() == 0) break;
  }
  h.left = sl;
  h.right = sr;
  return h;
}

class GameSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartHeadlessSDL();
    LoadGameResources();
    ASSERT_TRUE(MixerIsOpen());
    MixerHoldDevice(true);
  }
  void SetUp() override {
    soundOn = true;
    ClearStepEvents();
    // Called only to play out voices left from before; the result is dropped.
    Listen();
    ClearBoards();
    for (int p = 0; p < 2; p++) {
      PlacePair(p, 2, 3, kBlobAbove, 1, 2);
      control[p] = kPlayerControl;
    }
  }
};

TEST_F(GameSound, EachBoardsMovesAreHeardOnItsSide) {
  struct Case {
    const char* move;
    void (*act)(int);
    int player;
  } cases[] = {{"shift left", GoLeft, 0}, {"shift right", GoRight, 1}, {"turn", DoRotate, 0}, {"turn", DoRotate, 1}};
  for (const Case& c : cases) {
    c.act(c.player);
    HearStepEvents();  // as the end of the tick does
    Heard h = Listen();
    double mine = c.player == 0 ? h.left : h.right, other = c.player == 0 ? h.right : h.left;
    EXPECT_GT(mine, 1000.0) << c.move << " of player " << c.player;
    // Exact zero is a fair demand: a sum of absolute values is zero only if every sample was.
    EXPECT_EQ(other, 0.0) << c.move << " of player " << c.player;
  }
}

}  // namespace
