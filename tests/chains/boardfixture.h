// The fixture of the chain tests: both players reset to a quiet state. Boards are
// laid out with support/scene.h.
#pragma once

#include <gtest/gtest.h>

// Empties both boards and every piece of chain, gray and round state, loads the
// game's resources once, and puts the clock at a fresh tick.
class ChainsTest : public ::testing::Test {
 public:
  // Writes the player's board layer as it reaches the screen to `name`.bmp in the
  // folder named by QUARVEL_SHOT_DIR, when that is set; for looking at the board.
  static void Shot(int player, const char* name);

 protected:
  void SetUp() override;
};
