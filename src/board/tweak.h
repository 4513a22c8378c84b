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
inline auto& pairLook = match.pairLook;
inline auto& pairLooks = match.pairLooks;
extern int tweakOffsetX[4][11];  // B's offset from the pivot by turn and remaining turn steps
extern int tweakOffsetY[4][11];

void InitTweak();
void StartTweak(int p, int x, int r, int y);
void UpdateTweak(int p, int landed);
void TweakFirstBlob(int p, MRect* r);
void TweakSecondBlob(int p, MRect* r);

// The falling pair's look: the screen shows the pair afresh, as its state and tween
// place it, each time one is posted. set: 0 falling, 1 landed, 2 picker (a bomb
// takes the bomb's sets that follow). The idle animation's counter wraps and holds
// at its marks here.
void PostPairLook(int player, int set);
// The pair is no longer shown (it landed, or its board lost or won).
void PostPairGone(int player);
// The sheet frame of candy A (0) or B (1) of the pair as its look shows it.
int PairFrame(int player, int candy);
