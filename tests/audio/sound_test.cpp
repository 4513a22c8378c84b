// The sound layer and the game's sound and music operations, heard through the real
// mixer: the device's own callback is held, and each test pulls the mix itself.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "foundation/files.h"
#include "support/testsupport.h"

namespace {

using Frames = std::vector<Sint16>;  // interleaved left, right

Frames Render(int frames) {
  Frames out((size_t)frames * 2);
  MixerRender(out.data(), frames);
  return out;
}

struct Level {
  double left = 0, right = 0;  // RMS
  int peak = 0;
};

Level Measure(const Frames& f) {
  Level l;
  double sl = 0, sr = 0;
  size_t n = f.size() / 2;
  for (size_t i = 0; i < n; i++) {
    sl += (double)f[2 * i] * f[2 * i];
    sr += (double)f[2 * i + 1] * f[2 * i + 1];
    l.peak = std::max(l.peak, std::max(std::abs((int)f[2 * i]), std::abs((int)f[2 * i + 1])));
  }
  l.left = std::sqrt(sl / n);
  l.right = std::sqrt(sr / n);
  return l;
}

// Frames from the start of `f` to its last audible one, in one channel.
int AudibleLength(const Frames& f, int channel) {
  for (int i = (int)f.size() / 2 - 1; i >= 0; i--)
    if (f[2 * i + channel] != 0) return i + 1;
  return 0;
}

// Upward zero crossings of one channel: proportional to the pitch.
int Crossings(const Frames& f, int channel) {
  int n = 0;
  for (size_t i = 1; i < f.size() / 2; i++)
    if (f[2 * (i - 1) + channel] < 0 && f[2 * i + channel] >= 0) n++;
  return n;
}

int RowsOf(int order, int row) { return order * 64 + row; }

class Sound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartHeadlessSDL();
    InitSound();
    ASSERT_TRUE(MixerIsOpen()) << "the dummy audio device should open";
    MixerHoldDevice(true);
  }
  void SetUp() override {
    soundOn = true;
    musicOn = true;
    ChooseMusic(kNoMusic);
    SlowMusic();
    Render(kMixBufferFrames);  // the last test's song fades out
    for (int guard = 0; guard < 400 && MixerActiveVoices() > 0; guard++) Render(kMixBufferFrames);
    ASSERT_EQ(MixerActiveVoices(), 0);
  }
  static Frames RenderAll(int maxFrames = kMixRate * 4) {
    Frames all;
    while ((int)all.size() / 2 < maxFrames) {
      Frames f = Render(kMixBufferFrames);
      all.insert(all.end(), f.begin(), f.end());
      if (MixerActiveVoices() == 0) break;
    }
    return all;
  }
};

TEST_F(Sound, EffectsArePannedToTheirBoardOrCentred) {
  PlayStereo(0, kShiftSound);
  Level left = Measure(RenderAll());
  EXPECT_GT(left.left, 100.0);
  EXPECT_EQ(left.right, 0.0);

  PlayStereo(1, kShiftSound);
  Level right = Measure(RenderAll());
  EXPECT_EQ(right.left, 0.0);
  EXPECT_GT(right.right, 100.0);
  EXPECT_DOUBLE_EQ(right.right, left.left);  // same effect, same loudness, other side

  PlayMono(kShiftSound);
  Level centre = Measure(RenderAll());
  EXPECT_DOUBLE_EQ(centre.left, centre.right);
  EXPECT_GT(centre.left, 0.5 * left.left);
  EXPECT_LT(centre.left, left.left);
}

TEST_F(Sound, FrequencyStepsResampleInSixteenths) {
  PlayStereo(1, kZapSound);
  Frames own = RenderAll();
  PlayStereoFrequency(1, kZapSound, 4);
  Frames third = RenderAll();
  PlayStereoFrequency(1, kZapSound, 3);
  Frames step3 = RenderAll();

  int ownLength = AudibleLength(own, 1);
  ASSERT_GT(ownLength, 1000);
  // 20/16 of the rate: 16/20 as long and a major third higher.
  EXPECT_NEAR((double)AudibleLength(third, 1) / ownLength, 16.0 / 20.0, 0.01);
  double ownDensity = (double)Crossings(own, 1) / ownLength;
  EXPECT_NEAR((double)Crossings(third, 1) / AudibleLength(third, 1) / ownDensity, 20.0 / 16.0, 0.04);
  EXPECT_NEAR((double)AudibleLength(step3, 1) / ownLength, 16.0 / 19.0, 0.01);
  EXPECT_EQ(AudibleLength(third, 0), 0);  // and still on the right only

  // The step works on the sample's own rate in whole hertz: 44100 x 19 / 16 truncates.
  MixerSample* sample = MixerLoadSample(QuickResourceName("snd", 128 + kZapSound, ".wav"));
  ASSERT_NE(sample, nullptr);
  int channel = MixerPlaySample(sample, true);
  EXPECT_EQ(MixerGetFrequency(channel), 44100);
  MixerSetFrequency(channel, MixerGetFrequency(channel) * (16 + 3) / 16);
  EXPECT_EQ(MixerGetFrequency(channel), 52368);  // 837900 / 16 = 52368.75
  MixerFreeSample(sample);
  EXPECT_FALSE(MixerIsPlaying(channel));
}

TEST_F(Sound, VoicesStartPausedUntilTheyAreLetGo) {
  MixerSample* sample = MixerLoadSample(QuickResourceName("snd", 128 + kBlastSound, ".wav"));
  ASSERT_NE(sample, nullptr);
  int channel = MixerPlaySample(sample, true);
  EXPECT_TRUE(MixerIsPlaying(channel));
  EXPECT_EQ(Measure(Render(4096)).peak, 0);
  MixerSetPaused(channel, false);
  EXPECT_GT(Measure(Render(4096)).peak, 0);
  MixerFreeSample(sample);
}

// A 16-bit mono WAV file at 44100 Hz holding `frames`; false when it cannot be written.
static bool WriteMonoWav(const std::string& path, const std::vector<Sint16>& frames) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto put32 = [f](Uint32 v) { std::fwrite(&v, 4, 1, f); };  // the test host is little-endian
  auto put16 = [f](Uint16 v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  put32(36 + 2 * (Uint32)frames.size());
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16), put16(1), put16(1), put32(44100), put32(88200), put16(2), put16(16);
  std::fwrite("data", 1, 4, f);
  put32(2 * (Uint32)frames.size());
  std::fwrite(frames.data(), 2, frames.size(), f);
  return std::fclose(f) == 0;
}

TEST_F(Sound, FullScaleSamplesResampleWithoutOverflow) {
  // A file of alternating full-scale frames, the hardest case for the interpolation.
  std::string path = ScratchFolder() + "fullscale.wav";
  std::vector<Sint16> frames(4000);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = i % 2 ? -32768 : 32767;
  ASSERT_TRUE(WriteMonoWav(path, frames));

  MixerSample* sample = MixerLoadSample(path.c_str());
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(MixerSampleFrames(sample), 4000);
  int channel = MixerPlaySample(sample, true);
  MixerSetFrequency(channel, 44100 * 3 / 7);  // between the frames, all the time
  MixerSetPan(channel, kPanLeft);
  MixerSetPaused(channel, false);
  Frames out = Render(4096);
  int low = 0, high = 0;
  for (size_t i = 0; i < out.size(); i += 2) low = std::min(low, (int)out[i]), high = std::max(high, (int)out[i]);
  EXPECT_LT(low, -10000);
  EXPECT_GT(high, 10000);
  MixerFreeSample(sample);
  std::remove(path.c_str());
}

TEST_F(Sound, SoundOffPlaysNothing) {
  soundOn = false;
  PlayMono(kClickSound);
  PlayStereo(0, kShiftSound);
  PlayStereoFrequency(1, kZapSound, 5);
  EXPECT_EQ(MixerActiveVoices(), 0);
  EXPECT_EQ(Measure(Render(8192)).peak, 0);
}

TEST_F(Sound, SixtyFourLoudEffectsAreLimitedNeverClippedNorWrapped) {
  PlayMono(kBlastSound);
  Frames one = Render(8192);
  RenderAll();
  for (int k = 0; k < kMixVoices; k++) PlayMono(kBlastSound);
  EXPECT_EQ(MixerActiveVoices(), kMixVoices);
  Frames many = Render(8192);
  // Full scale is never reached; every frame keeps the single voice's sign and is at
  // least as loud, so nothing wrapped, and the sum is rounded off well above the voice.
  int peak = 0, loudest = 0;
  for (size_t i = 0; i < one.size(); i++) {
    int single = one[i], sum = many[i];
    EXPECT_LT(std::abs(sum), 32767) << "frame " << i / 2;
    if (single > 0) {
      EXPECT_GE(sum, single) << "frame " << i / 2;
    } else if (single < 0) {
      EXPECT_LE(sum, single) << "frame " << i / 2;
    }
    peak = std::max(peak, std::abs(sum)), loudest = std::max(loudest, std::abs(single));
    if (HasFailure()) break;
  }
  EXPECT_GT(peak, loudest);
  std::printf("64 voices: peak %d of 32767 (full scale never reached); one voice's peak %d\n", peak, loudest);
  // A sixty-fifth effect takes the place of the oldest: still 64 voices.
  PlayMono(kClickSound);
  EXPECT_EQ(MixerActiveVoices(), kMixVoices);
}

TEST_F(Sound, ASingleVoicePassesTheLimiterWithinOneDecibel) {
  // A full-scale tone on one voice, hard left (gain 1) and centred (gain 1/sqrt 2): its
  // level out of the mixer is the voice's own within 1 dB, peak and mean square.
  std::string path = ScratchFolder() + "tone.wav";
  std::vector<Sint16> frames(22050);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = (Sint16)std::lround(32767 * std::sin(i * 2 * M_PI * 441 / 44100));
  ASSERT_TRUE(WriteMonoWav(path, frames));
  MixerSample* sample = MixerLoadSample(path.c_str());
  ASSERT_NE(sample, nullptr);
  struct Case {
    int pan;
    double gain;
  } cases[] = {{kPanLeft, 1.0}, {kPanCentre, 181.0 / 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pan " + std::to_string(c.pan));
    int channel = MixerPlaySample(sample, true);
    MixerSetPan(channel, c.pan);
    MixerSetPaused(channel, false);
    Frames out = Render(16384);
    RenderAll();
    double peak = 0, square = 0, wantSquare = 0;
    for (size_t i = 0; i < out.size() / 2; i++) {
      double got = c.pan == kPanLeft ? out[2 * i] : out[2 * i + 1];
      peak = std::max(peak, std::fabs(got));
      square += got * got;
      double want = frames[i] * c.gain;
      wantSquare += want * want;
    }
    double peakDb = 20 * std::log10(peak / (32767 * c.gain)), rmsDb = 10 * std::log10(square / wantSquare);
    EXPECT_GT(peakDb, -1.0);
    EXPECT_LT(peakDb, 0.1);
    EXPECT_GT(rmsDb, -1.0);
    EXPECT_LT(rmsDb, 0.1);
    std::printf("one voice, pan %d: peak %+.2f dB, mean square %+.2f dB (within 1 dB wanted)\n", c.pan, peakDb, rmsDb);
  }
  MixerFreeSample(sample);
  std::remove(path.c_str());
}

TEST_F(Sound, APlayCallIsHeardInTheNextBuffer) {
  EXPECT_LE(MixerBufferFrames(), kMixBufferFrames);
  PlayMono(kClickSound);
  Frames f = Render(MixerBufferFrames());
  int first = -1;
  for (size_t i = 0; i < f.size(); i++)
    if (f[i] != 0) {
      first = (int)i / 2;
      break;
    }
  ASSERT_GE(first, 0);
  EXPECT_LT(first, 8);  // the effect's own fade-in is all that precedes the sound
}

TEST_F(Sound, MutedMusicKeepsItsPlace) {
  ChooseMusic(kMenuMusic);
  EXPECT_EQ(musicSelection, kMenuMusic);
  ASSERT_TRUE(MixerHasMusic());
  EXPECT_GT(Measure(Render(kMixRate)).left, 300.0);

  int order, row;
  MixerMusicPlace(&order, &row);
  int before = RowsOf(order, row);
  EnableMusic(false);
  Render(kMixBufferFrames);  // the volume glides down within one buffer
  EXPECT_EQ(Measure(Render(kMixRate * 2)).peak, 0);
  MixerMusicPlace(&order, &row);
  int muted = RowsOf(order, row);
  EXPECT_GT(muted, before + 10);  // it played on, silently

  EnableMusic(true);
  EXPECT_GT(Measure(Render(kMixRate)).left, 300.0);
  MixerMusicPlace(&order, &row);
  EXPECT_GT(RowsOf(order, row), muted);
}

TEST_F(Sound, ASongChosenWithMusicOffIsStartedSilently) {
  musicOn = false;
  ChooseMusic(3);
  EXPECT_EQ(musicSelection, 3);
  EXPECT_EQ(Measure(Render(kMixRate)).peak, 0);
  EnableMusic(true);
  int order, row;
  MixerMusicPlace(&order, &row);
  EXPECT_GT(RowsOf(order, row), 0);  // heard from mid-song, not from the top
  EXPECT_GT(Measure(Render(kMixRate)).left, 300.0);
}

TEST_F(Sound, ChoosingSilenceStopsAndTheMenuSongRestartsFromTheTop) {
  ChooseMusic(kMenuMusic);
  Render(kMixRate);
  ChooseMusic(15);
  EXPECT_FALSE(MixerHasMusic());
  EXPECT_EQ(musicSelection, kMenuMusic);
  // The song fades out over its first few milliseconds instead of stopping dead.
  Frames tail = Render(kMixBufferFrames);
  EXPECT_GT(Measure(Frames(tail.begin(), tail.begin() + 2 * 64)).peak, 0);
  EXPECT_EQ(Measure(Frames(tail.begin() + 2 * 300, tail.end())).peak, 0);
  EXPECT_EQ(Measure(Render(kMixRate)).peak, 0);
  EnableMusic(true);  // no song: nothing to unmute
  PauseMusic();
  ResumeMusic();
  EXPECT_EQ(Measure(Render(4096)).peak, 0);

  ChooseMusic(kNoMusic);
  ChooseMusic(kMenuMusic);
  int order, row;
  ASSERT_TRUE(MixerMusicPlace(&order, &row));
  EXPECT_EQ(RowsOf(order, row), 0);
}

TEST_F(Sound, FastMusicSpeedsUpOnceAndSlowMusicRestores) {
  auto rowsIn = [](int frames) {
    int o0, r0, o1, r1;
    MixerMusicPlace(&o0, &r0);
    Render(frames);
    MixerMusicPlace(&o1, &r1);
    return RowsOf(o1, r1) - RowsOf(o0, r0);
  };
  ChooseMusic(5);
  int normal = rowsIn(kMixRate * 3);
  FastMusic();
  FastMusic();
  EXPECT_TRUE(musicFast);
  int fast = rowsIn(kMixRate * 3);
  SlowMusic();
  EXPECT_FALSE(musicFast);
  int slow = rowsIn(kMixRate * 3);
  EXPECT_NEAR((double)fast / normal, 1.3, 0.06);
  EXPECT_NEAR((double)slow / normal, 1.0, 0.06);
}

TEST_F(Sound, PausedMusicHoldsStill) {
  ChooseMusic(1);
  Render(kMixRate / 2);
  PauseMusic();
  Render(kMixBufferFrames);  // it fades within one buffer, then holds
  int o0, r0, o1, r1;
  MixerMusicPlace(&o0, &r0);
  EXPECT_EQ(Measure(Render(kMixRate)).peak, 0);
  MixerMusicPlace(&o1, &r1);
  EXPECT_EQ(RowsOf(o1, r1), RowsOf(o0, r0));
  ResumeMusic();
  EXPECT_GT(Measure(Render(kMixRate / 2)).left, 300.0);
}

TEST_F(Sound, SongsLoopWithoutAGap) {
  ChooseMusic(11);  // the fastest stage song: the shortest loop
  int lastOrder = 0, order, row;
  bool wrapped = false;
  double quietest = 1e9;
  for (int second = 0; second < 90 && !wrapped; second++) {
    Frames f = Render(kMixRate);
    MixerMusicPlace(&order, &row);
    if (order < lastOrder) {
      wrapped = true;
      // Around the loop point the song plays on: no second of silence.
      quietest = std::min(quietest, Measure(f).left);
      quietest = std::min(quietest, Measure(Render(kMixRate / 4)).left);
    }
    lastOrder = order;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_GT(quietest, 300.0);
}

TEST_F(Sound, AMissingSongIsSilenceAndAMissingEffectIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the audio thread must not be forked
  ChooseMusic(kMenuMusic);
  const std::string saved = QuarvelResources;
  QuarvelResources = ScratchFolder();
  ChooseMusic(4);
  EXPECT_FALSE(MixerHasMusic());
  EXPECT_EQ(musicSelection, kMenuMusic);  // the last song that did start
  // A file that is no module is silence too.
  if (FILE* f = std::fopen(QuickResourceName("mod", 128 + 5, ""), "wb")) {
    std::fputs("not a song at all, only words\n", f);
    std::fclose(f);
  }
  ChooseMusic(5);
  EXPECT_FALSE(MixerHasMusic());
  EXPECT_EQ(musicSelection, kMenuMusic);
  std::remove(QuickResourceName("mod", 128 + 5, ""));
  EXPECT_EXIT(InitSound(), ::testing::ExitedWithCode(1), "InitSound: files are missing");
  QuarvelResources = saved;
}

TEST_F(Sound, WithoutADeviceTheGameRunsSilentAndKeepsTheSwitches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MixerClose();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        soundOn = true;
        musicOn = false;
        InitSound();
        bool ok = !MixerIsOpen() && soundOn && !musicOn;
        if (!ok) std::fprintf(stderr, "open %d sound %d music %d\n", MixerIsOpen(), soundOn, musicOn);
        PlayStereoFrequency(1, kZapSound, 3);
        PlayMono(kClickSound);
        ChooseMusic(kMenuMusic);
        EnableMusic(true);
        FastMusic();
        ok = ok && MixerActiveVoices() == 0;
        std::exit(ok ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

std::vector<unsigned char> Bytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

void Put(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

// Every effect and every song, whole, cut in half, and with its first byte flipped.
// Whole, nothing is said. Cut, the game goes on with what is there and says once,
// naming the file, that it is cut short. Flipped, an effect is refused (the game then
// stops naming it) and a song is refused with a line naming it, the game going on
// without music.
TEST_F(Sound, EveryDamagedEffectAndSongIsNamed) {
  struct Kind {
    const char* name;
    int count;
    std::string (*file)(int);
    bool (*loads)(const std::string&);
  } kinds[] = {
      {"effect", kNumSounds, [](int i) { return std::string(QuickResourceName("snd", 128 + i, ".wav")); },
       [](const std::string& path) {
         MixerSample* s = MixerLoadSample(path.c_str());
         MixerFreeSample(s);
         return s != nullptr;
       }},
      {"song", kNumSongs, [](int i) { return std::string(QuickResourceName("mod", 128 + i, "")); },
       [](const std::string& path) {
         const bool loaded = MixerLoadMusic(path.c_str());
         MixerFreeMusic();
         return loaded;
       }},
  };
  for (const Kind& kind : kinds) {
    for (int i = 0; i < kind.count; i++) {
      const std::string original = kind.file(i);
      SCOPED_TRACE(original);
      const std::vector<unsigned char> whole = Bytes(original);
      ASSERT_GT(whole.size(), 64u);
      bool loaded = false;
      EXPECT_EQ(StandardErrorOf([&] { loaded = kind.loads(original); }), "") << "a whole file was called damaged";
      EXPECT_TRUE(loaded);

      const std::string cut = ScratchFolder() + "cut-" + std::to_string(i) + "-" + kind.name;
      Put(cut, std::vector<unsigned char>(whole.begin(), whole.begin() + (long)whole.size() / 2));
      std::string said = StandardErrorOf([&] { loaded = kind.loads(cut) && kind.loads(cut); });
      EXPECT_TRUE(loaded) << "the game could go on with what is there";
      EXPECT_EQ(said, std::string("Quarvel: the ") + kind.name + " " + cut + " is cut short; what is there of it plays\n");

      const std::string flipped = ScratchFolder() + "flipped-" + std::to_string(i) + "-" + kind.name;
      std::vector<unsigned char> bytes = whole;
      bytes[0] ^= 0xFF;
      Put(flipped, bytes);
      said = StandardErrorOf([&] { loaded = kind.loads(flipped); });
      EXPECT_FALSE(loaded);
      if (std::string(kind.name) == "song")
        EXPECT_EQ(said, "Quarvel: the song " + flipped + " is not a song the game can play; the game goes on without it\n");
      std::remove(cut.c_str());
      std::remove(flipped.c_str());
    }
  }
}

// A song whose header claims 65,535 instruments where it holds 18, the rest one empty
// record of 65,535 samples whose headers take no room. The game takes it at once and
// says nothing of it (nothing is missing: every claimed instrument is that empty
// one). A walk of the structure by its counts took 4.3 billion steps here, the game
// frozen at the start of a stage for seconds (16 s in the sanitized build, where the
// load takes a tenth of a second now). The load runs in a child, which must be done
// within 5 s; no device is open, so the child takes no lock.
TEST(Songs, ASongClaimingEveryInstrumentIsReadAtOnce) {
  StartHeadlessSDL();
  ASSERT_FALSE(MixerIsOpen());
  std::vector<unsigned char> song = Bytes(QuickResourceName("mod", 128, ""));
  ASSERT_GT(song.size(), 80u);
  song[72] = song[73] = 0xFF;                     // instruments: 65,535
  std::vector<unsigned char> empty(40, 0);        // header and sample headers of no size
  empty[27] = empty[28] = 0xFF;                   // 65,535 samples
  song.insert(song.end(), empty.begin(), empty.end());
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool loaded = false;
    const std::string said = StandardErrorOf([&] { loaded = MixerTakeMusic(song, "every-instrument"); });
    _exit(!loaded ? 1 : !said.empty() ? 2 : 0);
  }
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < 500 && !ended; waited++) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the song was still being read after 5 s";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the song was refused; 2: it was called damaged";
}
