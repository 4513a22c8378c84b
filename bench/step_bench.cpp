// Ticks a second of the match played through Step alone: computer against computer
// at levels 3, 8 and 12, round after round, with no key pressed and nothing heard
// (the step's events are dropped, as a tick played again in a rollback drops them).
// The benchmark links the rules' library only: nothing is drawn and no picture,
// sound or song is loaded.
//
// Counters: ticks_per_s, and us_per_10_ticks (what a rollback of ten ticks costs).
#include <benchmark/benchmark.h>

#include <chrono>

#include "board/state.h"
#include "flow/rounds.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"

namespace {

constexpr int32_t kStartTick = 100000;

void BM_ComputerTicks(benchmark::State& state) {
  ConnectRules();
  const int startLevel = static_cast<int>(state.range(0));
  match = Match{};
  match.internalRandomSeed = 2026;
  PinGameTickCount(kStartTick);
  SetUpGame(kAIControl, kAIControl);
  level = startLevel;
  DealRound();
  UnpinGameTickCount();
  showStartMenu = false;  // a game in play: the tick plays every frame that is due
  // Each round the computers cannot end (the winner sweeps for ever) begins again
  // from the first one's start, its random source moved on.
  const Match opening = match;
  uint32_t rounds = 0;
  TickInput input = {kStartTick, {0, 0}};
  int64_t ticks = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 600; i++) {
      (void)Step(match, input);
      ClearStepEvents();
      input.tick++;
      if (role[0] == kLosing || role[1] == kLosing) {
        match = opening;
        match.internalRandomSeed = 2026 + 7919 * ++rounds;
        input.tick = kStartTick;
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ticks += 600;
  }
  state.counters["ticks_per_s"] = ticks / seconds;
  state.counters["us_per_10_ticks"] = 1e7 * seconds / ticks;
  state.counters["rounds"] = rounds;
}
BENCHMARK(BM_ComputerTicks)->Arg(3)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
