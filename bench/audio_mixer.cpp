// What the sound layer costs: one second of mixed audio with 64 effect voices, with
// and without a song, and the song alone. The device's own callback is held so that
// only the measured renders consume the mix.

#include <benchmark/benchmark.h>

#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "support/testsupport.h"

namespace {

bool Start() {
  static bool started = false, ok = false;
  if (started) return ok;
  started = true;
  StartHeadlessSDL();
  InitSound();
  MixerHoldDevice(true);
  ok = MixerIsOpen();
  return ok;
}

// Keeps `voices` effects sounding, a long one and a short one alternately.
void KeepVoices(int voices) {
  static const short kinds[] = {kBlastSound, kZapSound, kWinSound, kGrayDropSound};
  for (int k = 0; MixerActiveVoices() < voices; k++) PlayStereoFrequency((short)(k & 1), kinds[k % 4], (short)(k % 8));
}

void Mix(benchmark::State& state, int voices, bool song) {
  if (!Start()) {
    state.SkipWithError("no audio device");
    return;
  }
  ChooseMusic(song ? 11 : kNoMusic);
  std::vector<Sint16> out(2 * kMixBufferFrames);
  for (auto _ : state) {
    for (int done = 0; done < kMixRate; done += kMixBufferFrames) {  // one second, buffer by buffer
      if (voices) KeepVoices(voices);
      MixerRender(out.data(), kMixBufferFrames);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["audio_seconds_per_second"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["buffer_ms"] = 1000.0 * MixerBufferFrames() / kMixRate;
  ChooseMusic(kNoMusic);
}

void BM_SixtyFourVoicesAndASong(benchmark::State& state) { Mix(state, kMixVoices, true); }
void BM_SixtyFourVoices(benchmark::State& state) { Mix(state, kMixVoices, false); }
void BM_SongAlone(benchmark::State& state) { Mix(state, 0, true); }

// From a play call to its first sample: the call lands between two buffers, and the
// next buffer carries it from its first frames.
void BM_PlayToFirstSample(benchmark::State& state) {
  if (!Start()) {
    state.SkipWithError("no audio device");
    return;
  }
  std::vector<Sint16> out(2 * kMixBufferFrames);
  int worst = 0;
  for (auto _ : state) {
    PlayMono(kClickSound);
    MixerRender(out.data(), MixerBufferFrames());
    int first = MixerBufferFrames();
    for (int i = 0; i < 2 * MixerBufferFrames(); i++)
      if (out[i]) {
        first = i / 2;
        break;
      }
    if (first > worst) worst = first;
  }
  state.counters["first_sample_frame"] = worst;
  state.counters["worst_latency_ms"] = 1000.0 * (MixerBufferFrames() + worst) / kMixRate;
}

BENCHMARK(BM_SixtyFourVoicesAndASong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixtyFourVoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayToFirstSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
