// The surface layer's seams for scenario tests: a virtual clock, scripted keys,
// pads and mouse, injected events and a hook on every time slice.
#include "video/SDLUSeams.h"

#include <cstring>

#include "video/SDLUPrivate.h"

bool virtualClockOn = false;
Uint32 virtualMs = 0;
bool scriptedInputOn = false;
Uint8 scriptedKeys[SDLK_LAST];
Uint32 scriptedPads[kMaxPads];
void (*tickHook)() = nullptr;
void (*showHook)(const SDL_Rect* areas, int count) = nullptr;
bool presentingOn = true;

// ---- Seams for scenario tests ------------------------------------------------------

void SDLU_UseVirtualClock(bool on) {
  if (on && !virtualClockOn) virtualMs = SDL_GetTicks();
  virtualClockOn = on;
}

void SDLU_AdvanceVirtualClock(Uint32 ms) { virtualMs += ms; }
void SDLU_SetVirtualTicks(Uint32 ms) { virtualMs = ms; }

void SDLU_UseScriptedInput(bool on) {
  scriptedInputOn = on;
  if (on) SDLU_ScriptReleaseAllKeys();
}

void SDLU_ScriptKey(int key, bool down) {
  if (key <= SDLK_UNKNOWN || key >= SDLK_LAST) return;
  const bool pressed = down && !scriptedKeys[key];
  scriptedKeys[key] = down ? 1 : 0;
  if (pressed) {
    // A press also arrives as an event, as a real one does, so typing sees it too.
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    e.key.keysym.unicode = key < 128 ? static_cast<Uint16>(key) : 0;
    SDLU_EventFilter(&e);
  }
}

void SDLU_ScriptPad(int pad, Uint32 actions) {
  if (pad >= 0 && pad < kMaxPads) scriptedPads[pad] = actions;
}

void SDLU_ScriptReleaseAllKeys() {
  std::memset(scriptedKeys, 0, sizeof scriptedKeys);
  std::memset(scriptedPads, 0, sizeof scriptedPads);
}

void SDLU_ScriptMouse(int x, int y, bool buttonDown) { SDLUi_SetMouse(x, y, buttonDown); }

void SDLU_InjectEvent(const SDL_Event* e) { SDLU_EventFilter(e); }

void SDLU_SetTickHook(void (*hook)()) { tickHook = hook; }
void SDLU_SetShowHook(void (*hook)(const SDL_Rect* areas, int count)) { showHook = hook; }
void SDLU_SetPresenting(bool on) { presentingOn = on; }

