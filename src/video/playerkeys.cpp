// The key bindings and the once-a-frame reading of the keyboard and the gamepads.
#include "video/playerkeys.h"

#include "foundation/run.h"
#include "video/SDLUInput.h"

const MKey defaultPlayerKeys[2][kKeySlots] = {
    {SDLK_a, SDLK_d, SDLK_x, SDLK_s},
    {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP},
};

MKey playerKeys[2][kKeySlots] = {
    {SDLK_a, SDLK_d, SDLK_x, SDLK_s},
    {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP},
};

static bool KeyIsDown(const Uint8* state, int count, MKey key) {
  // A binding read from a damaged preferences file may lie outside SDL's table.
  return key >= 0 && static_cast<int>(key) < count && state[key] != 0;
}

void ReadHeldKeys(uint8_t held[2]) {
  SDLU_PumpEvents();
  int count = 0;
  const Uint8* state = SDLU_GetKeyState(&count);

  // A gamepad holds a slot as its key would: the first pad player 0's, the second player 1's.
  static const Uint32 kPadActionOfSlot[kKeySlots] = {kPadLeft, kPadRight, kPadDrop, kPadRotate};
  for (int player = 0; player < 2; player++) {
    const Uint32 pad = SDLU_GetPadButtons(player);
    held[player] = 0;
    for (int slot = 0; slot < kKeySlots; slot++)
      if (KeyIsDown(state, count, playerKeys[player][slot]) || (pad & kPadActionOfSlot[slot]) != 0)
        held[player] = static_cast<uint8_t>(held[player] | 1 << slot);
  }

  pauseKey = KeyIsDown(state, count, SDLK_ESCAPE);
}
