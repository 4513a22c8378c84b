// What SDL itself costs to show the window once, whatever the game drew: a 640 x 480
// display of the game's depth in the presentation the game chooses without a graphics
// card, one 24 x 24 cell changed and shown per tick. Needs a display (scripts/perf-report
// runs it under Xvfb); prints the processor time per showing for a 32-bit and a 16-bit
// display.
//   bench/present_bench [SHOWINGS]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

double ProcessMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int showings = argc > 1 ? std::atoi(argv[1]) : 300;
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "false", 0);
  for (int depth : {32, 16}) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
      std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
      return 1;
    }
    SDL_Surface* display = SDL_SetVideoMode(640, 480, depth, SDL_SWSURFACE);
    if (!display) {
      std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
      return 1;
    }
    const double start = ProcessMilliseconds();
    for (int i = 0; i < showings; i++) {
      SDL_Rect cell = {static_cast<Sint16>(24 * (i % 20)), 100, 24, 24};
      SDL_FillRect(display, &cell, static_cast<Uint32>(i * 2654435761u));
      SDL_UpdateRect(display, cell.x, cell.y, cell.w, cell.h);
      SDL_PumpEvents();
      SDL_Delay(16);
    }
    const double ms = (ProcessMilliseconds() - start) / showings;
    std::printf("Showing depth=%d cpu_ms_per_showing=%.3f\n", depth, ms);
    SDL_Quit();
  }
  return 0;
}
