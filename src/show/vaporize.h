// The vaporize animation on the screen: flashing and popping candies with their flying
// chunks, fading grays, the rising score popup and the bomb's blast; and the chunks'
// and splats' flight, which the start menu and the grays' landing share.
#pragma once

#include "foundation/MTypes.h"

struct VuzodovuRove;

extern VuzodovuRove* zapFont;     // the popup's face, also the win tally's
extern VuzodovuRove* zapOutline;  // and its outline
// Chunk offsets of the fan style, by angle and frame.
extern int zapOffsetX[7][20];
extern int zapOffsetY[7][20];

// Loads the popup's fonts, gives the rules the widths of its glyphs, and works out the
// fan style's offsets.
void InitZapStyle();
// Where chunk k (-3..3, not 0) of a cell at rect flies at frame f in a style (0..4),
// and its sheet column.
void GetZapStyle(int player, MRect* rect, int* colour, int* column, int k, int f, int style);
void DrawChunks(int player, int x, int y, int f, int style);
void CleanChunks(int player, int x, int y, int f, int style);
void DrawSplat(int player, int x, int y, int f);
void CleanSplat(int player, int x, int y, int f);
// Draws the vaporize step the board took (zapStepToShow), and forgets it.
void ShowZapStep(int player);
