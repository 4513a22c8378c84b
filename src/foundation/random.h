// The game's random sources: a small linear congruential generator whose state can
// be swapped out, so the piece generator keeps a stream per player, and a second one
// of the same kind for the looks alone.
#pragma once

#include "foundation/match.h"

#include <cstdint>

inline auto& internalRandomSeed = match.internalRandomSeed;  // starts at 1; never reseeded from the time

int internalRandom();  // 0..32767
int RandomRange(double lo, double hi);
int RandomBefore(int n);  // 0..n-1

// What only changes pixels (the next windows' wobble, the portrait's glances and
// blinks, the start menu, the dialogs, the high-score screen) draws from a generator
// of its own: a repaint, a dialog or a menu never moves the match's random source,
// so two games of one match, or one match played again, draw the same numbers.
extern uint32_t cosmeticRandomSeed;  // starts at 1

int CosmeticRandomBefore(int n);  // 0..n-1
