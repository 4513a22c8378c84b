// The score windows under the boards, and the score font that the difficulty
// picker and the stage window also write with.
#pragma once

#include "foundation/MTypes.h"

extern MRect scoreWindowZRect;    // 32 tall, 144 wide, at the origin
extern MRect scoreWindowRect[2];  // on screen
extern bool scoreWindowVisible[2];
extern const char characterList[];  // glyph order of the score font, 41 glyphs

// Loads the window and its font, and sets every score back to 0.
void InitScore();
// Shows the player's counted-up score when it differs from what the window shows.
void ShowChangedScore(int p);
// Shows the player's counted-up score.
void ShowScore(int p);
// A glyph of the score font at r, on the current surface.
void DrawCharacter(char c, const MRect* r);
