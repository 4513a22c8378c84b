// Settled candies of the boards drawn again from the state: the cells a step changed,
// and the hinted candies in the glow of the pulse's phase.
#pragma once

#include "board/state.h"

// Draws the marked cells of the player's board as they stand now.
void ShowCells(int player, const CellMask& cells);
// Draws the player's hinted candies tinted by the hints' pulse (not in bouncing columns).
void ShowGlowingBlobs(int player);
