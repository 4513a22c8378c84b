// The keyboard controller: hold counters counted once a frame from the slots each
// key set holds, turned into moves, turns and the fast drop while a human's pair
// falls.
#include "control/keyselect.h"

#include <climits>

#include "board/moving.h"
#include "board/state.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"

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
