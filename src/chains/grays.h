// Gray candies: the debt owed to each board, locking it in, spreading it over
// the columns, dropping it with a bounce and a splat, and the resting shimmer.
#pragma once

#include "foundation/MTypes.h"

extern int unallocatedGrays[2];           // owed and not yet given a column
extern int lockGrays[2];                  // the part of the debt that may fall next
extern int grays[2][kGridAcross];         // given to the column, not landed yet
extern int grayAir[2][kGridAcross];       // bottom edge of the falling stack, pixels
extern int rowBounce[2][kGridAcross];     // -1 at rest, 0..20 bounce frame
extern int splat[2][kGridAcross];         // row of the landing splat
extern int blinkTime[2];
extern int blinkStage[2];
extern const int blinkList[6];

// Grays landed on the right board: the opponent's portrait shows anger.
extern void (*graysLandedHook)();

void InitGrays();
void CalculateGrays(int target, int amount);
void LockGrays(int player);
void SetupGrays(int player);
void DropGrays(int player);
bool BusyDroppingGrays(int player);
void PlaceGrayRow(int player, int column);
void Bounce(int player);
void BlinkGrays(int player);
