// Full repaints of the game screen: the backdrop, every window on it and the boards.
#pragma once

#include "foundation/MTypes.h"

void RefreshAll();
// Copies the whole board to the screen; a board nobody plays shows the backdrop.
void RefreshPlayerWindow(short p);
// Puts the backdrop back over r of the screen.
void MaskRect(MRect* r);
