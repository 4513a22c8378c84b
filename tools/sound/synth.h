// Small synthesis kit of the sound generator: a deterministic noise source,
// oscillators, envelopes, filters and the 16-bit WAV writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

using Wave = std::vector<float>;

// A linear congruential noise source: the same numbers on every run.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
  float Uniform() { return (float)((Next() >> 8) * (1.0 / 8388608.0) - 1.0); }  // -1 .. 1
  int Below(int n) { return (int)((Next() >> 8) % (uint32_t)n); }
};

// Two-pole filters (RBJ biquads).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  void LowPass(double hz, double q, double rate = kRate);
  void HighPass(double hz, double q, double rate = kRate);
  void BandPass(double hz, double q, double rate = kRate);
  float Process(float x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return (float)y;
  }
};

double MidiHz(double midiNote);  // 69 = A 440

// A band-limited tone of `harmonics` partials with amplitude 1/n^tilt (odd only if asked).
double Additive(double phase, int harmonics, double tilt, bool oddOnly);

// Scales the wave so its peak is `peak`, then fades the ends so it starts and stops
// without a click.
void Finish(Wave& w, double peak, double fadeInMs = 1.5, double fadeOutMs = 8.0);
double Peak(const Wave& w);

// Adds `src` into `dst` at `offset` frames, growing `dst` as needed.
void MixInto(Wave& dst, const Wave& src, size_t offset, double gain = 1.0);

// Writes mono 16-bit PCM. Returns false if the file cannot be written.
bool WriteWav(const std::string& path, const Wave& w, int rate = kRate);

}  // namespace synth
