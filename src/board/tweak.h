// Tweening of the falling pair: the sideways slide, the fall ease and the turn
// of the second candy around the pivot, as pixel offsets for the sprite.
#pragma once

#include "foundation/MTypes.h"

extern int xTweak[2], xDirection[2], xTweakTime[2];
extern int yTweak[2], yTweakTime[2];
extern int rTweak[2], rTweakTime[2];
extern int lastShadow[2];
extern int tweakOffsetX[4][11];  // B's offset from the pivot by turn and remaining turn steps
extern int tweakOffsetY[4][11];

void InitTweak();
void StartTweak(int p, int x, int r, int y);
void UpdateTweak(int p, int landed);
void TweakFirstBlob(int p, MRect* r);
void TweakSecondBlob(int p, MRect* r);

// The falling pair on the player's sprite layer, as its state and tween show it.
// set: 0 falling, 1 landed, 2 picker (the bomb's sets follow).
void DrawSpriteBlobs(int player, int set);
void EraseSpriteBlobs(int player);
