/*
 * Provides the number work behind generated sound: filter coefficients, summed sine tones, level
 * and fade handling, mixing, and the final conversion to 16-bit samples. Apart from the filters'
 * own coefficients, nothing is kept between calls; waves are changed in place by reference. Mixing
 * does not limit the sum, so levels are brought into range by Finish or, failing that, clipped by
 * WriteWav.
 */
#include "synth.h"

#include <cmath>
#include <cstdio>

namespace synth {

// Dividing by a0 up front lets Process leave that term out. The history in z1 and z2 is untouched,
// so a filter can be retuned in mid-stream.
static void Coefficients(Biquad& f, double b0, double b1, double b2, double a0, double a1, double a2) {
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
}

void Biquad::LowPass(double hz, double q, double rate) {
  double w = 2 * kPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Coefficients(*this, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(double hz, double q, double rate) {
  double w = 2 * kPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Coefficients(*this, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double hz, double q, double rate) {
  double w = 2 * kPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Coefficients(*this, alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double MidiHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

// With oddOnly, `harmonics` is the highest partial number, not a count: 5 sums partials 1, 3 and
// 5. The sum is not normalised.
double Additive(double phase, int harmonics, double tilt, bool oddOnly) {
  double s = 0;
  for (int n = 1; n <= harmonics; n += oddOnly ? 2 : 1) s += std::sin(phase * n) / std::pow((double)n, tilt);
  return s;
}

double Peak(const Wave& w) {
  double p = 0;
  for (float x : w) p = std::fmax(p, std::fabs((double)x));
  return p;
}

void Finish(Wave& w, double peak, double fadeInMs, double fadeOutMs) {
  double p = Peak(w);
  // A silent or empty wave has peak 0 and must skip the division.
  if (p > 0)
    for (float& x : w) x = (float)(x * peak / p);
  size_t in = (size_t)(kRate * fadeInMs / 1000.0), out = (size_t)(kRate * fadeOutMs / 1000.0);
  // The outermost sample gets factor 0. At 44100 Hz, 1.5 ms gives 66 samples; in a very short wave
  // both fades overlap and multiply.
  for (size_t i = 0; i < in && i < w.size(); i++) w[i] *= (float)i / (float)in;
  for (size_t i = 0; i < out && i < w.size(); i++) w[w.size() - 1 - i] *= (float)i / (float)out;
}

void MixInto(Wave& dst, const Wave& src, size_t offset, double gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); i++) dst[offset + i] += (float)(src[i] * gain);
}

static void Put16(FILE* f, unsigned v) {
  std::fputc((int)(v & 0xFF), f);
  std::fputc((int)((v >> 8) & 0xFF), f);
}
static void Put32(FILE* f, unsigned v) {
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

bool WriteWav(const std::string& path, const Wave& w, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  unsigned bytes = (unsigned)w.size() * 2;
  std::fwrite("RIFF", 1, 4, f);
  // Counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data header, then
  // the samples.
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, (unsigned)rate);
  Put32(f, (unsigned)rate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (float x : w) {
    long v = std::lround(x * 32767.0);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    Put16(f, (unsigned)(v & 0xFFFF));
  }
  return std::fclose(f) == 0;
}

}  // namespace synth
