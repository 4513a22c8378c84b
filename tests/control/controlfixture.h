// Small helpers for the controller tests: clean boards, stacks of candies
// and a pair falling where a test wants it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/state.h"
#include "flow/level.h"
#include "support/testsupport.h"

inline void ClearBoards() {
  std::memset(grid, 0, sizeof(grid));
  std::memset(suction, 0, sizeof(suction));
  std::memset(charred, 0, sizeof(charred));
  std::memset(glow, 0, sizeof(glow));
}

// Fills a column from the floor up with the given cell codes.
inline void StackColumn(int player, int column, std::initializer_list<int> bottomUp) {
  int row = kGridDown - 1;
  for (int code : bottomUp) grid[player][column][row--] = static_cast<signed char>(code);
}

// Puts a pair of colours (a pivot, b second) in the air at column x, B above.
inline void HoldPair(int player, int x, int a, int b) {
  colorA[player] = static_cast<signed char>(a);
  colorB[player] = static_cast<signed char>(b);
  blobX[player] = static_cast<signed char>(x);
  blobY[player] = 2;
  blobR[player] = kBlobAbove;
  halfway[player] = 0;
  blobSpin[player] = 0;
  dropping[player] = 0;
  magic[player] = 0;
  grenade[player] = 0;
  role[player] = kFalling;
}

// The board surfaces, fonts and sounds the moves draw and play with.
inline void PrepareBoards() {
  LoadGameResources();
  ClearBoards();
  control[0] = kPlayerControl;
  control[1] = kAIControl;
  InitCharacter(0, 12);
  InitCharacter(1, 12);
}
