// Loading every resource of the game (sounds, pictures, fonts, tables), as the
// opening screens do once. Each run is a fresh process, so the benchmark times one
// load; repeat the process for more samples:
//   for i in 1 2 3 4 5; do bench/startup_bench; done
#include <benchmark/benchmark.h>

#include <chrono>

#include "flow/pictures.h"
#include "support/testsupport.h"

static void RetrieveAllResources(benchmark::State& state) {
  OpenHeadlessScreen();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RetrieveResources();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}
// The resources load once per process; a second call only reports progress.
BENCHMARK(RetrieveAllResources)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
