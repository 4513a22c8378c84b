// The small window that shows each player's next pair, with its slide when a
// pair is taken and the little wobble of each candy in between.
#pragma once

#include "foundation/MTypes.h"

extern MRect nextWindowZRect;     // 72 tall, 32 wide, at the origin
extern MRect nextWindowRect[2];   // on screen
extern bool nextWindowVisible[2];
extern int nextTime[2][2];   // [player][0 = upper candy B, also the slide; 1 = lower candy A]
extern int nextStage[2][2];  // 0 resting, 1..7 wobble, 10..17 slide (upper half only)
extern int pullA[2], pullB[2];  // the pair leaving the window during the slide

void InitNext();
// The window's background from the stage's picture.
void DrawNextWindowPicture(int picture);
void RefreshNext(int p);
// The pair `a`, `b` taken from the window begins to slide out.
void PullNext(int p, int a, int b);
// The pair the window shows now begins to slide out.
void PullNext(int p);
void UpdateNext(int p);
void ShowNext(int p);
void ShowPull(int p);
