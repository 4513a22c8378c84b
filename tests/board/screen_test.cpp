// The boards in the real frame loop: a game against the computer, played from
// scripted keys, with what reaches the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/score.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/level.h"
#include "flow/players.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/blitter.h"
#include "video/gworld.h"
#include "video/playerkeys.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartHeadlessSDL();
    LoadGameResources();
  }
  // Pictures for a person to look at, when a folder is named for them.
  static void Shot(const char* name) {
    const char* folder = std::getenv("QUARVEL_BOARD_SHOTS");
    if (folder) SaveScreenshot(std::string(folder) + "/" + name + ".bmp");
  }
  static int Filled(int p) {
    int n = 0;
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 1; y < kGridDown; y++) n += grid[p][x][y] != kEmpty;
    return n;
  }
  static void Press(int slot, bool down) { SDLU_ScriptKey(playerKeys[0][slot], down); }
};

// The board window on screen shows exactly the board's composed sprite layer.
void ExpectWindowShowsSpriteLayer(int p) {
  SDL_Surface* screen = SDLU_GetDisplaySurface();
  ASSERT_NE(screen, nullptr);
  SDL_Surface* layer = playerSpriteSurface[p];
  int differing = 0;
  for (int y = 24; y < 312; y += 7) {
    for (int x = 0; x < 144; x += 5) {
      SDL_Color a, b;
      SDLU_GetPixel(layer, x, y, &a);
      SDLU_GetPixel(screen, playerWindowRect[p].left + x, playerWindowRect[p].top + y - 24, &b);
      if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) differing++;
    }
  }
  EXPECT_EQ(differing, 0) << "board " << p;
}

TEST_F(ScreenTest, PairsFallSlideTurnAndLandOnTheScreen) {
  SDLU_ScriptReleaseAllKeys();
  InitGame(kPlayerControl, kAIControl);
  BeginRound(true);
  PlayTicks(40);
  ASSERT_EQ(role[0], kFalling);
  Shot("1-first-pair");

  // Slide the first pair to the left wall and turn it, mid-air.
  const int column = blobX[0];
  Press(kLeftKey, true);
  PlayTicks(30);
  Press(kLeftKey, false);
  PlayTicks(2);
  EXPECT_EQ(blobX[0], 0);
  EXPECT_LT(blobX[0], column);
  Press(kRotateKey, true);
  PlayTicks(3);
  Shot("2-turning");
  Press(kRotateKey, false);
  PlayTicks(10);
  EXPECT_EQ(blobR[0], kBlobRight);

  // Drop pairs for a while; the computer plays its own board.
  Press(kDropKey, true);
  PlayTicks(900);
  Press(kDropKey, false);
  PlayTicks(20);
  Shot("3-after-play");

  EXPECT_GT(Filled(0), 0);
  EXPECT_GT(Filled(1), 0);
  EXPECT_GT(score[1] + score[0] + Filled(0), 0);
  ExpectWindowShowsSpriteLayer(0);
  ExpectWindowShowsSpriteLayer(1);
}

}  // namespace
