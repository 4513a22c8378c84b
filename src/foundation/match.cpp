#include "foundation/match.h"

#include <cstddef>
#include <cstring>

Match match;

namespace {

// The two pointers stand together, between the fields laid out alike on every machine.
static_assert(offsetof(Match, balloonChar) == offsetof(Match, autoPattern) + sizeof(const AutoPattern*),
              "the tutorial's two pointers stand side by side");
static_assert(offsetof(Match, balloonMsg) == offsetof(Match, balloonChar) + sizeof(char*),
              "the balloon's message follows its pointers");

void AddBytes(uint64_t* h, const void* from, std::size_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < count; i++) *h = (*h ^ bytes[i]) * 1099511628211ull;
}

// Where the balloon's next character stands in its message: in the match's own, or,
// for a copy of the live match, in the live one's.
int32_t BalloonPlace(const Match& m) {
  if (!m.balloonChar) return -1;
  const Match* const holders[2] = {&m, &match};
  for (const Match* in : holders) {
    const char* message = in->balloonMsg;
    if (m.balloonChar >= message && m.balloonChar <= message + sizeof in->balloonMsg)
      return static_cast<int32_t>(m.balloonChar - message);
  }
  return -2;
}

}  // namespace

// The bytes of the match in order but its two pointers, whose size and value differ
// from one machine (and one run) to the next: those are taken as where they stand.
// A desktop game and a browser thus agree on the digest of the same match.
uint64_t DigestMatch(const Match& m) {
  uint64_t h = 1469598103934665603ull;
  AddBytes(&h, &m, offsetof(Match, autoPattern));
  const int32_t places[2] = {m.autoPattern ? 1 : 0, BalloonPlace(m)};
  AddBytes(&h, places, sizeof places);
  AddBytes(&h, m.balloonMsg, sizeof m - offsetof(Match, balloonMsg));
  return h;
}

bool SameMatchButKeys(const Match& a, const Match& b) { return std::memcmp(&a, &b, offsetof(Match, hitKey)) == 0; }
