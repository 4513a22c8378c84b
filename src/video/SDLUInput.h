// The surface layer's input: events, time, the mouse, typing, keys and gamepads.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

// ---- Gamepads ----------------------------------------------------------------------
// Up to two pads present at start. Each reads as a set of actions: left and right from
// the d-pad or the left stick, drop from down on either or a shoulder button, rotate
// from the two lower face buttons, and Start, which the key state also shows as Escape
// and which, pressed afresh while typing is watched, is typed as Escape.
// For the menus and dialogs a pad also reads up (d-pad or stick), A (the lower face
// button that confirms) and B (the one that goes back); while typing is watched, a
// fresh press of the d-pad is typed as an arrow key, A as Return, B and Start as Escape.
enum {
  kPadLeft = 1,
  kPadRight = 2,
  kPadDrop = 4,
  kPadRotate = 8,
  kPadStart = 16,
  kPadUp = 32,
  kPadConfirm = 64,
  kPadBack = 128
};
constexpr int kMaxPads = 2;
int SDLU_OpenPads();                 // opens the pads present; returns how many
void SDLU_ClosePads();
Uint32 SDLU_GetPadButtons(int pad);  // the pad's actions held now; 0 for a pad not there
// The actions of a pad from its raw state (the layer's mapping, tests check it).
Uint32 SDLU_PadActions(const Sint16* axes, int axisCount, Uint8 hat, const Uint8* buttons, int buttonCount);

// ---- Time --------------------------------------------------------------------------
Uint32 SDLU_GetTicks();     // SDL's millisecond counter, or the virtual clock
void SDLU_Delay(Uint32 ms);  // sleeps, or moves the virtual clock on

// ---- Input and time slicing --------------------------------------------------------
void SDLU_PumpEvents();
void SDLU_Yield();
void SDLU_GetMouse(MPoint* out);
// The left button: down now, or pressed since the last call (a press and release
// between two reads is one click, read once; a press no screen read for two ticks
// lapses). Losing the focus or the window forgets the button, whose release the
// game would not see.
bool SDLU_Button();
bool SDLU_IsForeground();
void SDLU_StartWatchingTyping();
void SDLU_StopWatchingTyping();
bool SDLU_CheckTyping(char* ascii, SDLKey* key);
int SDLU_EventFilter(const SDL_Event* e);
// What the event filter tells the game: the window was closed or Alt+F4 pressed; the
// window lost (false) or regained (true) the keyboard focus.
void SDLU_SetQuitHook(void (*hook)());
void SDLU_SetFocusHook(void (*hook)(bool gained));
// SDL's key array, or the scripted one; while a pad holds Start, a copy with Escape down.
Uint8* SDLU_GetKeyState(int* numkeys);
// The key's name as the keyboard labels it (SDL's name for the layout), in letters,
// digits, spaces and , . ' - / + only: a sign the small fonts lack is spelled out
// ("semicolon"), and so is a letter beyond ASCII ("e acute").
const char* SDLU_GetKeyName(int key);
// Called on every SDLU_Yield, so that modal screens keep a network connection alive.
void SDLU_SetYieldHook(void (*hook)());
// While set, the key state reads `keys` (SDLK_LAST entries) and the pads read nothing:
// an online match plays both players' keys of a tick through it.
void SDLU_SetInputOverride(const Uint8* keys);
