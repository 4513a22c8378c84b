// The keyboard and mouse queries shared by every screen, waiting for release and
// for focus, and the screen fades.
#include "video/keys.h"

#include "foundation/gameticks.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"

// Key queries pump the pending events before they read the key table, so the answer reflects the
// keys held at the moment of the call. The waits loop on such queries until the input is let go or
// the window is in front again. The fades step the display brightness once per tick and block the
// caller until they are done.
void (*exitKeyHook)() = nullptr;

// ---- Keyboard and mouse queries ----------------------------------------------------

bool AnyKeyIsPressed() {
  SDLU_PumpEvents();
  int count = 0;
  const Uint8* keys = SDLU_GetKeyState(&count);
  // A held key at index 128 or higher does not count here.
  if (count > 128) count = 128;
  for (int i = 0; i < count; i++)
    if (keys[i]) return true;
  return false;
}

bool ControlKeyIsPressed() {
  SDLU_PumpEvents();
  const Uint8* keys = SDLU_GetKeyState(nullptr);
  return keys[SDLK_RCTRL] || keys[SDLK_LCTRL];
}

bool OptionKeyIsPressed() {
  SDLU_PumpEvents();
  const Uint8* keys = SDLU_GetKeyState(nullptr);
  return keys[SDLK_RALT] || keys[SDLK_LALT];
}

bool ExitKeyIsPressed() {
  if (exitKeyHook) exitKeyHook();
  SDLU_PumpEvents();
  const Uint8* keys = SDLU_GetKeyState(nullptr);
  return keys[SDLK_ESCAPE] != 0;
}

void WaitForRelease() {
  do {
    SDLU_Yield();
  } while (AnyKeyIsPressed() || SDLU_Button());
}

void WaitForRegainFocus() {
  do {
    SDLU_PumpEvents();
    SDLU_Delay(50);
  } while (!SDLU_IsForeground());
  DoFullRepaint();
}

// ---- Fades --------------------------------------------------------------------

void QuickFadeIn(MRGBColor* color) {
  (void)color;
  float brightness = 0.0f;
  while (brightness < 1.0f) {
    SDLU_SetBrightness(brightness);
    // One step per change of the tick count: 0.04 a tick makes a fade of about 25 ticks.
    const unsigned int start = MTickCount();
    while (MTickCount() == start) SDLU_Yield();
    brightness += 0.04f;
  }
  // The loop leaves before it shows the value that reached 1, so the last step is set here.
  SDLU_SetBrightness(brightness);
}

void QuickFadeOut(MRGBColor* color) {
  (void)color;
  float brightness = 1.0f;
  while (brightness > 0.0f) {
    SDLU_SetBrightness(brightness);
    const unsigned int start = MTickCount();
    while (MTickCount() == start) SDLU_Yield();
    brightness -= 0.04f;
  }
  SDLU_SetBrightness(brightness);
}

