// The keys each player has bound, and the keyboard and gamepads read once a frame
// into the slots each key set holds.
#pragma once

#include <cstdint>

#include "foundation/MTypes.h"
#include "foundation/keyslots.h"

static_assert(sizeof(MKey) == 4, "the key table is stored as 32-bit codes");

extern MKey playerKeys[2][kKeySlots];               // the bindings in use
extern const MKey defaultPlayerKeys[2][kKeySlots];  // a / d / x / s and the arrows

// Which slots of each key set are held now (bit 1 << slot), and pauseKey (pad 0
// holds player 0's slots, pad 1 player 1's; Start reads as Escape).
void ReadHeldKeys(uint8_t held[2]);
