// The keyboard controller: the per-frame hold counters of each player's four key
// slots and the moves they make of a falling pair.
#pragma once

#include "foundation/MTypes.h"
#include "foundation/keyslots.h"
#include "foundation/match.h"

constexpr int kKeyRepeatTicks = 12;  // ticks between sideways steps while a key is held

inline auto& hitKey = match.hitKey;  // 0 up, n = frames held in a row
static_assert(sizeof hitKey == sizeof(short) * 2 * kKeySlots, "the match keeps a counter for every key slot");
inline auto& timeMove = match.timeMove;  // game tick of the next sideways step

// One frame of the hold counters from the slots each key set holds (bit 1 << slot).
void CountHeldKeys(const uint8_t held[2]);
// Steers the player's falling pair from the hold counters.
void PlayerControl(int player);
