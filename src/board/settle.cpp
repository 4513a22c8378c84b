#include "board/settle.h"

#include "board/moving.h"
#include "board/state.h"
#include "board/tweak.h"
#include "foundation/gameticks.h"

// Both hooks are called without a null test, so they must be set before a magic pair or a grenade
// lands.
int (*magicColorHook)(int player, int x, int y) = nullptr;
void (*grenadeLandedHook)(int player) = nullptr;

// The two frames of a bored candy's blink.
static const int kBlinkFrameA = 23;
static const int kBlinkFrameB = 24;

static bool IsCandy(int code) { return code >= kFirstColor && code <= kLastColor; }
static bool OnBoard(int x, int y) { return x >= 0 && x < kGridAcross && y >= 0 && y < kGridDown; }

// The colour a landing magic candy turns into, chosen for the cell where it
// comes to rest with its partner already resting beside or above it.
static void ChooseMagicColor(int p, int x) {
  int ax = x, ay, bx, by;
  // The pair may have stopped with one half over a gap, so the resting cells come from the
  // columns, not from blobY. With B on the right, and lowest empty rows 12 in column 2 and 8 in
  // column 3, A is judged at (2, 12) and B at (3, 8).
  switch (blobR[p]) {
    case kBlobAbove:
      ay = GetRowHeight(p, x);
      bx = x;
      by = ay - 1;
      break;
    case kBlobBelow:
      bx = x;
      by = GetRowHeight(p, x);
      ay = by - 1;
      break;
    case kBlobRight:
      bx = x + 1;
      by = OnBoard(bx, 0) ? GetRowHeight(p, bx) : -1;
      ay = GetRowHeight(p, x);
      break;
    default:  // kBlobLeft
      bx = x - 1;
      by = OnBoard(bx, 0) ? GetRowHeight(p, bx) : -1;
      ay = GetRowHeight(p, x);
      break;
  }

  // A candy that would rest above the board keeps the colour it shows.
  if (!OnBoard(ax, ay)) return;

  const bool partnerPut = OnBoard(bx, by);
  // B is in grid only during the hook's call, so that the hook sees it as a neighbour. It must
  // come out again because PlaceBlobs writes it where it really stopped, from where it may still
  // fall.
  if (partnerPut) grid[p][bx][by] = colorB[p];
  colorA[p] = static_cast<signed char>(magicColorHook(p, ax, ay));
  if (partnerPut) grid[p][bx][by] = kEmpty;
}

void PlaceBlobs(int p) {
  potentialCombo[p].blobX = blobX[p];
  potentialCombo[p].blobR = blobR[p];

  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      if (!glow[p][x][y]) continue;
      glow[p][x][y] = 0;
      MarkCellToShow(p, x, y);
    }
  }

  PostPairGone(p);
  const int x = blobX[p], y = blobY[p];
  int dx, dy;
  CalcSecondBlobOffset(p, &dx, &dy);

  if (grenade[p]) {
    grenadeLandedHook(p);
    return;
  }

  if (magic[p]) ChooseMagicColor(p, x);

  // Halves that stand above the board (the entry position) are lost.
  const struct {
    int x, y, colour;
  } halves[2] = {{x, y, colorA[p]}, {x + dx, y + dy, colorB[p]}};
  for (const auto& h : halves) {
    if (!OnBoard(h.x, h.y)) continue;
    grid[p][h.x][h.y] = static_cast<signed char>(h.colour);
    suction[p][h.x][h.y] = kNoSuction;
    charred[p][h.x][h.y] = 0;
    MarkCellToShow(p, h.x, h.y);
  }

  blobTime[p] = GameTickCount();
  halfway[p] = 0;
  role[p] = kDropBlobs;
}

// Even half step: squashes run on, and everything over a gap moves down a row.
static bool DoFullStep(int p) {
  bool moved = false;
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = kGridDown - 1; y >= 1; y--) {
      const int s = suction[p][x][y];
      if (s >= kSquashFirst && s <= kSquashLast) {
        suction[p][x][y]++;
        MarkCellToShow(p, x, y);
        moved = true;
        continue;
      }
      if (grid[p][x][y] != kEmpty || grid[p][x][y - 1] == kEmpty) continue;

      grid[p][x][y] = grid[p][x][y - 1];
      charred[p][x][y] = charred[p][x][y - 1];
      grid[p][x][y - 1] = kEmpty;
      charred[p][x][y - 1] = 0;
      suction[p][x][y - 1] = kNoSuction;

      MarkCellToShow(p, x, y);
      MarkCellToShow(p, x, y - 1);  // the cell it left

      const int code = grid[p][x][y];
      if (IsCandy(code)) {
        const bool rests = (y == kGridDown - 1) || grid[p][x][y + 1] != kEmpty;
        if (rests) suction[p][x][y] = kSquashFirst;
      } else {
        suction[p][x][y] = kNoSuction;
      }
      moved = true;
    }
  }
  return moved;
}

void DropBlobs(int p) {
  const int now = GameTickCount();
  if (static_cast<unsigned int>(now) < static_cast<unsigned int>(blobTime[p])) return;
  blobTime[p]++;
  halfway[p] = !halfway[p];

  bool settled = false;
  if (halfway[p])
    halfStepToShow[p] = true;  // the board changes on the even half step only
  else
    settled = !DoFullStep(p);

  if (settled) {
    ResolveSuction(p);
    role[p] = kZapBlobs;
  }
}

void ResolveSuction(int p) {
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 1; y < kGridDown; y++) {
      const int code = grid[p][x][y];
      if (!IsCandy(code)) {
        suction[p][x][y] = kNoSuction;
        continue;
      }
      int mask = kNoSuction;
      if (x > 0 && grid[p][x - 1][y] == code) mask |= kJoinLeft;
      if (x < kGridAcross - 1 && grid[p][x + 1][y] == code) mask |= kJoinRight;
      if (y > 1 && grid[p][x][y - 1] == code) mask |= kJoinUp;
      if (y < kGridDown - 1 && grid[p][x][y + 1] == code) mask |= kJoinDown;

      int current = suction[p][x][y];
      if (current == kBlinkFrameA || current == kBlinkFrameB) current = kNoSuction;
      if (current != mask) {
        suction[p][x][y] = static_cast<signed char>(mask);
        MarkCellToShow(p, x, y);
      }
    }
  }
}
