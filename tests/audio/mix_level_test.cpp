// The mix as the player hears it: the moves, turns and landings of the falling pair
// stand out from the music. Each song of the game is rendered through the real mixer
// at the game's music volume, and each of the three effects alone as the game plays it
// for the left board; the loudest 50 ms of the effect is compared with the song's
// loudness over 50 ms windows (the mean power of the windows, in dB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "support/testsupport.h"

namespace {

constexpr int kWindow = kMixRate / 20;  // 50 ms
constexpr double kWantedAbove = 3.0;    // dB

std::vector<Sint16> Render(int frames) {
  std::vector<Sint16> out(static_cast<size_t>(frames) * 2);
  MixerRender(out.data(), frames);
  return out;
}

// The power of each 50 ms window of the left channel, relative to full scale.
std::vector<double> WindowPowers(const std::vector<Sint16>& f) {
  std::vector<double> powers;
  const size_t frames = f.size() / 2;
  for (size_t start = 0; start + kWindow <= frames; start += kWindow) {
    double sum = 0;
    for (size_t i = start; i < start + kWindow; i++) sum += static_cast<double>(f[2 * i]) * f[2 * i];
    powers.push_back(sum / kWindow / (32768.0 * 32768.0));
  }
  return powers;
}

double Db(double power) { return 10 * std::log10(std::max(power, 1e-12)); }

class MixLevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartHeadlessSDL();
    InitSound();
    ASSERT_TRUE(MixerIsOpen()) << "the dummy audio device should open";
    MixerHoldDevice(true);
  }
};

}  // namespace

TEST_F(MixLevel, MovesTurnsAndLandingsStandAboveEverySong) {
  soundOn = true;
  musicOn = true;
  // The loudest song sets the bar.
  double loudestSong = -200;
  int loudestId = -1, songs = 0;
  for (int id = 0; id < 32; id++) {
    ChooseMusic(static_cast<short>(id));
    if (!MixerHasMusic()) continue;
    songs++;
    Render(kMixRate);  // past the song's first beat
    const std::vector<double> powers = WindowPowers(Render(kMixRate * 8));
    double mean = 0;
    for (double p : powers) mean += p;
    mean /= static_cast<double>(powers.size());
    if (Db(mean) > loudestSong) loudestSong = Db(mean), loudestId = id;
  }
  ChooseMusic(kNoMusic);
  Render(kMixRate / 2);
  ASSERT_GE(songs, 10) << "the songs were not found";

  struct Effect {
    const char* name;
    short id;
  } effects[] = {{"move", kShiftSound}, {"turn", kRotateSound}, {"landing", kPlaceSound}};
  std::printf("loudest song %d: %.1f dBFS over 50 ms windows\n", loudestId, loudestSong);
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.name);
    PlayStereo(0, e.id);
    const std::vector<double> powers = WindowPowers(Render(kMixRate / 2));
    const double loudest = Db(*std::max_element(powers.begin(), powers.end()));
    std::printf("%-8s loudest 50 ms %.1f dBFS: %+.1f dB over the loudest song\n", e.name, loudest,
                loudest - loudestSong);
    EXPECT_GE(loudest - loudestSong, kWantedAbove);
    Render(kMixRate / 2);
  }
}
