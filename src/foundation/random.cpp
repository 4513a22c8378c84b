/*
 * Steps a 32-bit state and scales 15 of its bits into a range.
 */
#include "foundation/random.h"

uint32_t internalRandomSeed = 1;

int internalRandom() {
  internalRandomSeed = internalRandomSeed * 1103515245u + 12345u;
  return static_cast<int>((internalRandomSeed >> 16) & 0x7FFF);
}

int RandomRange(double lo, double hi) {
  const long double r = internalRandom() / 32768.0L;
  // For 0 to 5, the largest draw gives 5.9998, cut to 5.
  return static_cast<int>(static_cast<long double>(lo) + (static_cast<long double>(hi) + 1 - lo) * r);
}

int RandomBefore(int n) { return RandomRange(0, n - 1); }
