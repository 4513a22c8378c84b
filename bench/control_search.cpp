// Time of the computer opponent's placement search at its strongest setting
// on a busy board, and of the magic candy's colour choice.
#include <benchmark/benchmark.h>

#include <cstring>

#include "board/moving.h"
#include "board/state.h"
#include "control/control.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "show/opponent.h"
#include "video/SDLUSeams.h"

namespace {

// A board as play leaves it: seven to ten cells high, four colours and a few
// grays, with no group of four left standing (settled through the chain rules).
void BuildBusyBoard(int player) {
  internalRandomSeed = 2024;
  int target[kGridAcross];
  for (int x = 0; x < kGridAcross; x++) target[x] = 7 + RandomBefore(4);
  std::memset(tempGrid, 0, sizeof(tempGrid));
  for (int round = 0; round < 50; round++) {
    bool short_ = false;
    for (int x = 0; x < kGridAcross; x++) {
      const int y = kGridDown - 1 - [&] {
        int h = 0;
        while (h < kGridDown && tempGrid[x][kGridDown - 1 - h] != 0) h++;
        return h;
      }();
      if (kGridDown - 1 - y < target[x] && y >= 0) {
        tempGrid[x][y] = static_cast<signed char>(RandomBefore(12) == 0 ? kGray : 1 + RandomBefore(4));
        short_ = true;
      }
    }
    TestTemporaryGrid();
    if (!short_) break;
  }
  std::memcpy(grid[player], tempGrid, sizeof(tempGrid));
}

// The worst case: a crowded board of unsettled colours, where nearly every
// placement sets off a chain of several links.
void BuildCrowdedBoard(int player) {
  internalRandomSeed = 2024;
  for (int x = 0; x < kGridAcross; x++) {
    const int height = 7 + RandomBefore(4);
    for (int y = 0; y < kGridDown; y++) {
      const bool filled = y > kGridDown - 1 - height;
      grid[player][x][y] =
          filled ? static_cast<signed char>(RandomBefore(9) == 0 ? kGray : 1 + RandomBefore(4)) : 0;
    }
  }
}

void SetUpSearch() {
  SDLU_UseVirtualClock(true);
  SDLU_SetVirtualTicks(1000000);
  InitCharacter(1, 12);
  startTime = GameTickCount() - 10000;  // well past the opening shape
  emotions[1] = kEmotionNeutral;
  BuildBusyBoard(1);
  BuildBusyBoard(0);
  colorA[1] = 1;
  colorB[1] = 3;
  grenade[1] = 0;
}

void BM_ChooseAIDestinationIntellect24(benchmark::State& state) {
  SetUpSearch();
  for (auto _ : state) {
    ChooseAIDestination(1);
    benchmark::DoNotOptimize(destinationX[1]);
  }
  int cells = 0;
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++) cells += grid[1][x][y] != kEmpty;
  state.counters["cells"] = cells;
}
BENCHMARK(BM_ChooseAIDestinationIntellect24)->Unit(benchmark::kMicrosecond);

void BM_ChooseAIDestinationCrowded(benchmark::State& state) {
  SetUpSearch();
  BuildCrowdedBoard(1);
  for (auto _ : state) {
    ChooseAIDestination(1);
    benchmark::DoNotOptimize(destinationX[1]);
  }
}
BENCHMARK(BM_ChooseAIDestinationCrowded)->Unit(benchmark::kMicrosecond);

void BM_BestColor(benchmark::State& state) {
  SetUpSearch();
  const int y = GetRowHeight(1, 2);
  for (auto _ : state) benchmark::DoNotOptimize(BestColor(1, 2, y));
}
BENCHMARK(BM_BestColor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
