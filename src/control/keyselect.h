// The keyboard: each player's four bound keys, the per-frame hold counters and
// the keyboard controller of a falling pair.
#pragma once

#include "foundation/MTypes.h"
#include "foundation/match.h"

// Slot order of a player's four keys.
enum { kLeftKey = 0, kRightKey = 1, kDropKey = 2, kRotateKey = 3 };
constexpr int kKeySlots = 4;
constexpr int kKeyRepeatTicks = 12;  // ticks between sideways steps while a key is held

static_assert(sizeof(MKey) == 4, "the key table is stored as 32-bit codes");

extern MKey playerKeys[2][kKeySlots];               // the bindings in use
extern const MKey defaultPlayerKeys[2][kKeySlots];  // a / d / x / s and the arrows
inline auto& hitKey = match.hitKey;  // 0 up, n = frames held in a row
static_assert(sizeof hitKey == sizeof(short) * 2 * kKeySlots, "the match keeps a counter for every key slot");
inline auto& timeMove = match.timeMove;  // game tick of the next sideways step

// Samples the keyboard and the gamepads once per frame into hitKey and pauseKey
// (pad 0 holds player 0's slots, pad 1 player 1's; Start reads as Escape).
void CheckKeys();
// The same in two halves: which slots of each key set are held now (bit 1 << slot),
// and pauseKey; then one frame of the hold counters from such bits.
void ReadHeldKeys(uint8_t held[2]);
void CountHeldKeys(const uint8_t held[2]);
// Steers the player's falling pair from the hold counters.
void PlayerControl(int player);
