#include "board/settle.h"

#include "board/moving.h"
#include "board/state.h"
#include "board/tweak.h"
#include "foundation/gameticks.h"
#include "video/SDLU.h"
#include "video/graphics.h"
#include "video/gworld.h"

int (*magicColorHook)(int player, int x, int y) = nullptr;
void (*grenadeLandedHook)(int player) = nullptr;

static const int kSquashFirst = 28;
static const int kSquashLast = 35;
static const int kSquashFrame[8] = {0, 17, 0, 18, 0, 17, 0, 18};
static const int kBlinkFrameA = 23;
static const int kBlinkFrameB = 24;

static bool IsCandy(int code) { return code >= kFirstColor && code <= kLastColor; }
static bool OnBoard(int x, int y) { return x >= 0 && x < kGridAcross && y >= 0 && y < kGridDown; }

// Draws one cell's content into the current surface at r: a gray shows the
// board through it; anything else is a candy (or nothing) over the background.
static void DrawContent(int p, const MRect* r, int code, int frame, int burn) {
  if (code == kGray) {
    SurfaceDrawBoard(p, r);
    SurfaceDrawAlpha(r, kGray, kGray + 1, 0);
  } else {
    SurfaceDrawBlob(p, r, code, frame, burn);
  }
}

static void DrawCellAt(int p, int x, int y, int frame) {
  MRect r;
  CalcBlobRect(x, y, &r);
  DrawContent(p, &r, grid[p][x][y], frame, charred[p][x][y]);
  CleanSpriteArea(p, &r);
}

static void DrawCell(int p, int x, int y) { DrawCellAt(p, x, y, suction[p][x][y]); }

// The colour a landing magic candy turns into, chosen for the cell where it
// comes to rest with its partner already resting beside or above it.
static void ChooseMagicColor(int p, int x) {
  int ax = x, ay, bx, by;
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
  if (partnerPut) grid[p][bx][by] = colorB[p];
  colorA[p] = static_cast<signed char>(magicColorHook(p, ax, ay));
  if (partnerPut) grid[p][bx][by] = kEmpty;
}

void PlaceBlobs(int p) {
  potentialCombo[p].blobX = blobX[p];
  potentialCombo[p].blobR = blobR[p];

  SDLU_AcquireSurface(playerSurface[p]);

  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      if (!glow[p][x][y]) continue;
      glow[p][x][y] = 0;
      DrawCell(p, x, y);
    }
  }

  PostPairGone(p);
  const int x = blobX[p], y = blobY[p];
  int dx, dy;
  CalcSecondBlobOffset(p, &dx, &dy);

  if (grenade[p]) {
    SDLU_ReleaseSurface(playerSurface[p]);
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
    DrawCell(p, h.x, h.y);
  }

  SDLU_ReleaseSurface(playerSurface[p]);

  blobTime[p] = GameTickCount();
  halfway[p] = 0;
  role[p] = kDropBlobs;
}

// Odd half step: everything hanging over a gap is drawn half a cell lower; the
// board itself does not change yet.
static void DrawHalfStep(int p) {
  for (int x = 0; x < kGridAcross; x++) {
    signed char code[kGridDown], burn[kGridDown];
    for (int y = 0; y < kGridDown; y++) {
      code[y] = grid[p][x][y];
      burn[y] = charred[p][x][y];
    }
    for (int y = kGridDown - 1; y >= 1; y--) {
      if (code[y] != kEmpty || code[y - 1] == kEmpty) continue;
      MRect r;
      CalcBlobRect(x, y, &r);
      OffsetMRect(&r, 0, -12);
      DrawContent(p, &r, code[y - 1], 0, burn[y - 1]);
      code[y] = code[y - 1];
      burn[y] = burn[y - 1];
      code[y - 1] = kEmpty;
      burn[y - 1] = 0;
      CleanSpriteArea(p, &r);

      OffsetMRect(&r, 0, -24);
      SurfaceDrawBoard(p, &r);
      CleanSpriteArea(p, &r);
    }
  }
}

// Even half step: squashes run on, and everything over a gap moves down a row.
static bool DoFullStep(int p) {
  bool moved = false;
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = kGridDown - 1; y >= 1; y--) {
      const int s = suction[p][x][y];
      if (s >= kSquashFirst && s <= kSquashLast) {
        DrawCellAt(p, x, y, kSquashFrame[s - kSquashFirst]);
        suction[p][x][y]++;
        moved = true;
        continue;
      }
      if (grid[p][x][y] != kEmpty || grid[p][x][y - 1] == kEmpty) continue;

      grid[p][x][y] = grid[p][x][y - 1];
      charred[p][x][y] = charred[p][x][y - 1];
      grid[p][x][y - 1] = kEmpty;
      charred[p][x][y - 1] = 0;
      suction[p][x][y - 1] = kNoSuction;

      DrawCellAt(p, x, y, 0);
      MRect vacated;
      CalcBlobRect(x, y - 1, &vacated);
      SurfaceDrawBoard(p, &vacated);
      CleanSpriteArea(p, &vacated);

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

  SDLU_AcquireSurface(playerSurface[p]);
  bool settled = false;
  if (halfway[p])
    DrawHalfStep(p);
  else
    settled = !DoFullStep(p);
  SDLU_ReleaseSurface(playerSurface[p]);

  if (settled) {
    ResolveSuction(p);
    role[p] = kZapBlobs;
  }
}

void ResolveSuction(int p) {
  SDLU_AcquireSurface(playerSurface[p]);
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
        DrawCell(p, x, y);
      }
    }
  }
  SDLU_ReleaseSurface(playerSurface[p]);
}

void RedrawBoardContents(int p) {
  SDLU_AcquireSurface(playerSurface[p]);
  for (int y = 0; y < kGridDown; y++)
    for (int x = 0; x < kGridAcross; x++) DrawCell(p, x, y);
  SDLU_ReleaseSurface(playerSurface[p]);
}
