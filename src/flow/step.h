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

// Where a step stopped: at the end of the tick (what = kNoRoundEnd), or where a
// round's end asked the game flow to take over (what ended and on which board, see
// chains/victory.h), in the middle of the tick's frame `at` (flow/players.h), after
// `frames` whole frames.
struct StepEnd {
  int what;
  int board;
  int at;
  int frames;
};

// Plays one tick of `m`. What the tick wants heard is added to the step's events
// (foundation/stepevents.h) for the caller to play or to drop; a tick of a match
// other than the live one adds none. The rules draw nothing; where the game has a
// screen, it draws around each frame's board steps what they left (`frameShow`).
// A round's end stops the tick where it asked: the caller opens what follows it
// (flow/tick.h) and plays the rest of the tick with StepOn, at the clock's reading
// then; a caller that does not plays the next tick, and the match stands.
[[nodiscard]] StepEnd Step(Match& m, const TickInput& input);
[[nodiscard]] StepEnd StepOn(Match& m, const TickInput& input, const StepEnd& from);

// What the screen draws of a frame, from the state and what the steps left for it:
// each board's windows and idle effects before its step, what the step changed
// after it, both boards' monitors and the portrait after both, and at the frame's
// end the tutorial's balloon and what the frame's events (from `firstEvent` on) ask
// to be shown: the speaker talking, the tutorial's fade; and the one-board game's new stage (its picture) at
// once, as the stage changes in the middle of a board's step. The start-up installs
// it; without it a step draws nothing, and the rules run headless.
struct FrameShow {
  void (*beforeBoard)(int p);
  void (*afterBoard)(int p);
  void (*afterBoards)();
  void (*afterFrame)(int firstEvent);
  void (*stageChanged)(int stage);
};
extern FrameShow frameShow;

// The rules' own connections from a lower floor to a higher one (the magic candy's
// colour, the bomb's landing): made by the start-up, and by a headless game.
void ConnectRules();

// Frames played by every tick so far.
extern uint64_t framesPlayed;

// One frame of play with the keys held now, from where it stands (0 its start, or
// where a round's end stopped it): the hold counters, both boards and the balloon,
// each drawn by the frame's show. Returns where a round's end stopped it, else
// kWholeFrame (flow/players.h).
int PlayFrameFrom(const uint8_t keys[2], int from);
