// Inside the surface layer: what its parts (surfaces, display, input, test seams)
// share with one another. Nothing outside video/ includes this.
#pragma once

#include <SDL.h>

#if defined(__x86_64__)
#include <immintrin.h>
// The hottest rows are compiled twice, once for AVX2; the processor picks at start.
#define QUARVEL_WITH_AVX2 1
#define QUARVEL_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUARVEL_WITH_AVX2 0
#define QUARVEL_AVX2_CLONES
#endif

#include "video/SDLUInput.h"

inline Uint16* SDLUi_RowOf(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// The display's side of event pumping.
void SDLUi_ShowPendingAreas();      // shows the areas presented since the last showing
void SDLUi_MarkExposed();           // the window was uncovered: show it whole next time
void SDLUi_RequestDisplaySwitch();  // Alt+Enter, made by SDLUi_HandleDisplaySwitch
void SDLUi_HandleDisplaySwitch();   // outside SDL's event pump, with a resize asked for
void SDLUi_RequestResize(int w, int h);  // the window manager's new window size
void SDLUi_SetMouse(int x, int y, bool buttonDown);
// A point of the display in the game's screen: the picture's place and scale taken off
// (outside the picture, past the screen's edge).
void SDLUi_DisplayToScreen(int* x, int* y);

// The test seams' state, read by time and input.
extern bool virtualClockOn;
extern Uint32 virtualMs;
extern bool scriptedInputOn;
extern Uint8 scriptedKeys[SDLK_LAST];
extern Uint32 scriptedPads[kMaxPads];
extern void (*tickHook)();
extern void (*showHook)(const SDL_Rect* areas, int count);
extern bool presentingOn;
