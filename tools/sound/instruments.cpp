// Synthesized instruments. Pitched voices are made of exact cycles (128 frames of a
// 33452 Hz sample at middle C, 512 for the basses), so their loops are seamless; each
// pitch range gets its own band-limited sample, so high notes never alias.

#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "synth.h"

using namespace synth;

namespace {

constexpr int kTableSize = 2048;
constexpr int kContentRate = 33452;  // 8363 Hz x 4: a sample two octaves up plays at this rate
// Finetune counts 1/128 of a semitone, so 2 cents make about 2.4 units, rounded to 2.
constexpr int kFinetune = 2;         // 33452 / 128 is 2 cents under middle C

using Table = std::vector<double>;

// One cycle with `harmonics` partials of amplitude 1/n^tilt, peak 1.
Table Cycle(int harmonics, double tilt, bool oddOnly, double evenGain = 1.0) {
  // Indexed by partial number, with slot 0 unused. At least one harmonic is needed, or the peak
  // below stays 0 and the division by it fails; Tone keeps its limit at 1 or more.
  std::vector<double> amplitude((size_t)harmonics + 1, 0.0);
  for (int n = 1; n <= harmonics; n++)
    if (!(oddOnly && n % 2 == 0)) amplitude[(size_t)n] = (n % 2 == 0 ? evenGain : 1.0) / std::pow((double)n, tilt);
  std::vector<double> sine(kTableSize);
  for (int i = 0; i < kTableSize; i++) sine[(size_t)i] = std::sin(2 * kPi * i / kTableSize);
  Table t(kTableSize);
  double peak = 0;
  for (int i = 0; i < kTableSize; i++) {
    double s = 0;
    // Partial n steps through the one sine table n times as fast, so it closes exactly at the
    // table's end: i = 1000, n = 3 reads entry 3000 % 2048 = 952.
    for (int n = 1; n <= harmonics; n++)
      if (amplitude[(size_t)n] != 0.0) s += amplitude[(size_t)n] * sine[(size_t)((i * n) % kTableSize)];
    t[i] = s;
    peak = std::fmax(peak, std::fabs(s));
  }
  for (double& x : t) x /= peak;
  return t;
}

// Interpolates linearly between table entries at a position counted in cycles. Only the fraction
// matters: 2.25 reads entry 512, and the entry after the last wraps to the first.
double Read(const Table& t, double cycles) {
  double f = cycles - std::floor(cycles);
  double x = f * kTableSize;
  int i = (int)x;
  double frac = x - i;
  return t[i % kTableSize] * (1 - frac) + t[(i + 1) % kTableSize] * frac;
}

// Scales to the loudest point, so the mix before it may have any level: with peak 0.9 that point
// becomes 29490. An all-zero wave stays silent instead of being divided by 0.
std::vector<int16_t> ToPcm(const std::vector<double>& w, double peak) {
  double p = 0;
  for (double x : w) p = std::fmax(p, std::fabs(x));
  std::vector<int16_t> out(w.size());
  for (size_t i = 0; i < w.size(); i++) out[i] = (int16_t)std::lround(p > 0 ? w[i] / p * peak * 32767 : 0);
  return out;
}

struct Voice {
  int harmonics;  // at most, before the range's own limit
  double tilt;
  bool oddOnly;
  double evenGain;
};

// A looped tone: `detune` oscillators spread by +-1 cycle in `spread` cycles, the timbre
// crossfading from `bright` to `dark` over `brightMs`, then looping exact cycles of `dark`.
xm::Sample Tone(const Voice& bright, const Voice& dark, double brightMs, int period, int spread, int detune,
                int topMidi) {
  // Keeps the range's top note under 15 kHz: at midi 107 (3951 Hz) three partials remain. For low
  // ranges the next line binds instead, holding partials below half the sample rate, 63 for a
  // period of 128.
  int limit = (int)(15000.0 / MidiHz(topMidi));
  if (limit > period / 2 - 1) limit = period / 2 - 1;
  if (limit < 1) limit = 1;
  Table a = Cycle(std::min(bright.harmonics, limit), bright.tilt, bright.oddOnly, bright.evenGain);
  Table b = Cycle(std::min(dark.harmonics, limit), dark.tilt, dark.oddOnly, dark.evenGain);
  int loop = period * spread;
  int fadeFrames = (int)(kContentRate * brightMs / 1000.0);
  // Rounded up to whole loops so that no part of the fade falls inside the loop. The pluck's 300
  // ms give 10035 frames, which with a loop of 128 start the loop at 10112.
  int loopStart = fadeFrames == 0 ? 0 : ((fadeFrames + loop - 1) / loop) * loop;
  std::vector<double> w((size_t)(loopStart + loop));
  for (size_t j = 0; j < w.size(); j++) {
    double mixB = fadeFrames == 0 ? 1.0 : std::fmin(1.0, (double)j / fadeFrames);
    // Eases out, so the timbre changes fastest just after the attack: halfway through the fade the
    // dark table already has a share of 0.75.
    mixB = 1 - (1 - mixB) * (1 - mixB);
    double s = 0;
    // The first oscillator is in tune; the others sit one cycle above and below it.
    for (int k = 0; k < detune; k++) {
      // Each oscillator runs a whole number of cycles per loop and so meets its own start at the
      // seam. With spread 100 they run 100, 101 and 99 cycles, about 17 cents apart, and the outer
      // ones beat against the first once per loop.
      int cycles = spread + (k == 0 ? 0 : k == 1 ? 1 : -1);
      double gain = k == 0 ? 1.0 : 0.55;
      double phase = (double)j * cycles / loop + 0.37 * k;
      s += gain * (Read(a, phase) * (1 - mixB) + Read(b, phase) * mixB);
    }
    w[j] = s;
  }
  xm::Sample out;
  out.data = ToPcm(w, 0.9);
  out.loopStart = loopStart;
  out.loopLength = loop;
  out.finetune = kFinetune;
  // In semitones above 8363 Hz at middle C: 24 gives 33452 Hz for 128 frames, 48 gives 133808 Hz
  // for 512, the same pitch. A period other than these two would sound out of tune.
  out.relativeNote = period == 128 ? 24 : 48;
  return out;
}

// Pitch ranges: each sample plays the notes up to its top (midi).
const int kTops[] = {47, 59, 71, 83, 107};
// The last top has to reach 107 in both tables, since key 95, the highest in the map, is midi 107.
const int kBassTops[] = {35, 47, 59, 107};

xm::Instrument Melodic(const char* name, const Voice& bright, const Voice& dark, double brightMs, int spread,
                       int detune, bool bass = false) {
  xm::Instrument ins;
  ins.name = name;
  const int* tops = bass ? kBassTops : kTops;
  int count = bass ? 4 : 5;
  int low = 0;
  // Keys count from 0 and midi 12 is key 0. With tops 47 and 59 the first sample takes keys 0 to
  // 35 and the second 36 to 47.
  for (int z = 0; z < count; z++) {
    ins.samples.push_back(Tone(bright, dark, brightMs, bass ? 512 : 128, spread, detune, tops[z]));
    for (int key = low; key <= tops[z] - 12 && key < 96; key++) ins.keymap[key] = (uint8_t)z;
    low = tops[z] - 11;
  }
  return ins;
}

// Points are pairs of tick and level in rising tick order. sustain is an index into them, not a
// tick, and -1 means that a held note does not stop decaying.
void Envelope(xm::Instrument& ins, std::vector<std::pair<int, int>> points, int sustain, int fadeout) {
  ins.volume = std::move(points);
  ins.sustainPoint = sustain;
  ins.fadeout = fadeout;
}

struct Partials {
  double seconds;
  double ratio[5], amp[5], decay[5];
};

// A struck candy bell: harmonic partials dying high ones first, and a faint metallic one.
const Partials kBellPartials = {1.1, {1.0, 2.0, 3.0, 4.2, 6.0}, {1.0, 0.5, 0.18, 0.1, 0.05},
                                {0.45, 0.25, 0.12, 0.08, 0.05}};
// A wooden bar: the tuned bar's overtones at four and ten times, gone in a moment.
const Partials kMarimbaPartials = {0.7, {1.0, 3.93, 9.2, 2.0, 0}, {1.0, 0.35, 0.12, 0.08, 0},
                                   {0.22, 0.05, 0.015, 0.08, 1}};

// Writes the sound at middle C and lets playback transpose it; topMidi only decides which partials
// stay. For the bell at 107 the ratio 4.2 would reach 16.6 kHz and is dropped, while 3 stays at
// 11.9 kHz.
xm::Sample StruckSample(const Partials& p, int topMidi) {
  int frames = (int)(kContentRate * p.seconds);
  std::vector<double> w((size_t)frames);
  double c4 = (double)kContentRate / 128.0;
  for (int j = 0; j < frames; j++) {
    double t = (double)j / kContentRate, s = 0;
    for (int k = 0; k < 5; k++) {
      if (p.amp[k] == 0 || MidiHz(topMidi) * p.ratio[k] > 15000) continue;
      s += p.amp[k] * std::sin(2 * kPi * c4 * p.ratio[k] * t) * std::exp(-t / p.decay[k]);
    }
    double attack = std::fmin(1.0, t / 0.002), tail = std::fmin(1.0, (frames - j) / (0.05 * kContentRate));
    w[(size_t)j] = s * attack * tail;
  }
  xm::Sample out;
  out.data = ToPcm(w, 0.9);
  out.finetune = kFinetune;
  out.relativeNote = 24;
  return out;
}

// ---- Drums, made at 44100 Hz and played on kDrumNote at their own pitch ---------------

xm::Instrument Drum(const char* name, std::vector<double> w, int volume) {
  // Fades the last 4 ms down to 0 at the final frame, because the waves below are cut off while
  // their exponentials still have some level.
  double fade = 0.004 * kRate;
  for (size_t i = 0; i < w.size() && i < fade; i++) w[w.size() - 1 - i] *= i / fade;
  xm::Sample s;
  s.data = ToPcm(w, 0.95);
  s.volume = volume;
  s.relativeNote = 29;  // 8363 Hz x 2^(28.79 / 12) = 44100 Hz
  s.finetune = -27;
  xm::Instrument ins;
  ins.name = name;
  ins.samples.push_back(s);
  return ins;
}

std::vector<double> KickWave() {
  std::vector<double> w((size_t)(0.42 * kRate));
  double phase = 0;
  Noise n(11);
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate;
    double hz = 44 + 120 * std::exp(-t / 0.035);
    // The pitch falls from 164 Hz towards 44, so phase is summed frame by frame; multiplying the
    // current frequency by t would bend the sweep.
    phase += 2 * kPi * hz / kRate;
    double click = n.Uniform() * std::exp(-t / 0.002) * 0.3;
    w[i] = std::tanh(1.4 * std::sin(phase)) * std::exp(-t / 0.16) * std::fmin(1.0, t / 0.0008) + click;
  }
  return w;
}

std::vector<double> SnareWave() {
  std::vector<double> w((size_t)(0.32 * kRate));
  Noise n(12);
  Biquad hp, bp;
  hp.HighPass(1200, 0.7);
  bp.BandPass(3800, 0.8);
  double phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate;
    double hz = 185 + 60 * std::exp(-t / 0.02);
    phase += 2 * kPi * hz / kRate;
    double tone = std::sin(phase) * std::exp(-t / 0.06) * 0.8;
    double x = n.Uniform();
    double rattle = (hp.Process((float)x) * 0.8 + bp.Process((float)x) * 0.6) * std::exp(-t / 0.085);
    w[i] = (tone + rattle) * std::fmin(1.0, t / 0.0005);
  }
  return w;
}

std::vector<double> HatWave(double seconds, double decay, uint32_t seed, double cutoff) {
  std::vector<double> w((size_t)(seconds * kRate));
  Noise n(seed);
  Biquad hp, hp2, bp;
  hp.HighPass(cutoff, 0.7);
  hp2.HighPass(cutoff, 0.7);
  bp.BandPass(10000, 1.2);
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate;
    // A few square-wave partials give the metal its ring under the noise.
    double metal = 0;
    const double hz[] = {3150, 4410, 5370, 6930};
    for (double f : hz) metal += (std::sin(2 * kPi * f * t) > 0 ? 1 : -1);
    double x = n.Uniform() + metal * 0.12;
    double y = hp2.Process(hp.Process((float)x)) + 0.4 * bp.Process((float)x);
    w[i] = y * std::exp(-t / decay) * std::fmin(1.0, t / 0.0004);
  }
  return w;
}

std::vector<double> ClapWave() {
  std::vector<double> w((size_t)(0.3 * kRate));
  Noise n(14);
  Biquad bp;
  bp.BandPass(1300, 1.4);
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate;
    double env = 0;
    // Three bursts start at 0, 11 and 22 ms, and the longer tail joins at 22. Taking the largest
    // instead of a sum keeps the envelope at 1 or less.
    for (int k = 0; k < 3; k++) {
      double tk = t - 0.011 * k;
      if (tk >= 0) env = std::fmax(env, std::exp(-tk / 0.006));
    }
    if (t > 0.022) env = std::fmax(env, std::exp(-(t - 0.022) / 0.09));
    w[i] = bp.Process(n.Uniform()) * env;
  }
  return w;
}

std::vector<double> TomWave() {
  std::vector<double> w((size_t)(0.45 * kRate));
  double phase = 0;
  Noise n(15);
  for (size_t i = 0; i < w.size(); i++) {
    double t = (double)i / kRate;
    double hz = 120 + 70 * std::exp(-t / 0.05);
    phase += 2 * kPi * hz / kRate;
    w[i] = (std::sin(phase) + 0.15 * n.Uniform() * std::exp(-t / 0.01)) * std::exp(-t / 0.15) *
           std::fmin(1.0, t / 0.0008);
  }
  return w;
}

// The push order is the numbering: the enum in instruments.h counts from 1 in this same order, so
// a new instrument goes at the end of both or shifts all after it.
std::vector<xm::Instrument> BuildBank() {
  std::vector<xm::Instrument> bank;
  // Leads hold at the sustain point until the note is let go, then die away.
  xm::Instrument square =
      Melodic("square lead", {31, 1.0, true, 0}, {31, 1.15, true, 0}, 0, 100, 2);
  Envelope(square, {{0, 0}, {1, 64}, {10, 46}, {22, 0}}, 2, 1024);
  square.vibratoSweep = 40, square.vibratoDepth = 3, square.vibratoRate = 10;
  bank.push_back(square);

  xm::Instrument flute = Melodic("flute lead", {4, 1.6, false, 1.0}, {4, 1.8, false, 1.0}, 0, 100, 2);
  Envelope(flute, {{0, 0}, {3, 64}, {12, 54}, {24, 0}}, 2, 1024);
  flute.vibratoSweep = 60, flute.vibratoDepth = 4, flute.vibratoRate = 12;
  bank.push_back(flute);

  xm::Instrument saw = Melodic("saw lead", {40, 1.0, false, 1.0}, {40, 1.25, false, 1.0}, 120, 80, 3);
  Envelope(saw, {{0, 0}, {1, 64}, {8, 50}, {18, 0}}, 2, 1024);
  saw.vibratoSweep = 50, saw.vibratoDepth = 3, saw.vibratoRate = 11;
  bank.push_back(saw);

  xm::Instrument pluck = Melodic("pluck", {40, 0.9, false, 1.0}, {6, 2.2, false, 1.0}, 300, 1, 1);
  // With no sustain point, a held pluck still dies away by tick 110.
  Envelope(pluck, {{0, 0}, {1, 64}, {6, 36}, {20, 16}, {60, 4}, {110, 0}}, -1, 2048);
  bank.push_back(pluck);

  xm::Instrument bell;
  bell.name = "candy bell";
  bell.samples.push_back(StruckSample(kBellPartials, 71));
  bell.samples.push_back(StruckSample(kBellPartials, 107));
  for (int key = 0; key < 96; key++) bell.keymap[key] = key <= 71 - 12 ? 0 : 1;
  bank.push_back(bell);

  // Both voices are equal and there is no fade, so the sample is a single loop of 19200 frames,
  // moving only by the beating of its three oscillators.
  xm::Instrument pad = Melodic("pad", {24, 1.3, false, 0.8}, {24, 1.3, false, 0.8}, 0, 150, 3);
  Envelope(pad, {{0, 0}, {20, 60}, {40, 52}, {70, 0}}, 2, 512);
  bank.push_back(pad);

  xm::Instrument bass = Melodic("bass", {60, 1.0, false, 1.0}, {12, 1.6, false, 1.0}, 220, 1, 1, true);
  Envelope(bass, {{0, 0}, {1, 64}, {14, 44}, {20, 0}}, 2, 2048);
  bank.push_back(bass);

  bank.push_back(Drum("kick", KickWave(), 60));
  bank.push_back(Drum("snare", SnareWave(), 44));
  bank.push_back(Drum("closed hat", HatWave(0.09, 0.022, 13, 7000), 26));
  bank.push_back(Drum("open hat", HatWave(0.45, 0.16, 16, 6500), 22));
  bank.push_back(Drum("crash", HatWave(1.3, 0.45, 17, 3500), 28));
  bank.push_back(Drum("clap", ClapWave(), 40));
  bank.push_back(Drum("tom", TomWave(), 48));

  xm::Instrument soft = Melodic("round bass", {8, 2.0, false, 1.0}, {5, 2.4, false, 1.0}, 120, 1, 1, true);
  Envelope(soft, {{0, 0}, {2, 64}, {20, 52}, {30, 0}}, 2, 1024);
  bank.push_back(soft);

  xm::Instrument marimba;
  marimba.name = "marimba";
  marimba.samples.push_back(StruckSample(kMarimbaPartials, 71));
  marimba.samples.push_back(StruckSample(kMarimbaPartials, 107));
  for (int key = 0; key < 96; key++) marimba.keymap[key] = key <= 71 - 12 ? 0 : 1;
  bank.push_back(marimba);

  // Drawbars at the unison, octave, twelfth and double octave, gently chorused.
  xm::Instrument organ = Melodic("organ", {4, 0.6, false, 1.0}, {4, 0.6, false, 1.0}, 0, 100, 2);
  Envelope(organ, {{0, 0}, {1, 64}, {4, 56}, {8, 0}}, 2, 2048);
  organ.vibratoSweep = 0, organ.vibratoDepth = 2, organ.vibratoRate = 14;
  bank.push_back(organ);

  // A brass swell: dark at the attack, opening to a bright saw.
  xm::Instrument brass = Melodic("brass", {5, 2.0, false, 1.0}, {30, 1.05, false, 1.0}, 140, 80, 3);
  Envelope(brass, {{0, 0}, {3, 64}, {12, 54}, {22, 0}}, 2, 1024);
  brass.vibratoSweep = 70, brass.vibratoDepth = 3, brass.vibratoRate = 10;
  bank.push_back(brass);
  return bank;
}

}  // namespace

// Built on the first call and kept until exit; a caller that changes instruments, as ComposeSong
// does, works on a copy.
const std::vector<xm::Instrument>& InstrumentBank() {
  static const std::vector<xm::Instrument> bank = BuildBank();
  return bank;
}
