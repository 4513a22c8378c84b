// Gray candies: the debt owed to each board, locking it in, spreading it over
// the columns, dropping it with a bounce and a splat, and the resting shimmer.
#pragma once

#include "foundation/match.h"

#include "foundation/MTypes.h"

inline auto& unallocatedGrays = match.unallocatedGrays;  // owed and not yet given a column
inline auto& lockGrays = match.lockGrays;  // the part of the debt that may fall next
inline auto& grays = match.grays;  // given to the column, not landed yet
inline auto& grayAir = match.grayAir;  // bottom edge of the falling stack, pixels
inline auto& rowBounce = match.rowBounce;  // -1 at rest, 0..20 bounce frame
inline auto& splat = match.splat;  // row of the landing splat
inline auto& blinkTime = match.blinkTime;
inline auto& blinkStage = match.blinkStage;
// What the monitor above the board shows: the debt as it stood after the last chain
// that sent grays or the last gray row that landed, not while the grays are shared
// out over the columns. Each count is shown afresh, so the monitor also takes up
// the board's face beneath it as it is then.
inline auto& grayMonitor = match.grayMonitor;
inline auto& grayCounts = match.grayCounts;
// Counts the player's debt for the monitor.
void CountGraysForMonitor(int player);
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
