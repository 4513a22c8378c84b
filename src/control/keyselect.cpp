// The keyboard controller: hold counters sampled once a frame, turned into
// moves, turns and the fast drop while a human's pair falls. A gamepad counts as
// its player's keys.
#include "control/keyselect.h"

#include <climits>

#include "board/moving.h"
#include "board/state.h"
#include "foundation/gameticks.h"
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

void CountHeldKeys(const uint8_t held[2]) {
  for (int player = 0; player < 2; player++) {
    for (int slot = 0; slot < kKeySlots; slot++) {
      if (held[player] & (1 << slot)) {
        // A key held for ages stays "held", never wrapping round to a fresh press.
        if (hitKey[player][slot] < SHRT_MAX) hitKey[player][slot]++;
      } else {
        hitKey[player][slot] = 0;
      }
    }
  }
}

void CheckKeys() {
  uint8_t held[2];
  ReadHeldKeys(held);
  CountHeldKeys(held);
}

void PlayerControl(int player) {
  // A lone player may use either key set; two players each read their own.
  int sets[2] = {player, player};
  int setCount = 1;
  if (players == 1) {
    sets[0] = 0;
    sets[1] = 1;
    setCount = 2;
  }

  bool left = false, right = false, rotate = false, dropPress = false, dropHeld = false;
  for (int i = 0; i < setCount; i++) {
    const short* keys = hitKey[sets[i]];
    left = left || keys[kLeftKey] != 0;
    right = right || keys[kRightKey] != 0;
    rotate = rotate || keys[kRotateKey] == 1;
    dropPress = dropPress || keys[kDropKey] == 1;
    dropHeld = dropHeld || keys[kDropKey] != 0;
  }

  const int now = GameTickCount();
  if (left) {
    if (now >= timeMove[player]) {
      timeMove[player] += kKeyRepeatTicks;
      if (CanGoLeft(player)) GoLeft(player);
    }
  }
  if (right) {
    if (now >= timeMove[player]) {
      timeMove[player] += kKeyRepeatTicks;
      if (CanGoRight(player)) GoRight(player);
    }
  }
  if (!left && !right) timeMove[player] = now;

  if (rotate && CanRotate(player)) DoRotate(player);

  if (dropPress) DoDrop(player);
  if (!dropHeld) StopDrop(player);
}
