#include "foundation/match.h"

#include <cstddef>
#include <cstring>

Match match;

uint64_t DigestMatch(const Match& m) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m);
  uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < sizeof m; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

bool SameMatchButKeys(const Match& a, const Match& b) { return std::memcmp(&a, &b, offsetof(Match, hitKey)) == 0; }
