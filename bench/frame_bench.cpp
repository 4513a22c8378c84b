// One frame of the main loop in the busiest moment of play we can stage: both boards
// vaporizing large groups link after link, with chunks and score popups, a bomb
// blast on the right, grays dropping and bouncing there, and the portrait glowing
// in panic. The replay runs the real frame loop on the virtual clock, a frame a
// tick, and times every frame.
//
// Counters: median_us and worst_us of a frame over every replay, worst_of_medians_us
// (the frame of the replay whose median over the replays is highest: the steady
// worst, free of a noisy machine's spikes), and in the second benchmark the share
// of each part of the frame. Callgrind counts instructions for the same replay:
//   valgrind --tool=callgrind bench/frame_bench --benchmark_filter=BusyFrame$
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/main.h"
#include "audio/fmodsoundfx.h"
#include "board/score.h"
#include "board/settle.h"
#include "board/state.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "flow/level.h"
#include "flow/pictures.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "flow/refresh.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/cells.h"
#include "show/opponent.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/graphics.h"

namespace {

constexpr int kReplayFrames = 420;  // seven seconds of play

// Left: a three-link staircase beside two large groups of the first link. Right: a
// bomb landing on a 3 beside a group of seven, and twelve grays waiting to fall.
void StageBusyMoment() {
  OpenHeadlessScreen();
  RetrieveResources();
  internalRandomSeed = 777;
  showStartMenu = false;
  finished = false;
  InitGame(kAIControl, kAIControl);
  level = 4;
  BeginRound(false);
  InitCharacter(0, 8);
  LayBoard(0, {"3.....",
               "3.....",
               "3.....",
               "2.....",
               "2.....",
               "2.....",
               "1....6",
               "1...66",
               "13.466",
               "12.444"});
  LayBoard(1, {"4.3...",
               "5.6.77",
               "g3g777",
               "344277"});
  for (int p = 0; p < 2; p++) {
    ResolveSuction(p);
    RedrawBoardContents(p);
    chain[p] = 1;
    blobTime[p] = GameTickCount();
  }
  role[0] = kZapBlobs;
  PlacePair(1, 1, 10, kBlobAbove, kGrenadeBottom, kGrenadeTop);
  grenade[1] = 1;
  PlaceGrenade(1);
  unallocatedGrays[1] = lockGrays[1] = 12;
  emotions[1] = kEmotionPanic;
  RefreshAll();
  SDLU_Delay(0);  // the staged screen is shown before the replay starts
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

using Clock = std::chrono::steady_clock;
double Microseconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

void BusyFrame(benchmark::State& state) {
  std::vector<double> all;
  std::vector<std::vector<double>> byFrame(kReplayFrames);
  int vaporizing = 0, graysFalling = 0, replays = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StageBusyMoment();
    state.ResumeTiming();
    for (int f = 0; f < kReplayFrames; f++) {
      const Clock::time_point start = Clock::now();
      RunOneFrame();
      const double us = Microseconds(start, Clock::now());
      all.push_back(us);
      byFrame[f].push_back(us);
      for (int p = 0; p < 2; p++) {
        vaporizing += role[p] == kKillBlobs;
        graysFalling += role[p] == kDropGrays;
      }
      AdvanceTicks(1);
    }
    replays++;
  }
  double worstOfMedians = 0;
  int worstFrame = 0;
  for (int f = 0; f < kReplayFrames; f++) {
    const double m = Median(byFrame[f]);
    if (m > worstOfMedians) worstOfMedians = m, worstFrame = f;
  }
  state.counters["worst_frame"] = worstFrame;
  state.counters["median_us"] = Median(all);
  state.counters["worst_us"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
  state.counters["worst_of_medians_us"] = worstOfMedians;
  // How busy the replay was: board-frames spent vaporizing and dropping grays.
  state.counters["vaporizing_frames"] = replays ? vaporizing / replays : 0;
  state.counters["gray_frames"] = replays ? graysFalling / replays : 0;
}
BENCHMARK(BusyFrame)->Iterations(30)->Unit(benchmark::kMillisecond);

// The same replay with each part of the frame timed on its own, in the loop's order.
void BusyFrameBySubsystem(benchmark::State& state) {
  enum { kKeys, kBoards, kPortrait, kBalloon, kSound, kParts };
  const char* const names[kParts] = {"keys_us", "boards_us", "portrait_us", "balloon_us", "sound_us"};
  double total[kParts] = {};
  double worstBoards = 0;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StageBusyMoment();
    state.ResumeTiming();
    for (int f = 0; f < kReplayFrames; f++) {
      Clock::time_point t[kParts + 1];
      DoFullRepaint = NeedRefresh;
      t[0] = Clock::now();
      CheckKeys();
      t[1] = Clock::now();
      HandlePlayers();
      t[2] = Clock::now();
      UpdateOpponent();
      t[3] = Clock::now();
      UpdateBalloon();
      t[4] = Clock::now();
      UpdateSound();
      t[5] = Clock::now();
      DoFullRepaint = NoPaint;
      if (needsRefresh) {
        RefreshAll();
        needsRefresh = false;
      }
      for (int i = 0; i < kParts; i++) total[i] += Microseconds(t[i], t[i + 1]);
      worstBoards = std::max(worstBoards, Microseconds(t[1], t[2]));
      frames++;
      AdvanceTicks(1);
    }
  }
  for (int i = 0; i < kParts; i++) state.counters[names[i]] = frames ? total[i] / frames : 0;
  state.counters["worst_boards_us"] = worstBoards;
}
BENCHMARK(BusyFrameBySubsystem)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
