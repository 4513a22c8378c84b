// Falling, landing, bouncing and shimmering grays on the board's two layers.
#include "show/grays.h"

#include "board/moving.h"
#include "board/state.h"
#include "chains/grays.h"
#include "show/vaporize.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"

// The bottom edge of the lowest row in pixels; bouncing stacks are built upward from it.
static constexpr int kFloor = 312;

static void ColumnRect(int column, int top, int bottom, MRect* r) {
  r->top = static_cast<short>(top);
  r->bottom = static_cast<short>(bottom);
  r->left = static_cast<short>(column * kBlobHorizSize);
  r->right = static_cast<short>(column * kBlobHorizSize + kBlobHorizSize);
}

// The grays of a column that landed in this step, on the board layer: the cells above
// where the stack stood that now hold grays.
static void DrawLandedGrays(int player, int column, int count) {
  SDLU_AcquireSurface(playerSurface[player]);
  for (int i = 0; i < count; i++) {
    // Counts upward from the cell just above the old stack: with splat at 10 and three grays, rows
    // 9, 8 and 7. It stops at the board's top or at the first cell that holds no gray.
    const int y = splat[player][column] - 1 - i;
    if (y < 0 || grid[player][column][y] != kGray) break;
    MRect r;
    CalcBlobRect(column, y, &r);
    SurfaceDrawAlpha(&r, kGray, kGray + 1, 0);
    CleanSpriteArea(player, &r);
  }
  SDLU_ReleaseSurface(playerSurface[player]);
}

// grayAir is the bottom edge of the lowest falling gray, and each further gray hangs one cell
// higher. The area is cleaned before each is drawn, because the gray lets what lies under it show
// through.
static void DrawFallingGrays(int player, int column) {
  SDLU_AcquireSurface(playerSpriteSurface[player]);
  for (int i = 0; i < grays[player][column]; i++) {
    const int bottom = grayAir[player][column] - kBlobVertSize * i;
    MRect r;
    ColumnRect(column, bottom - kBlobVertSize, bottom, &r);
    CleanSpriteArea(player, &r);
    SurfaceDrawAlpha(&r, kGray, kGray + 1, 0);
  }
  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

// Only these frames may index bounceSpacing; a column at rest has -1.
static bool Bouncing(int frame) { return frame >= 0 && frame < kBounceFrames; }

// The bouncing columns at the frames they show, with their splats, on the sprite layer.
static void DrawBounces(int player, const int frames[kGridAcross]) {
  SDLU_AcquireSurface(playerSpriteSurface[player]);

  // The passes stay apart: every old splat is cleaned before any column is drawn, and the new
  // splats go on last, over the finished columns.
  for (int c = 0; c < kGridAcross; c++)
    if (Bouncing(frames[c])) CleanSplat(player, c, splat[player][c], frames[c]);

  for (int c = 0; c < kGridAcross; c++) {
    if (!Bouncing(frames[c])) continue;
    const double s = bounceSpacing[frames[c]];
    const int h = GetRowHeight(player, c);
    MRect r;
    ColumnRect(c, h * kBlobVertSize, kFloor, &r);
    // A squeezed stack does not fill its whole height, so the bare board is laid down first.
    SurfaceDrawBoard(player, &r);
    SetUpdateRect(player, &r);

    // Kept as a fraction so that rounding does not add up over the stack; only the drawn position
    // is cut to whole pixels. A spacing of -18 puts each cell 18 pixels above the one below it,
    // overlapping it.
    double top = kFloor - kBlobVertSize;
    for (int y = kGridDown - 1; y >= h; y--, top += s) {
      const int t = static_cast<int>(top);
      ColumnRect(c, t, t + kBlobVertSize, &r);
      const int code = grid[player][c][y];
      if (code == kGray) {
        SurfaceDrawAlpha(&r, kGray, kGray + 1, blinkList[blinkStage[player]]);
      } else {
        int frame = suction[player][c][y];
        // Candies closer together than 21 pixels take the squashed frame, unless their suction
        // already gives them another one.
        if (code >= kFirstColor && code <= kLastColor && frame == kNoSuction && s > -21.0) frame = 17;
        SurfaceDrawBlob(player, &r, code, frame, charred[player][c][y]);
      }
    }
  }

  for (int c = 0; c < kGridAcross; c++)
    if (Bouncing(frames[c])) DrawSplat(player, c, splat[player][c], frames[c]);

  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

// Each step is drawn once, since its mark is cleared first. The grays are wiped from where they
// were before the step, then drawn lower on the sprite layer or, if none is left in the air, on
// the board layer.
void ShowGrayStep(int player) {
  GrayStep& step = grayStepToShow[player];
  if (!step.taken) return;
  step.taken = false;

  for (int c = 0; c < kGridAcross; c++) {
    if (step.graysBefore[c] <= 0) continue;
    MRect r;
    ColumnRect(c, step.airBefore[c] - kBlobVertSize * step.graysBefore[c], step.airBefore[c], &r);
    CleanSpriteArea(player, &r);
    if (grays[player][c] > 0)
      DrawFallingGrays(player, c);
    else
      DrawLandedGrays(player, c, step.graysBefore[c]);
  }
  // Uses the bounce frames noted in the step, not the current ones in rowBounce.
  DrawBounces(player, step.bounceBefore);
}

void ShowBlinkingGrays(int player) {
  SDLU_AcquireSurface(playerSurface[player]);
  for (int c = 0; c < kGridAcross; c++) {
    // Bouncing columns live on the sprite layer, and the cleaning below would wipe them.
    if (rowBounce[player][c] != -1) continue;
    for (int y = 0; y < kGridDown; y++) {
      if (grid[player][c][y] != kGray || suction[player][c][y] != kNoSuction) continue;
      MRect r;
      CalcBlobRect(c, y, &r);
      // The gray is blended, so without a fresh board under it the previous shimmer stage would
      // show through.
      SurfaceDrawBoard(player, &r);
      SurfaceDrawAlpha(&r, kGray, kGray + 1, blinkList[blinkStage[player]]);
      CleanSpriteArea(player, &r);
    }
  }
  SDLU_ReleaseSurface(playerSurface[player]);
}
