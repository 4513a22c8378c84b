// Gray candies: what each board owes, when the debt may fall and where,
// the falling stacks, the landing bounce with its splat, and the shimmer of
// resting grays.
#include "chains/grays.h"

#include "board/moving.h"
#include "board/state.h"
#include "chains/zap.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

const int blinkList[6] = {0, 1, 2, 3, 2, 1};

void (*graysLandedHook)() = nullptr;

GrayStep grayStepToShow[2];

// A resting cell is 24 pixels high, so a landed column squeezes to 20 pixels a cell at frame 8 and
// is back at full height from frame 17.
const double bounceSpacing[kBounceFrames] = {
    -23.17, -22.42, -21.78, -21.24, -20.8,  -20.45, -20.2,  -20.05, -20.0, -20.05, -20.2,
    -20.45, -20.8,  -21.24, -21.78, -22.42, -23.17, -24.0,  -24.0,  -24.0, -24.0};

void InitGrays() {
  int now = GameTickCount();
  blinkTime[0] = now;
  // The second board starts 60 ticks later, so the two do not begin to shimmer together.
  blinkTime[1] = now + 60;
  for (int p = 0; p < 2; p++) {
    blinkStage[p] = 0;
    unallocatedGrays[p] = 0;
    grayMonitor[p] = 0;
    for (int c = 0; c < kGridAcross; c++) {
      grays[p][c] = 0;
      rowBounce[p][c] = -1;
    }
  }
}

// What a player sends first pays off that player's own debt, and the rest goes to the target. A
// sender who owes 10 and sends 4 still owes 6, and the target gets nothing; one who owes 4 and
// sends 10 owes nothing, and the target gets 6.
void CalculateGrays(int target, int amount) {
  int sender = 1 - target;
  if (unallocatedGrays[sender] > amount) {
    unallocatedGrays[sender] -= amount;
    lockGrays[sender] -= amount;
    // The locked part can be smaller than the amount paid off, as debt may have come in since
    // LockGrays.
    if (lockGrays[sender] < 0) lockGrays[sender] = 0;
    CountGraysForMonitor(sender);
    return;
  }
  int rest = amount - unallocatedGrays[sender];
  unallocatedGrays[sender] = 0;
  lockGrays[sender] = 0;
  CountGraysForMonitor(sender);
  unallocatedGrays[target] += rest;
  CountGraysForMonitor(target);
}

void CountGraysForMonitor(int player) {
  grayMonitor[player] = unallocatedGrays[player];
  grayCounts[player]++;
}

void LockGrays(int player) { lockGrays[player] = unallocatedGrays[player]; }

void SetupGrays(int player) {
  if (role[player] == kDropGrays) return;

  int room[kGridAcross];
  for (int c = 0; c < kGridAcross; c++) {
    grayAir[player][c] = -RandomBefore(36);
    int empty = 0;
    while (empty < kGridDown && grid[player][c][empty] == kEmpty) empty++;
    // This is one less than the free cells: 0 still has room for one gray, and -1 means the column
    // is full.
    room[c] = empty - 1;
  }

  // Full columns are passed over and only what was given is deducted. With one column full, 6
  // locked grays put one in each of the other five and leave 1 for the partial row.
  while (lockGrays[player] >= 6) {
    int given = 0;
    for (int c = 0; c < kGridAcross; c++) {
      if (room[c] >= 0) {
        grays[player][c]++;
        room[c]--;
        given++;
      }
    }
    lockGrays[player] -= given;
    unallocatedGrays[player] -= given;
    // With every column full nothing is given, and without this the loop would not end.
    if (given == 0) break;
  }

  if (lockGrays[player] <= 0) return;

  // A partial row goes only to columns with two free cells or more, one gray each.
  bool eligible[kGridAcross];
  int left = 0;
  for (int c = 0; c < kGridAcross; c++) {
    eligible[c] = room[c] > 0;
    if (eligible[c]) left++;
  }
  // A column that is not eligible, or no longer so, is simply drawn again. Grays that find no
  // column stay in the debt for a later drop.
  while (left > 0 && lockGrays[player] > 0) {
    int c = RandomBefore(6);
    if (!eligible[c]) continue;
    grays[player][c]++;
    lockGrays[player]--;
    unallocatedGrays[player]--;
    eligible[c] = false;
    left--;
  }
}

bool BusyDroppingGrays(int player) {
  for (int c = 0; c < kGridAcross; c++)
    if (grays[player][c] > 0 || rowBounce[player][c] >= 0) return true;
  return false;
}

void DropGrays(int player) {
  if (GameTickCount() < blobTime[player]) return;
  blobTime[player]++;

  GrayStep& shown = grayStepToShow[player];
  shown.taken = true;
  for (int c = 0; c < kGridAcross; c++) {
    shown.airBefore[c] = grayAir[player][c];
    shown.graysBefore[c] = grays[player][c];
  }

  for (int c = 0; c < kGridAcross; c++) {
    if (grays[player][c] <= 0) continue;
    // The stack falls 4 pixels a step, plus a twelfth of its depth once inside the board: from 56
    // it goes to 60 and then to 65.
    grayAir[player][c] += 4;
    if (grayAir[player][c] > 0) grayAir[player][c] += grayAir[player][c] / 12;

    if (grayAir[player][c] / kBlobVertSize >= GetRowHeight(player, c)) {
      PlaceGrayRow(player, c);
      CountGraysForMonitor(player);
    }
  }

  // Copied after the landings but before Bounce, or a column that has just landed would show frame
  // 1 first.
  for (int c = 0; c < kGridAcross; c++) shown.bounceBefore[c] = rowBounce[player][c];
  Bounce(player);

  if (!BusyDroppingGrays(player)) role[player] = kWaitForRetrieve;
}

void PlaceGrayRow(int player, int column) {
  if (player == 1 && graysLandedHook) graysLandedHook();

  rowBounce[player][column] = 0;
  // This must be worked out before the loop, since each gray placed raises the column. It is the
  // row beneath the lowest new gray.
  splat[player][column] = GetRowHeight(player, column) + 1;

  while (grays[player][column] > 0) {
    int y = GetRowHeight(player, column);
    if (grid[player][column][y] != kEmpty) {  // no room left: the rest cannot land
      grays[player][column] = 0;
      break;
    }
    grid[player][column][y] = kGray;
    suction[player][column][y] = kNoSuction;
    grays[player][column]--;
  }

  PostSoundEvent(player, kGraySound, player);
}

// A value at or past the last frame goes back to -1, and that includes the 99 written at a round's
// end.
void Bounce(int player) {
  for (int c = 0; c < kGridAcross; c++) {
    if (rowBounce[player][c] >= 0 && rowBounce[player][c] < kBounceFrames - 1)
      rowBounce[player][c]++;
    else if (rowBounce[player][c] != -1)
      rowBounce[player][c] = -1;
  }
}

bool BlinkGrays(int player) {
  int now = GameTickCount();
  if (now < blinkTime[player]) return false;
  blinkTime[player] += 2;
  blinkStage[player]++;
  if (blinkStage[player] > 5) {
    blinkStage[player] = 0;
    // The long pause counts from the current tick, so lateness built up during the six stages is
    // not carried into the next shimmer.
    blinkTime[player] = now + 120;
  }
  return true;
}
