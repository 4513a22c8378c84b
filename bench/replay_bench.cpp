// A ten-minute match of two players on one keyboard, each hand moving a pair every
// 40 ticks as a brisk player does, recorded as the game records it; then its replay
// played from the start to its end with nothing drawn and nothing heard, as a jump
// ahead plays it, the boards drawn whole at the end.
//
// Counters: bytes (the file), bytes_per_minute, ticks, key_changes, rounds, and
// jump_ms (the time to play the whole replay to its last tick).
#include <benchmark/benchmark.h>

#include <chrono>

#include "board/state.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/playback.h"
#include "flow/recorder.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/replayfile.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"

namespace {

constexpr int32_t kStartTick = 5000;
constexpr uint32_t kTenMinutes = 10 * 60 * 60;

// A hand's slots at tick t: a few steps sideways, perhaps a turn, then the drop.
uint8_t Hand(uint32_t t) {
  const uint32_t phase = t % 40, move = ((t / 40) * 2654435761u) >> 24;
  const int steps = static_cast<int>(move % 6) - 2;
  const uint32_t held = steps == 0 ? 0 : 12 * static_cast<uint32_t>(steps < 0 ? -steps : steps) - 6;
  if (phase < held) return steps < 0 ? 1 : 2;
  if (phase >= 30 && phase < 33 && (move & 64)) return 8;
  if (phase >= 34) return 4;
  return 0;
}

Replay RecordTenMinutes() {
  StartGameScene();
  SDLU_SetPresenting(false);
  recordsKept = false;
  match = Match{};
  internalRandomSeed = 2027;
  PinGameTickCount(kStartTick);
  BeginFreshMatch();
  InitGame(kPlayerControl, kPlayerControl);
  BeginRecording(kReplayTwoPlayers);
  BeginRound(false);
  showStartMenu = false;
  TickInput input;
  for (uint32_t t = 0; t < kTenMinutes; t++) {
    input.tick = kStartTick + static_cast<int32_t>(t);
    input.keys[0] = Hand(t);
    input.keys[1] = Hand(t * 3 + 20);
    RecordTick(input);
    PlayTick(match, input);
    RecordTickPlayed();
    ClearStepEvents();
  }
  UnpinGameTickCount();
  FinishRecording(kReplayEndedFromPause);
  Replay replay;
  std::string why;
  LoadReplay(lastReplayPath, &replay, &why);
  return replay;
}

void BM_TenMinuteReplay(benchmark::State& state) {
  static const Replay replay = RecordTenMinutes();
  const size_t bytes = EncodeReplay(replay).size();
  double seconds = 0;
  int64_t jumps = 0;
  bool asRecorded = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BeginPlayback(replay);
    PlayPlaybackUnseen(UINT32_MAX, nullptr);
    asRecorded = asRecorded && PlaybackEndedAsRecorded();
    EndPlayback();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    jumps++;
  }
  if (!asRecorded) state.SkipWithError("the replay did not end at the recorded match");
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_minute"] = static_cast<double>(bytes) * 3600.0 / replay.TickCount();
  state.counters["ticks"] = replay.TickCount();
  state.counters["key_changes"] = static_cast<double>(replay.keys.size());
  state.counters["rounds"] = static_cast<double>(replay.rounds.size());
  state.counters["jump_ms"] = 1000.0 * seconds / static_cast<double>(jumps);
}
BENCHMARK(BM_TenMinuteReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
