// The gray monitor: icons above a board for the grays it owes.
#include "show/graymonitor.h"

#include "board/state.h"
#include "chains/grays.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/graphics.h"
#include "video/gworld.h"

bool grayMonitorVisible[2] = {true, true};
MRect grayMonitorZRect;
MRect grayMonitorRect[2];
static SDL_Surface* smallGrayDrawSurface;
static int shownCount[2];  // the count of the debt each monitor shows

SDL_Surface* GrayMonitorSurface() { return smallGrayDrawSurface; }

static constexpr int kMonitorWidth = 144;
static constexpr int kMonitorHeight = 32;

void InitGrayMonitors() {
  grayMonitorZRect = {0, 0, kMonitorHeight, kMonitorWidth};
  grayMonitorRect[0] = grayMonitorZRect;
  grayMonitorRect[1] = grayMonitorZRect;
  // The centres mirror each other about the middle of the screen: 0.16 from the left and 0.84,
  // which is 0.16 from the right.
  CenterRectOnScreen(&grayMonitorRect[0], 0.16, 0.11);
  CenterRectOnScreen(&grayMonitorRect[1], 0.84, 0.11);

  SDL_Rect size;
  SDLU_MRectToSDLRect(&grayMonitorZRect, &size);
  smallGrayDrawSurface = SDLU_InitSurface(&size, 16);
  DrawPICTInSurface(smallGrayDrawSurface, picBoard);
}

// Compares how often the debt was counted, not its size, so a recount with the same result is
// drawn too. While the monitor is hidden ShowGrayMonitor returns before noting the count, and the
// change stays pending until it can be shown.
void ShowChangedGrayMonitor(short player) {
  if (grayCounts[player] != shownCount[player]) ShowGrayMonitor(player);
}

void ShowGrayMonitor(short player) {
  if (!grayMonitorVisible[player] || control[player] == kNobodyControl || !smallGrayDrawSurface) return;

  shownCount[player] = grayCounts[player];
  SDL_Rect area;
  SDLU_MRectToSDLRect(&grayMonitorZRect, &area);
  // The board's picture goes down first and wipes the icons of the previous debt.
  if (boardSurface[player]) {
    SDL_Rect source = area, dest = area;
    SDLU_BlitSurface(boardSurface[player], &source, smallGrayDrawSurface, &dest);
  }

  SDLU_AcquireSurface(smallGrayDrawSurface);
  int n = grayMonitor[player];
  MRect icon = {4, 4, 28, 28};
  // The debt is split into icons worth 24, then 6, then one double-width icon for the 1 to 5 left
  // over. A debt of 35 gives one of 24, one of 6 and a rest of 5, drawn as frames 16 and 17; a
  // rest of 1 uses frames 8 and 9.
  while (n > 23) {
    SurfaceDrawSprite(&icon, 4, 24);
    OffsetMRect(&icon, kBlobHorizSize, 0);
    n -= 24;
  }
  while (n > 5) {
    SurfaceDrawAlpha(&icon, kGray, kGray + 1, 0);
    OffsetMRect(&icon, kBlobHorizSize, 0);
    n -= 6;
  }
  if (n >= 1) {
    int frame = 8 + 2 * (n - 1);
    SurfaceDrawAlpha(&icon, kGray, kGray + 1, frame);
    OffsetMRect(&icon, kBlobHorizSize, 0);
    SurfaceDrawAlpha(&icon, kGray, kGray + 1, frame + 1);
  }
  SDLU_ReleaseSurface(smallGrayDrawSurface);

  SDL_Rect source = area, dest;
  SDLU_MRectToSDLRect(&grayMonitorRect[player], &dest);
  SDLU_BlitFrontSurface(smallGrayDrawSurface, &source, &dest);
}
