// Board fixtures for the chain tests: boards written as text, both players reset
// to a quiet state, and stepping the game clock one tick at a time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>


// Rows are listed top to bottom and fill the board from the floor up: the last
// string is row 12. '.' empty, '1'..'7' a candy of that colour, 'g' a gray.
// The board is drawn as the game draws a whole board.
void SetBoard(int player, const std::vector<std::string>& rows);
// The board as text, all 13 rows, in the same notation ('#' for any other code).
std::string BoardText(int player);

// Empties both boards and every piece of chain, gray and round state, loads the
// game's resources once, and puts the clock at a fresh tick.
class ChainsTest : public ::testing::Test {
 public:
  // Moves the game clock on by one tick.
  static void Tick();
  // Writes the player's board layer as it reaches the screen to `name`.bmp in the
  // folder named by QUARVEL_SHOT_DIR, when that is set; for looking at the board.
  static void Shot(int player, const char* name);

 protected:
  void SetUp() override;
};
