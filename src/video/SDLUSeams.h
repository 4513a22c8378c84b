// Seams for scenario tests in the surface layer. Only the tests include this.
#pragma once

#include <SDL.h>

// ---- Seams for scenario tests ------------------------------------------------------
// The virtual clock: while on, SDLU_GetTicks reads it, SDLU_Delay advances it, and
// SDLU_Yield moves it on by its 2 ms.
void SDLU_UseVirtualClock(bool on);
void SDLU_AdvanceVirtualClock(Uint32 ms);
void SDLU_SetVirtualTicks(Uint32 ms);
// Scripted input: while on, the key state comes from the scripted array and the pads
// from the virtual pads.
void SDLU_UseScriptedInput(bool on);
void SDLU_ScriptKey(int key, bool down);  // a press is also delivered as a key event
void SDLU_ScriptPad(int pad, Uint32 actions);  // kPad... bits held on a virtual pad
void SDLU_ScriptReleaseAllKeys();              // the keys and the virtual pads
void SDLU_ScriptMouse(int x, int y, bool buttonDown);
void SDLU_InjectEvent(const SDL_Event* e);  // runs the event filter on e
// Called on every SDLU_Yield and every real event poll; tests script input over time with it.
void SDLU_SetTickHook(void (*hook)());
// Called with the display areas of every showing of the window, just before SDL copies them.
void SDLU_SetShowHook(void (*hook)(const SDL_Rect* areas, int count));
// Off, the game's screen is drawn as ever but never copied to the display: a fuzzer
// that checks what the game draws spends most of its time there otherwise.
void SDLU_SetPresenting(bool on);
