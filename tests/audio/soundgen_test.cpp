// The sound generator: every effect and song is there and well made, the same bytes on
// every run, and the instruments play in tune.

#include <SDL.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../tools/sound/effects.h"
#include "../../tools/sound/instruments.h"
#include "../../tools/sound/songs.h"
#include "../../tools/sound/xm.h"

namespace {

// Checks the generated sound data from three sides. The finished effects and songs are read from
// the data folder and measured against limits of format, length, loudness and tempo; the generator
// is run again into a scratch folder and its output compared byte for byte; and single notes are
// encoded as small modules, played through libopenmpt and measured for pitch. The song and pitch
// tests share the path from bytes through Open to a module that the caller must destroy.
std::string DataFolder() {
  // File names are appended directly, so the variable's value must end in a slash. When it is
  // unset, the empty result makes the paths relative to the working directory.
  const char* d = std::getenv("QUARVEL_TEST_DATA");
  return d ? d : "";
}

// A file that cannot be opened and an empty file both give an empty vector, so callers test for
// that before they trust a comparison.
std::vector<char> ReadFile(const std::string& path) {
  std::vector<char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return bytes;
}

openmpt_module* Open(const std::vector<char>& bytes) {
  return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
}

// One read may return fewer frames than asked for, so it repeats until the buffer is full or the
// module gives no more. The result is then cut to what was really rendered and may be shorter than
// the time requested.
std::vector<float> RenderMono(openmpt_module* m, double seconds) {
  std::vector<float> out((size_t)(seconds * 44100));
  size_t done = 0;
  while (done < out.size()) {
    size_t got = openmpt_module_read_float_mono(m, 44100, out.size() - done, out.data() + done);
    if (!got) break;
    done += got;
  }
  out.resize(done);
  return out;
}

// The fundamental by normalized autocorrelation, in hertz: the first lag that matches
// nearly as well as the best one.
double Pitch(const std::vector<float>& w, size_t from, size_t count) {
  // Whole-number lags from 29 to 1102 samples, which covers about 1500 Hz down to 40 Hz. The loop
  // goes one lag further so that the last candidate has a right neighbour; w must therefore hold
  // at least from + count + 1103 samples.
  int minLag = 44100 / 1500, maxLag = 44100 / 40;
  std::vector<double> r((size_t)maxLag + 2, 0.0);
  double best = 0;
  for (int lag = minLag; lag <= maxLag + 1; lag++) {
    // The tiny starting energies keep the division below defined when the window is silent.
    double s = 0, e0 = 1e-12, e1 = 1e-12;
    for (size_t i = from; i < from + count; i++) {
      s += (double)w[i] * w[i + lag];
      e0 += (double)w[i] * w[i];
      e1 += (double)w[i + lag] * w[i + lag];
    }
    r[(size_t)lag] = s / std::sqrt(e0 * e1);
    best = std::fmax(best, r[(size_t)lag]);
  }
  // A tone with a period of 100 samples matches at 200 and 300 just as well, and the best score
  // may fall on one of those. Taking the first local peak within 95% of the best avoids an answer
  // an octave or more too low.
  for (int lag = minLag + 1; lag <= maxLag; lag++)
    if (r[lag] >= 0.95 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // A parabola through the peak and its neighbours finds the top between whole lags. With
      // scores 0.90, 1.00 and 0.94 around lag 100 the shift is 0.125, giving 44100 / 100.125 =
      // 440.4 Hz. Near 784 Hz neighbouring lags lie about 31 cents apart, too coarse for the 8
      // cents allowed in the tuning test.
      double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      double shift = 0.5 * (a - c) / (a - 2 * b + c);
      return 44100.0 / (lag + shift);
    }
  return 0;
}

TEST(SoundData, EveryEffectIsShortCleanSixteenBitPcm) {
  double quiet = 1.0, loudestOther = 0.0;
  for (int id = 0; id < 17; id++) {
    std::string path = DataFolder() + "snd_" + std::to_string(128 + id) + ".wav";
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &data, &length), nullptr) << path;
    EXPECT_EQ(spec.format, AUDIO_S16LSB) << path;
    EXPECT_EQ(spec.channels, 1) << path;
    EXPECT_EQ(spec.freq, 44100) << path;
    const Sint16* s = (const Sint16*)data;
    // The length is in bytes, and a mono 16-bit frame takes two.
    size_t n = length / 2;
    EXPECT_GT(n, 44100u / 100) << path;  // at least 10 ms
    EXPECT_LT(n, 44100u * 3) << path;    // and short
    int peak = 0;
    for (size_t i = 0; i < n; i++) peak = std::max(peak, std::abs((int)s[i]));
    // No click: it starts and ends at rest.
    EXPECT_LT(std::abs((int)s[0]), 330) << path;
    EXPECT_LT(std::abs((int)s[n - 1]), 330) << path;
    EXPECT_LT(peak, 32000) << path;
    // Effect 16 is the deliberately quiet one: it skips the lower limit of 1638 and must stay
    // below 0.15 of full scale.
    if (id == 16)
      quiet = peak / 32767.0;
    else {
      EXPECT_GT(peak, 32767 / 20) << path;
      loudestOther = std::fmax(loudestOther, peak / 32767.0);
    }
    SDL_FreeWAV(data);
  }
  EXPECT_LT(quiet, 0.15);
}

TEST(SoundData, EverySongIsAModuleOfAMinuteOrMore) {
  for (int id = 0; id < kSongCount; id++) {
    std::string path = DataFolder() + "mod_" + std::to_string(128 + id);
    std::vector<char> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    openmpt_module* m = Open(bytes);
    ASSERT_NE(m, nullptr) << path;
    EXPECT_GE(openmpt_module_get_duration_seconds(m), 60.0) << path;
    EXPECT_LT(openmpt_module_get_duration_seconds(m), 180.0) << path;
    EXPECT_GE(openmpt_module_get_num_instruments(m), (int)kInstrumentCount) << path;
    openmpt_module_destroy(m);
  }
}

TEST(SoundData, StageSongsRiseInTempo) {
  double previous = 0;
  for (int id = 0; id < 12; id++) {
    std::vector<char> bytes = ReadFile(DataFolder() + "mod_" + std::to_string(128 + id));
    openmpt_module* m = Open(bytes);
    ASSERT_NE(m, nullptr);
    // Read before anything is rendered, so this is the tempo the song starts with. Each must be
    // strictly higher than the one before; equal tempos fail.
    double bpm = openmpt_module_get_current_tempo(m);
    EXPECT_GT(bpm, previous) << "stage song " << id;
    previous = bpm;
    openmpt_module_destroy(m);
  }
}

TEST(SoundData, TheGeneratorWritesTheSameBytesEveryRun) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/quarvel-sound-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string out = std::string(folder) + "/";
  ASSERT_TRUE(WriteEffects(out));
  ASSERT_TRUE(WriteSongs(out));
  std::vector<std::string> names;
  for (int id = 0; id < 17; id++) names.push_back("snd_" + std::to_string(128 + id) + ".wav");
  for (int id = 0; id < kSongCount; id++) names.push_back("mod_" + std::to_string(128 + id));
  for (const std::string& name : names) {
    std::vector<char> again = ReadFile(out + name);
    EXPECT_FALSE(again.empty()) << name;
    EXPECT_TRUE(again == ReadFile(DataFolder() + name)) << name << " differs from the build's data";
    std::remove((out + name).c_str());
  }
  // The folder can be removed only when empty, hence the removal of each file in the loop above.
  std::remove(folder);
}

TEST(SoundData, ModulesBreakingTheFormatsLimitsAreRefused) {
  xm::Module m;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(xm::Encode(m, bytes));  // no orders, no patterns
  m.channels = 4;
  m.patterns.emplace_back(64, 4);
  m.orders.push_back(0);
  EXPECT_TRUE(xm::Encode(m, bytes));
  // The module was accepted just before, so the refusal comes from this addition.
  m.patterns.emplace_back(64, 6);  // a pattern of the wrong width
  m.orders.push_back(1);
  EXPECT_FALSE(xm::Encode(m, bytes));
  m.patterns.pop_back();
  m.orders.pop_back();
  m.channels = 33;
  EXPECT_FALSE(xm::Encode(m, bytes));
}

// One note of one instrument in a module of its own, rendered and measured.
double PlayedPitch(int instrument, int midi) {
  xm::Module m;
  m.channels = 2;
  m.bpm = 125;
  m.instruments = InstrumentBank();
  xm::Pattern p(64, 2);
  p.At(0, 0).note = (uint8_t)ModuleNote(midi);
  p.At(0, 0).instrument = (uint8_t)instrument;
  m.patterns.push_back(p);
  m.orders.push_back(0);
  std::vector<uint8_t> bytes;
  // Negative results tell which stage failed: -1 encoding, -2 loading, -3 too little sound. The
  // caller's log2 turns them into NaN, which fails its comparison.
  if (!xm::Encode(m, bytes)) return -1;
  std::vector<char> data(bytes.begin(), bytes.end());
  openmpt_module* mod = Open(data);
  if (!mod) return -2;
  std::vector<float> w = RenderMono(mod, 0.6);
  openmpt_module_destroy(mod);
  if (w.size() < 44100 / 2) return -3;
  // Measures the 4096 samples that end at half a second, from about 0.41 s on, to keep clear of
  // the note's onset.
  return Pitch(w, 44100 / 2 - 4096, 4096);
}

TEST(SoundData, InstrumentsPlayInTuneAcrossTheirRanges) {
  struct Case {
    int instrument, midi;
  } cases[] = {{kLeadFlute, 60}, {kLeadFlute, 79}, {kLeadSquare, 69}, {kLeadSaw, 74}, {kPad, 64},
               {kPluck, 67},     {kBass, 36},      {kBass, 28},       {kSoftBass, 43}, {kBell, 72},
               {kMarimba, 65},   {kOrgan, 67},     {kBrass, 62}};
  for (const Case& c : cases) {
    // Equal temperament from note 69 at 440 Hz: note 60 gives 261.6 Hz, and note 28, the lowest
    // here, 41.2 Hz, just above the 40 Hz floor of the pitch search.
    double want = 440.0 * std::pow(2.0, (c.midi - 69) / 12.0);
    double got = PlayedPitch(c.instrument, c.midi);
    double cents = 1200.0 * std::log2(got / want);
    EXPECT_NEAR(cents, 0.0, 8.0) << "instrument " << c.instrument << " note " << c.midi << ": " << got << " Hz";
  }
}

}  // namespace
