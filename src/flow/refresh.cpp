// Full repaints of the game screen.
#include "flow/refresh.h"

#include "board/score.h"
#include "board/state.h"
#include "flow/level.h"
#include "show/graymonitor.h"
#include "show/nextwindow.h"
#include "show/opponent.h"
#include "show/scorewindow.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/blitter.h"
#include "video/gworld.h"

// Repaints the game screen from the back to the front: the backdrop goes down first because the
// windows and boards are drawn over it. Each board is copied whole, or covered with the backdrop
// when nobody plays it.
void RefreshAll() {
  DrawBackdrop();
  ShowGrayMonitor(0);
  ShowGrayMonitor(1);
  RefreshNext(0);
  RefreshNext(1);
  RefreshPlayerWindow(0);
  RefreshPlayerWindow(1);
  DrawFrozenOpponent();
  DrawStage();
  ShowScore(0);
  ShowScore(1);
}

void RefreshPlayerWindow(short p) {
  if (control[p] == kNobodyControl) {
    MaskRect(&playerWindowRect[p]);
    return;
  }
  const MRect whole = {0, 0, 312, 144};
  SetUpdateRect(p, &whole);
  UpdatePlayerWindow(p);
}

void MaskRect(MRect* r) {
  SDL_Rect area;
  // The same rectangle serves as source and destination, so the backdrop surface must line up with
  // the screen.
  SDLU_MRectToSDLRect(r, &area);
  SDL_Rect from = area;
  SDLU_BlitFrontSurface(backdropSurface, &from, &area);
}
