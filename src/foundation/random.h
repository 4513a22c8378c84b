// The game's one random source: a small linear congruential generator whose
// state can be swapped out, so the piece generator keeps a stream per player.
#pragma once

#include <cstdint>

extern uint32_t internalRandomSeed;  // starts at 1; never reseeded from the time

int internalRandom();  // 0..32767
int RandomRange(double lo, double hi);
int RandomBefore(int n);  // 0..n-1
