// Gray candies: the debt owed to each board, locking it in, spreading it over
// the columns, dropping it with a bounce and a splat, and the resting shimmer.
// What the drop and the shimmer show is drawn by the screen (show/grays.h).
#pragma once

#include "foundation/match.h"

#include "board/state.h"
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

// What a drop step of the falling grays leaves for the screen, drawn after the
// board's step and then forgotten: each column's stack as it stood before the step,
// and the bounce frame each column showed in it (a column that landed shows frame 0).
struct GrayStep {
  bool taken;
  int airBefore[kGridAcross];
  int graysBefore[kGridAcross];
  int bounceBefore[kGridAcross];
};
extern GrayStep grayStepToShow[2];

// The bounce of a landed column: frames 0..kBounceFrames - 1, each a drop step.
constexpr int kBounceFrames = 21;
// Pixels between successive cells of a bouncing column, by bounce frame.
extern const double bounceSpacing[kBounceFrames];

void InitGrays();
void CalculateGrays(int target, int amount);
void LockGrays(int player);
void SetupGrays(int player);
void DropGrays(int player);
bool BusyDroppingGrays(int player);
void PlaceGrayRow(int player, int column);
// The bounce frames move on: a bounce that showed its last frame is over.
void Bounce(int player);
// The resting grays' shimmer moves on a stage when due; true when it did.
bool BlinkGrays(int player);
