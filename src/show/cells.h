// The candies and grays of the boards drawn from the state: the cells a step changed,
// the candies settling half a cell at a time, and the hinted candies in the glow of
// the pulse's phase.
#pragma once

#include "board/state.h"

// Draws the marked cells of the player's board as they stand now.
void ShowCells(int player, const CellMask& cells);
// Draws what the board's step marked for the screen (cellsToShow, halfStepToShow),
// and forgets it.
void ShowBoardChanges(int player);
// Draws every cell of the player's board (what was marked for the screen with them).
void RedrawBoardContents(int player);
// Draws the player's hinted candies tinted by the hints' pulse (not in bouncing columns).
void ShowGlowingBlobs(int player);
