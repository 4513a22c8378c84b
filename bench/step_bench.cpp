// Ticks a second of the match played through Step alone: computer against computer
// at levels 3, 8 and 12, round after round, with no key pressed and nothing heard
// (the step's events are dropped, as a tick played again in a rollback drops them).
// Each frame's board steps are still followed by the screen's drawing of what they
// left into the board surfaces, so the game's pictures are loaded; nothing is shown.
//
// Counters: ticks_per_s, and us_per_10_ticks (what a rollback of ten ticks costs).
#include <benchmark/benchmark.h>

#include <chrono>

#include "board/state.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"

namespace {

constexpr int32_t kStartTick = 100000;

void BM_ComputerTicks(benchmark::State& state) {
  StartGameScene();
  SDLU_SetPresenting(false);
  const int startLevel = static_cast<int>(state.range(0));
  match = Match{};
  match.internalRandomSeed = 2026;
  PinGameTickCount(kStartTick);
  BeginSceneGame(kSceneComputers, startLevel);
  UnpinGameTickCount();
  showStartMenu = false;
  // Each round the computers cannot end (the winner sweeps for ever) begins again
  // from the first one's start, its random source moved on, with no picture loaded.
  const Match opening = match;
  uint32_t rounds = 0;
  TickInput input = {kStartTick, {0, 0}};
  int64_t ticks = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 600; i++) {
      Step(match, input);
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
}
BENCHMARK(BM_ComputerTicks)->Arg(3)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
