#include "foundation/match.h"

#include <cstddef>

Match match;

static uint64_t DigestBytes(const Match& m, std::size_t size) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m);
  uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

uint64_t DigestMatch(const Match& m) { return DigestBytes(m, sizeof m); }

uint64_t DigestMatchWithoutKeys(const Match& m) { return DigestBytes(m, offsetof(Match, hitKey)); }
