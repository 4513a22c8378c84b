/*
 * Steps one of two separate seeds and scales the 15-bit draw into an inclusive range.
 */
#include "foundation/random.h"

uint32_t cosmeticRandomSeed = 1;

static int NextRandom(uint32_t* seed) {
  *seed = *seed * 1103515245u + 12345u;
  return static_cast<int>((*seed >> 16) & 0x7FFF);
}

static int RangeOf(uint32_t* seed, double lo, double hi) {
  const long double r = NextRandom(seed) / 32768.0L;
  // With lo 0 and hi 6, a draw of 16384 makes r 0.5, and 7 * 0.5 = 3.5 is cut to 3.
  return static_cast<int>(static_cast<long double>(lo) + (static_cast<long double>(hi) + 1 - lo) * r);
}

int internalRandom() { return NextRandom(&internalRandomSeed); }

int RandomRange(double lo, double hi) { return RangeOf(&internalRandomSeed, lo, hi); }

int RandomBefore(int n) { return RandomRange(0, n - 1); }

int CosmeticRandomBefore(int n) { return RangeOf(&cosmeticRandomSeed, 0, n - 1); }
