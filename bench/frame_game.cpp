/*
 * Brings the game up once, by default without a real screen or sound device, then lets benchmarks
 * step its virtual clock.
 */
#include "frame_game.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"

void StartBenchGame() {
  static bool started = false;
  if (started) return;
  started = true;
  // The last argument of 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
    std::exit(1);
  }
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  SDL_SetEventFilter(SDLU_EventFilter);
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  std::snprintf(QuarvelResources, sizeof QuarvelResources, "%s", data ? data : QUARVEL_BENCH_DATA);
  char folder[] = "/tmp/quarvel-bench-XXXXXX";
  if (mkdtemp(folder)) std::snprintf(PreferenceResource, sizeof PreferenceResource, "%s/", folder);
  SDLU_UseVirtualClock(true);
  SDLU_SetVirtualTicks(100000);
  SDLU_UseScriptedInput(true);
  frontSurface = SDLU_OpenScreen(false);
}

void AdvanceBenchTicks(unsigned int ticks) {
  // A clock step need not equal a tick, so the clock moves by 1 until the counter reaches the
  // target.
  const unsigned int target = MTickCount() + ticks;
  while (MTickCount() < target) SDLU_AdvanceVirtualClock(1);
}
