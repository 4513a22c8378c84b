// The window shows only the parts of the display that changed. Whatever the game draws
// through a whole computer round, the fades around it and a new stage, every pixel of
// the display must reach the window: a copy of the window is kept by copying the areas
// of each showing from the display, and at each showing it must equal the display.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/main.h"
#include "board/state.h"
#include "chains/victory.h"
#include "flow/level.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/keys.h"

namespace {

std::vector<Uint8> window;  // the display's bytes as the window last showed them
int windowPitch = 0, windowRows = 0;
long showings = 0, stalePixels = 0;

// Brings the copy in line with a display opened afresh (SDL shows a new window black).
void FitWindowTo(SDL_Surface* d) {
  if (d->pitch == windowPitch && d->h == windowRows) return;
  windowPitch = d->pitch;
  windowRows = d->h;
  window.assign(static_cast<size_t>(d->pitch) * d->h, 0);
}

void CopyShownAreas(const SDL_Rect* areas, int count) {
  SDL_Surface* d = SDLU_GetDisplaySurface();
  FitWindowTo(d);
  const int bytes = d->format->BytesPerPixel;
  const Uint8* pixels = static_cast<const Uint8*>(d->pixels);
  for (int i = 0; i < count; i++)
    for (int y = areas[i].y; y < areas[i].y + areas[i].h; y++) {
      const size_t at = static_cast<size_t>(y) * d->pitch + static_cast<size_t>(areas[i].x) * bytes;
      std::memcpy(window.data() + at, pixels + at, static_cast<size_t>(areas[i].w) * bytes);
    }
  // Everything drawn to the display before this showing has been queued by now.
  showings++;
  for (int y = 0; y < d->h; y++) {
    const size_t row = static_cast<size_t>(y) * d->pitch;
    if (std::memcmp(window.data() + row, pixels + row, static_cast<size_t>(d->w) * bytes) == 0) continue;
    for (int x = 0; x < d->w * bytes; x++) stalePixels += window[row + x] != pixels[row + x];
  }
}

TEST(Showing, EveryChangeOfTheDisplayReachesTheWindow) {
  LoadGameResources();
  window.clear();
  windowPitch = windowRows = 0;
  SDLU_SetShowHook(CopyShownAreas);
  SDLU_Present();  // the copy starts from the display as it is
  internalRandomSeed = 4321;
  showStartMenu = false;
  InitGame(kAIControl, kAIControl);
  BeginRound(true);
  QuickFadeIn(nullptr);
  for (int frame = 0; frame < 20000 && !(role[0] == kLosing || role[1] == kLosing); frame++) {
    RunOneFrame();
    AdvanceTicks(1);
  }
  PlayTicks(120);  // the losing board's columns leave, the winner's sweep
  QuickFadeOut(nullptr);
  SDLU_SetShowHook(nullptr);
  EXPECT_GT(showings, 1000);
  EXPECT_EQ(stalePixels, 0) << "bytes of the display that never reached the window";
}

}  // namespace
