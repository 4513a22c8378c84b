// Settled candies drawn on the board layer and let through to the sprite layer.
#include "show/cells.h"

#include "chains/grays.h"
#include "chains/hints.h"
#include "video/SDLU.h"
#include "video/graphics.h"
#include "video/gworld.h"

static bool AnyCell(const CellMask& cells) {
  for (const auto& column : cells.cell)
    for (bool marked : column)
      if (marked) return true;
  return false;
}

void ShowCells(int player, const CellMask& cells) {
  if (!AnyCell(cells)) return;
  SDLU_AcquireSurface(playerSurface[player]);
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      if (!cells.cell[x][y]) continue;
      MRect r;
      CalcBlobRect(x, y, &r);
      SurfaceDrawBlob(player, &r, grid[player][x][y], suction[player][x][y], charred[player][x][y]);
      CleanSpriteArea(player, &r);
    }
  }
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
