// One tick of a match. A tick is played with the keys held at it and the game clock
// standing at it: the boards, the computer, the tutorial's script and the balloon
// take every step that is due, and then every step that became due at once, until a
// frame changes nothing more. Local play, online matches, the tests and the
// benchmarks all play ticks this way.
#pragma once

#include <cstdint>

#include "foundation/match.h"

struct TickInput {
  int32_t tick;     // the game clock's reading for this tick
  uint8_t keys[2];  // the slots held in each key set: bit 1 << kLeftKey ... kRotateKey
};

// Frames a tick runs at most: a few more than any chain of steps needs, so a match
// that never settles cannot hold the tick for ever.
constexpr int kFramesPerTickLimit = 64;

// Plays one tick of `m`. What the tick wants heard is added to the step's events
// (foundation/stepevents.h) for the caller to play or to drop; a tick of a match
// other than the live one adds none. The rules draw nothing; each frame's board steps
// are still followed by the screen's drawing of what they left (flow/players), so a
// tick played here is also drawn into the board surfaces.
void Step(Match& m, const TickInput& input);

// Frames played by every tick so far.
extern uint64_t framesPlayed;

// One frame of play with the keys held now: the hold counters, both boards, the
// portrait and the balloon.
void PlayFrame(const uint8_t keys[2]);
