// Cells and sprites: board cell rectangles, repainting the board background,
// erasing sprites from the board layer, and every way a candy is drawn (sprite,
// drop shadow, see-through gray, tint, settled candy with its burn) including
// the falling pair with its idle animation.
#pragma once

#include "foundation/MTypes.h"

// Strength of a glow by phase (a sine squared): heavy, normal and light, for the
// portrait's glows and the board hints. Built once by InitGlowTables.
extern int heavyGlowArray[kGlowPhases], glowArray[kGlowPhases], lightGlowArray[kGlowPhases];
void InitGlowTables();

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

// What the falling pair shows: where each candy is drawn (halfway steps and tweens
// already applied), its colours (cell codes) and sheet frames, and the depth of
// its shadow in pixels.
struct PairSprite {
  MRect a, b;  // the pivot A and the second candy B
  int colorA, colorB;
  int frameA, frameB;
  int shadowDepth;
};
// The falling pair on the player's sprite layer: drawn (over what it covered
// before), or erased back to the board layer.
void DrawPairSprite(int player, const PairSprite* pair);
void ErasePairSprite(int player, const PairSprite* pair);
