// Cells drawn on the board layer and let through to the sprite layer.
#include "show/cells.h"

#include "chains/grays.h"
#include "chains/hints.h"
#include "video/SDLU.h"
#include "video/graphics.h"
#include "video/gworld.h"

// The frame a landed candy shows at each step of its squash, by `suction` from
// kSquashFirst + 1; at kSquashFirst it has just landed and shows its plain face.
static const int kSquashFrame[8] = {0, 17, 0, 18, 0, 17, 0, 18};

static int FrameOfCell(int player, int x, int y) {
  const int s = suction[player][x][y];
  if (s == kSquashFirst) return 0;
  if (s > kSquashFirst && s <= kSquashLast + 1) return kSquashFrame[s - kSquashFirst - 1];
  return s;
}

// One cell's content into the current surface at r: a gray shows the board through
// it; anything else is a candy (or nothing) over the background.
static void DrawContent(int player, const MRect* r, int code, int frame, int burn) {
  if (code == kGray) {
    SurfaceDrawBoard(player, r);
    SurfaceDrawAlpha(r, kGray, kGray + 1, 0);
  } else {
    SurfaceDrawBlob(player, r, code, frame, burn);
  }
}

static void DrawCell(int player, int x, int y) {
  MRect r;
  CalcBlobRect(x, y, &r);
  DrawContent(player, &r, grid[player][x][y], FrameOfCell(player, x, y), charred[player][x][y]);
  CleanSpriteArea(player, &r);
}

// Odd half step of settling: everything hanging over a gap is drawn half a cell lower.
static void DrawHalfStep(int player) {
  for (int x = 0; x < kGridAcross; x++) {
    signed char code[kGridDown], burn[kGridDown];
    for (int y = 0; y < kGridDown; y++) {
      code[y] = grid[player][x][y];
      burn[y] = charred[player][x][y];
    }
    for (int y = kGridDown - 1; y >= 1; y--) {
      if (code[y] != kEmpty || code[y - 1] == kEmpty) continue;
      MRect r;
      CalcBlobRect(x, y, &r);
      OffsetMRect(&r, 0, -12);
      DrawContent(player, &r, code[y - 1], 0, burn[y - 1]);
      code[y] = code[y - 1];
      burn[y] = burn[y - 1];
      code[y - 1] = kEmpty;
      burn[y - 1] = 0;
      CleanSpriteArea(player, &r);

      OffsetMRect(&r, 0, -24);
      SurfaceDrawBoard(player, &r);
      CleanSpriteArea(player, &r);
    }
  }
}

static bool AnyCell(const CellMask& cells) {
  for (const auto& column : cells.cell)
    for (bool marked : column)
      if (marked) return true;
  return false;
}

void ShowCells(int player, const CellMask& cells) {
  if (!AnyCell(cells)) return;
  SDLU_AcquireSurface(playerSurface[player]);
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++)
      if (cells.cell[x][y]) DrawCell(player, x, y);
  SDLU_ReleaseSurface(playerSurface[player]);
}

void ShowBoardChanges(int player) {
  ShowCells(player, cellsToShow[player]);
  cellsToShow[player] = CellMask{};
  if (!halfStepToShow[player]) return;
  halfStepToShow[player] = false;
  SDLU_AcquireSurface(playerSurface[player]);
  DrawHalfStep(player);
  SDLU_ReleaseSurface(playerSurface[player]);
}

void RedrawBoardContents(int player) {
  cellsToShow[player] = CellMask{};  // drawn now, as every cell
  SDLU_AcquireSurface(playerSurface[player]);
  for (int y = 0; y < kGridDown; y++)
    for (int x = 0; x < kGridAcross; x++) DrawCell(player, x, y);
  SDLU_ReleaseSurface(playerSurface[player]);
}

void ShowGlowingBlobs(int player) {
  SDLU_AcquireSurface(playerSurface[player]);
  for (int x = 0; x < kGridAcross; x++) {
    if (rowBounce[player][x] != -1) continue;
    for (int y = 0; y < kGridDown; y++) {
      const int code = grid[player][x][y];
      // Only candies carry a glow colour; anything else marked is left as it is.
      if (!glow[player][x][y] || code == kEmpty || code > 8 || code < 0) continue;
      MRect r;
      CalcBlobRect(x, y, &r);
      const int frame = suction[player][x][y];
      SurfaceDrawBlob(player, &r, code, frame, charred[player][x][y]);
      SurfaceDrawColor(&r, code, frame, glowColors[code][0], glowColors[code][1], glowColors[code][2],
                       glowArray[hintGlow]);
      CleanSpriteArea(player, &r);
    }
  }
  SDLU_ReleaseSurface(playerSurface[player]);
}
