// The seventeen sound effects: short, clean, each with its own voice.

#include "effects.h"

#include <cmath>
#include <cstdio>

#include "synth.h"

using namespace synth;

namespace {

size_t Frames(double ms) { return (size_t)(kRate * ms / 1000.0); }

// Every part ends at rest, so no part clicks where it stops inside a longer effect.
Wave Tapered(Wave w, double ms = 6.0) {
  size_t n = Frames(ms);
  for (size_t i = 0; i < n && i < w.size(); i++) w[w.size() - 1 - i] *= (float)i / (float)n;
  return w;
}

// A tone gliding exponentially from `fromHz` to `toHz`, with a quick attack and an
// exponential decay (`decayMs` to fall by 1/e).
Wave Glide(double fromHz, double toHz, double ms, double attackMs, double decayMs, int harmonics, double tilt,
           bool oddOnly = false) {
  Wave w(Frames(ms));
  double phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate, u = t * 1000.0 / ms;
    double hz = fromHz * std::pow(toHz / fromHz, u);
    int limit = harmonics;
    while (limit > 1 && hz * limit > 16000) limit--;
    double env = std::fmin(1.0, t * 1000.0 / attackMs) * std::exp(-t * 1000.0 / decayMs);
    w[i] = (float)(Additive(phase, limit, tilt, oddOnly) * env);
    phase += 2 * kPi * hz / kRate;
  }
  return Tapered(w);
}

// A bright candy bell: a few harmonic partials, the high ones dying first, and a faint
// inharmonic shimmer.
Wave Bell(double hz, double ms, double decayMs, double topHz = 17000) {
  Wave w(Frames(ms));
  const double ratio[] = {1.0, 2.0, 3.0, 4.16, 5.43};
  const double amp[] = {1.0, 0.45, 0.22, 0.12, 0.06};
  const double speed[] = {1.0, 1.6, 2.4, 3.5, 4.5};
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate, s = 0;
    for (int k = 0; k < 5; k++) {
      if (hz * ratio[k] > topHz) continue;
      s += amp[k] * std::sin(2 * kPi * hz * ratio[k] * t) * std::exp(-t * 1000.0 * speed[k] / decayMs);
    }
    w[i] = (float)(s * std::fmin(1.0, t * 1000.0 / 2.0));
  }
  return Tapered(w, 20.0);
}

// A warm lead note for the jingles, with vibrato that grows in as it is held.
Wave Lead(double midi, double ms, double tilt = 1.4, bool oddOnly = false) {
  double hz = MidiHz(midi);
  Wave w(Frames(ms + 80));
  double phase = 0;
  int harmonics = 1;
  while ((harmonics + 1) * hz < 9000 && harmonics < 14) harmonics++;
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate, tm = t * 1000.0;
    double env = std::fmin(1.0, tm / 8.0) * (0.75 + 0.25 * std::exp(-tm / 60.0));
    if (tm > ms) env *= std::exp(-(tm - ms) / 25.0);
    double vib = 1.0 + 0.006 * std::fmin(1.0, std::fmax(0.0, (tm - 150.0) / 200.0)) * std::sin(2 * kPi * 5.5 * t);
    w[i] = (float)(Additive(phase, harmonics, tilt, oddOnly) * env);
    phase += 2 * kPi * hz * vib / kRate;
  }
  return Tapered(w);
}

// Noise through a low-pass filter sweeping from `fromHz` to `toHz`.
Wave NoiseSweep(uint32_t seed, double ms, double fromHz, double toHz, double decayMs, double q = 0.7,
                bool band = false) {
  Wave w(Frames(ms));
  Noise n(seed);
  Biquad f;
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate, u = t * 1000.0 / ms;
    if ((i & 31) == 0) {
      double hz = fromHz * std::pow(toHz / fromHz, u);
      if (band)
        f.BandPass(hz, q);
      else
        f.LowPass(hz, q);
    }
    w[i] = (float)(f.Process(n.Uniform()) * std::exp(-t * 1000.0 / decayMs) * std::fmin(1.0, t * 1000.0 / 1.0));
  }
  return Tapered(w);
}

Wave Shift() { return Glide(1320, 1050, 45, 1.0, 14, 3, 1.5); }

Wave Rotate() {
  Wave w = Glide(520, 1400, 85, 4, 40, 5, 2.0, true);
  return w;
}

Wave Place() {
  Wave w = Glide(230, 105, 120, 1.5, 40, 2, 1.0);
  MixInto(w, NoiseSweep(3, 20, 2500, 900, 5), 0, 0.35);
  return w;
}

Wave Zap() {
  // A bubbly pop, then a sparkling major arpeggio.
  Wave w = Glide(420, 980, 35, 1, 14, 3, 1.2);
  const double notes[] = {76, 80, 83, 88};  // E6 G#6 B6 E7
  // Partials stay under 9 kHz: the effect is played up to a fifth and more higher.
  for (int k = 0; k < 4; k++)
    MixInto(w, Bell(MidiHz(notes[k]), 360 - 40 * k, 110, 9000), Frames(22 + 38 * k), 0.55);
  return w;
}

Wave GrayLand() {
  Wave w = Glide(125, 58, 170, 1.5, 55, 3, 1.3);
  MixInto(w, NoiseSweep(4, 130, 1400, 300, 35), 0, 0.8);
  return w;
}

Wave Blast() {
  Wave w = NoiseSweep(5, 900, 4000, 160, 260, 0.9);
  MixInto(w, Glide(70, 32, 600, 3, 200, 2, 1.0), 0, 1.2);
  MixInto(w, NoiseSweep(6, 60, 6000, 2000, 15), 0, 0.7);
  return w;
}

Wave GrayDrop() {
  Wave w(Frames(480));
  double phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate, u = t * 1000.0 / 480.0;
    double hz = 720 * std::pow(190.0 / 720.0, u) * (1.0 + 0.03 * std::sin(2 * kPi * 18 * t));
    double env = std::fmin(1.0, t * 1000.0 / 15.0) * (1.0 - u) * (1.0 - u * 0.3);
    w[i] = (float)(Additive(phase, 8, 1.6, false) * env);
    phase += 2 * kPi * hz / kRate;
  }
  MixInto(w, NoiseSweep(7, 480, 900, 200, 300), 0, 0.25);
  return w;
}

Wave Difficulty() {
  Wave w = Bell(MidiHz(84), 420, 140);  // C7
  MixInto(w, Bell(MidiHz(91), 420, 160), Frames(95), 0.9);  // G7
  return w;
}

Wave Jingle(const double* midi, const double* startMs, const double* lengthMs, int count, double tilt, bool odd) {
  Wave w;
  for (int k = 0; k < count; k++) MixInto(w, Lead(midi[k], lengthMs[k], tilt, odd), Frames(startMs[k]), 0.6);
  return w;
}

Wave Lose() {
  // A sighing walk down to the minor: G4 F#4 F4, then E4 held with a wobble.
  const double m[] = {67, 66, 65, 64, 52};
  const double at[] = {0, 300, 600, 900, 900};
  const double len[] = {260, 260, 260, 1000, 1000};
  Wave w = Jingle(m, at, len, 5, 1.0, true);
  return w;
}

Wave Win() {
  // C5 E5 G5 then a held C major chord crowned with bells.
  const double m[] = {72, 76, 79, 84, 76, 79, 60};
  const double at[] = {0, 130, 260, 390, 390, 390, 390};
  const double len[] = {110, 110, 110, 1000, 1000, 1000, 1000};
  Wave w = Jingle(m, at, len, 7, 1.5, false);
  MixInto(w, Bell(MidiHz(96), 900, 300), Frames(390), 0.5);
  MixInto(w, Bell(MidiHz(91), 900, 300), Frames(470), 0.4);
  return w;
}

Wave Bonus() {
  const double notes[] = {84, 86, 88, 91, 93, 96};  // a pentatonic run up from C7
  Wave w;
  for (int k = 0; k < 6; k++) MixInto(w, Bell(MidiHz(notes[k]), 330, 110), Frames(42 * k), 0.5);
  MixInto(w, NoiseSweep(8, 560, 7000, 11000, 220, 3.0, true), 0, 0.5);
  return w;
}

Wave Dialog() {
  Wave w = NoiseSweep(9, 170, 500, 2600, 120, 2.0, true);
  MixInto(w, Bell(MidiHz(81), 260, 90), Frames(110), 0.8);  // A6
  return w;
}

Wave GameStart() {
  const double m[] = {67, 72, 76, 79, 84, 72, 76};
  const double at[] = {0, 80, 160, 240, 320, 320, 320};
  const double len[] = {70, 70, 70, 70, 520, 520, 520};
  Wave w = Jingle(m, at, len, 7, 1.3, false);
  MixInto(w, Bell(MidiHz(96), 700, 260), Frames(320), 0.5);
  return w;
}

Wave Click() {
  Wave w = Glide(1900, 1500, 26, 0.3, 5, 2, 1.0);
  MixInto(w, NoiseSweep(10, 8, 6000, 3000, 2), 0, 0.3);
  return w;
}

Wave LevelUp() {
  // Three rising major triads, the last held: the level goes up.
  const double m[] = {72, 76, 79, 74, 78, 81, 76, 80, 83, 88};
  const double at[] = {0, 70, 140, 240, 310, 380, 480, 550, 620, 690};
  const double len[] = {60, 60, 90, 60, 60, 90, 60, 60, 60, 520};
  Wave w = Jingle(m, at, len, 10, 1.5, false);
  MixInto(w, Bell(MidiHz(100), 700, 240), Frames(690), 0.4);
  return w;
}

Wave Notice() {
  Wave w = Bell(MidiHz(83), 520, 180);                      // B6
  MixInto(w, Bell(MidiHz(88), 520, 200), Frames(130), 1.0);  // E7
  return w;
}

Wave Quiet() { return Glide(700, 600, 22, 0.5, 6, 2, 1.0); }

struct Effect {
  Wave (*make)();
  double peak;
};

// The moves, turns and landings of the falling pair are heard some 4 dB over the
// loudest song at the game's music volume.
const Effect kEffects[17] = {
    {Shift, 0.64},     {Rotate, 0.4},      {Place, 0.52}, {Zap, 0.5},       {GrayLand, 0.5},  {Blast, 0.6},
    {GrayDrop, 0.4},   {Difficulty, 0.42}, {Lose, 0.4},   {Win, 0.5},       {Bonus, 0.42},    {Dialog, 0.34},
    {GameStart, 0.5},  {Click, 0.3},       {LevelUp, 0.5}, {Notice, 0.42},  {Quiet, 0.08},
};

}  // namespace

bool WriteEffects(const std::string& folder) {
  for (int id = 0; id < 17; id++) {
    Wave w = kEffects[id].make();
    Finish(w, kEffects[id].peak);
    char name[32];
    std::snprintf(name, sizeof name, "snd_%d.wav", 128 + id);
    if (!WriteWav(folder + name, w)) {
      std::fprintf(stderr, "quarvel_soundgen: cannot write %s%s\n", folder.c_str(), name);
      return false;
    }
  }
  return true;
}
