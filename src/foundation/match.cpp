#include "foundation/match.h"

#include <cstddef>
#include <cstring>

Match match;

static uint64_t DigestBytes(uint64_t h, const void* from, std::size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < size; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The bytes in order, each of the two pointers as eight bytes whatever its width, so
// that a game built for 32 bits (the page) and one for 64 bits (the desktop) agree on
// the digest of one match.
uint64_t DigestMatch(const Match& m) {
  static_assert(offsetof(Match, balloonChar) == offsetof(Match, autoPattern) + sizeof(void*) &&
                    offsetof(Match, balloonMsg) == offsetof(Match, balloonChar) + sizeof(void*),
                "the two pointers stand side by side");
  uint64_t h = DigestBytes(1469598103934665603ull, &m, offsetof(Match, autoPattern));
  const uint64_t pointers[2] = {reinterpret_cast<uintptr_t>(m.autoPattern), reinterpret_cast<uintptr_t>(m.balloonChar)};
  for (uint64_t p : pointers) {
    unsigned char wide[8];
    for (int i = 0; i < 8; i++) wide[i] = static_cast<unsigned char>(p >> (8 * i));
    h = DigestBytes(h, wide, sizeof wide);
  }
  return DigestBytes(h, &m.balloonMsg, sizeof m - offsetof(Match, balloonMsg));
}

bool SameMatchButKeys(const Match& a, const Match& b) { return std::memcmp(&a, &b, offsetof(Match, hitKey)) == 0; }
