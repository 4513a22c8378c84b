// Inside the surface layer: what its parts (surfaces, display, input, test seams)
// share with one another. Nothing outside video/ includes this.
#pragma once

#include <SDL.h>

#include "video/SDLUInput.h"

inline Uint16* SDLUi_RowOf(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// The display's side of event pumping.
void SDLUi_ShowPendingAreas();      // shows the areas presented since the last showing
void SDLUi_MarkExposed();           // the window was uncovered: show it whole next time
void SDLUi_RequestDisplaySwitch();  // Alt+Enter, made by SDLUi_HandleDisplaySwitch
void SDLUi_HandleDisplaySwitch();   // outside SDL's event pump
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
