// The start of the controller tests: the board surfaces, fonts and sounds the moves
// draw and play with, both boards empty, the player against the computer. Boards and
// pairs are laid out with support/scene.h.
#pragma once

#include "board/state.h"
#include "flow/level.h"
#include "support/scene.h"
#include "support/testsupport.h"

inline void PrepareBoards() {
  LoadGameResources();
  ClearBoards();
  control[0] = kPlayerControl;
  control[1] = kAIControl;
  InitCharacter(0, 12);
  InitCharacter(1, 12);
}
