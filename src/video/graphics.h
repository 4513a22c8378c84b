// Cells and sprites: board cell rectangles, repainting the board background,
// erasing sprites from the board layer, and every way a candy is drawn (sprite,
// drop shadow, see-through gray, tint, settled candy with its burn) including
// the falling pair with its idle animation.
#pragma once

#include "foundation/MTypes.h"

// The 24 x 24 cell at (column, row) of a board or of the candy sheet.
void CalcBlobRect(int column, int row, MRect* out);

// The player's board background into the current surface within r (never row 0).
void SurfaceDrawBoard(int player, const MRect* r);
// Restores r of the sprite layer from the board layer and marks it dirty.
void CleanSpriteArea(int player, const MRect* r);

// Sprite calls into the current surface; colour is a cell code, below 1 draws nothing.
void SurfaceDrawSprite(const MRect* r, int colour, int frame);
void SurfaceDrawShadow(const MRect* r, int colour, int frame);
void SurfaceDrawAlpha(const MRect* r, int colour, int alphaColour, int frame);
void SurfaceDrawColor(const MRect* r, int colour, int frame, int red, int green, int blue,
                      int weight);
void SurfaceDrawBlob(int player, const MRect* r, int colour, int frame, int charred);

// The falling pair on the player's sprite layer. set: 0 falling, 1 landed, 2 picker.
void DrawSpriteBlobs(int player, int set);
void EraseSpriteBlobs(int player);
