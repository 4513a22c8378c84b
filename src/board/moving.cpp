/*
 * Moves the falling pair, held as a pivot cell, a turn blobR that places B beside it, and a
 * halfway flag. Slides and falls trust their caller to have tested first. A turn is applied before
 * it is tested, then corrected by a sideways kick, a further turn or a lift.
 */
#include "board/moving.h"

#include "board/state.h"
#include "board/tweak.h"
#include "foundation/gameticks.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

void CalcSecondBlobOffset(int p, int* dx, int* dy) {
  *dx = 0;
  *dy = 0;
  switch (blobR[p]) {
    case kBlobRight: *dx = 1; break;
    case kBlobBelow: *dy = 1; break;
    case kBlobLeft: *dx = -1; break;
    case kBlobAbove: *dy = -1; break;
  }
}

// A cell the pair may stand in: on the board's width, not below the floor, and
// empty unless it lies above the board.
static bool CellIsFree(int p, int x, int y) {
  if (x < 0 || x > kGridAcross - 1) return false;
  if (y > kGridDown - 1) return false;
  // A negative y lies above the board and must not index grid.
  if (y >= 0 && grid[p][x][y] != kEmpty) return false;
  return true;
}

// Scans up from the floor, so a gap beneath other candies is found first. 0 means that row 0 alone
// is empty or that none is.
int GetRowHeight(int player, int column) {
  int row = kGridDown - 1;
  while (row > 0 && grid[player][column][row] != kEmpty) row--;
  return row;
}

bool CanMoveDirection(int p, int dx, int dy) {
  const int x = blobX[p] + dx;
  const int y = blobY[p] + dy;
  if (!CellIsFree(p, x, y)) return false;
  int bx, by;
  CalcSecondBlobOffset(p, &bx, &by);
  return CellIsFree(p, x + bx, y + by);
}

bool CanGoLeft(int p) { return CanMoveDirection(p, -1, halfway[p] ? 1 : 0); }
bool CanGoRight(int p) { return CanMoveDirection(p, 1, halfway[p] ? 1 : 0); }
bool CanFall(int p) { return CanMoveDirection(p, 0, 1); }

static void Shift(int p, int dx) {
  blobX[p] += dx;
  StartTweak(p, dx, 0, 0);
  PostPairLook(p, 0);
  PostSoundEvent(p, kShiftSound, 0);
}

void GoLeft(int p) { Shift(p, -1); }
void GoRight(int p) { Shift(p, 1); }

void DoFall(int p) {
  // While halfway, blobY names the upper row: from row 5 the first step only sets the flag, the
  // second moves to row 6 and clears it.
  if (halfway[p]) blobY[p]++;
  halfway[p] = !halfway[p];
  StartTweak(p, 0, 0, 1);
  PostPairLook(p, 0);
}

bool CanRotate(int p) {
  if (role[p] == kChooseDifficulty) return false;
  if (grenade[p]) return false;
  return true;
}

// Raises the pair half a cell after a turn pushed B into the floor or the
// stack. The fourth lift of one pair ends its fall on the spot.
static void LiftPair(int p) {
  // Clearing the flag gives up the lower row; a pair on whole rows goes up a full row instead.
  if (halfway[p])
    halfway[p] = 0;
  else
    blobY[p]--;

  blobSpin[p]++;
  if (blobSpin[p] > 3) {
    const int now = GameTickCount();
    animTime[p] = blobTime[p] = now;
    role[p] = kLockdownBlobs;
    anim[p] = 0;
    PostSoundEvent(p, kPlaceSound, p);
  }
}

static bool PairFits(int p) { return CanMoveDirection(p, 0, halfway[p] ? 1 : 0); }

void DoRotate(int p) {
  blobR[p] = (blobR[p] + 1) % 4;
  const bool fits = PairFits(p);
  StartTweak(p, 0, 1, 0);

  if (!fits) {
    switch (blobR[p]) {
      case kBlobBelow:
        LiftPair(p);
        break;
      case kBlobLeft:
        // With the pivot in column 0, B would stand in column -1; the kick puts the pivot in
        // column 1 and B in column 0.
        if (CanGoRight(p)) {
          GoRight(p);
        } else {
          blobR[p] = kBlobAbove;
          StartTweak(p, 0, 2, 0);
        }
        break;
      case kBlobRight:
        if (CanGoLeft(p)) {
          GoLeft(p);
        } else {
          blobR[p] = kBlobBelow;
          StartTweak(p, 0, 2, 0);
          // B now points down and may hit the floor or stack, so the pair is tested again.
          if (!PairFits(p)) LiftPair(p);
        }
        break;
      default:
        break;
    }
  }

  PostPairLook(p, 0);
  PostSoundEvent(p, kRotateSound, 0);
}

// Outside the jiggle and lockdown roles blobTime is pulled to the current tick; those three keep
// the time they already run on.
void DoDrop(int p) {
  dropping[p] = 1;
  if (role[p] != kJiggleBlobs && role[p] != kFastJiggleBlobs && role[p] != kLockdownBlobs)
    blobTime[p] = GameTickCount();
}

void StopDrop(int p) { dropping[p] = 0; }
