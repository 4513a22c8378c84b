// What playing ahead of the other player's keys costs an online match: a match of
// two computers at level 8 (the keys the ticks are played with count the keys' hold
// but steer nothing), played a tick at a time on a guess, each guessed tick keeping
// the boards' pictures of the tick before; then the guess found wrong, the match and
// its pictures put back and the ticks played again, and the boards painted again.
//
// Counters: us_per_guessed_tick (a tick played on a guess), us_per_rollback (putting
// back and playing again the argument's number of ticks, with the repaint).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/rollback.h"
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
uint8_t otherKeys = 0;  // what the other side's keys really were
bool guessing = true;

void Keys(uint32_t, uint8_t keys[2], bool* guessed) {
  keys[0] = 0;
  keys[1] = guessing ? 0 : otherKeys;
  *guessed = guessing;
}

void BM_Rollback(benchmark::State& state) {
  StartGameScene();
  SDLU_SetPresenting(false);
  const int depth = static_cast<int>(state.range(0));
  match = Match{};
  match.internalRandomSeed = 2026;
  PinGameTickCount(kStartTick);
  BeginSceneGame(kSceneComputers, 8);
  UnpinGameTickCount();
  showStartMenu = false;
  const Match opening = match;
  rollbackKeysHook = Keys;
  rollbackHearHook = ClearStepEvents;
  uint32_t tick = kStartTick;
  StartRollback(tick);
  double guessedSeconds = 0, rollbackSeconds = 0;
  int64_t guessedTicks = 0, times = 0;
  for (auto _ : state) {
    guessing = true;
    const uint32_t first = LastTickPlayed() + 1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < depth; i++) PlayNextTickOnKeys();
    const auto played = std::chrono::steady_clock::now();
    guessing = false;
    otherKeys = static_cast<uint8_t>(1 + times % 15);
    if (PlayAgainWhereKeysChanged(first) != depth) state.SkipWithError("the guess was not taken back whole");
    guessedSeconds += std::chrono::duration<double>(played - start).count();
    rollbackSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    guessedTicks += depth;
    times++;
    // The next guesses follow from the keys that came.
    StartRollback(LastTickPlayed());
    if (role[0] == kLosing || role[1] == kLosing) {
      match = opening;
      match.internalRandomSeed = 2026 + 7919 * static_cast<uint32_t>(times);
      StartRollback(kStartTick);
    }
  }
  rollbackKeysHook = nullptr;
  rollbackHearHook = nullptr;
  state.counters["us_per_guessed_tick"] = 1e6 * guessedSeconds / static_cast<double>(guessedTicks);
  state.counters["us_per_rollback"] = 1e6 * rollbackSeconds / static_cast<double>(times);
}
BENCHMARK(BM_Rollback)->Arg(1)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
