// Tweening of the falling pair: the sideways slide, the fall ease and the turn
// of the second candy around the pivot, as pixel offsets for the sprite.
#pragma once

#include "foundation/match.h"

#include "foundation/MTypes.h"

inline auto& xTweak = match.xTweak;
inline auto& xDirection = match.xDirection;
inline auto& xTweakTime = match.xTweakTime;
inline auto& yTweak = match.yTweak;
inline auto& yTweakTime = match.yTweakTime;
inline auto& rTweak = match.rTweak;
inline auto& rTweakTime = match.rTweakTime;
inline auto& lastShadow = match.lastShadow;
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
