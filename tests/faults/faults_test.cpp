// Surviving faults around the game: the program killed while it saves, a
// configuration folder it cannot write, and sounds at the edge of the mixer.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "flow/hiscore.h"
#include "flow/prefs.h"
#include "foundation/main.h"
#include "support/testsupport.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every one of the file's five entries is there, whole and valid.
bool AllEntriesValid(const std::string& text) {
  const struct {
    const char* key;
    long size;
  } entries[] = {{"mod ", 1}, {"sfx ", 1}, {"keys", 32}, {"high", 440}, {"cmbx", 132}};
  for (const auto& e : entries) {
    const long key = ((long)(unsigned char)e.key[0] << 24) | ((long)(unsigned char)e.key[1] << 16) |
                     ((long)(unsigned char)e.key[2] << 8) | (long)(unsigned char)e.key[3];
    if (!FindPrefsLine(reinterpret_cast<const unsigned char*>(text.data()), (long)text.size(), key, e.size))
      return false;
  }
  return true;
}

std::string MakeFolder(const char* pattern) {
  std::vector<char> name(pattern, pattern + std::strlen(pattern) + 1);
  EXPECT_NE(mkdtemp(name.data()), nullptr);
  return std::string(name.data()) + "/";
}

// Killed at any moment while it saves over and over, the game never leaves a
// damaged, empty or missing preferences file behind.
TEST(KilledWhileSaving, TwoHundredKillsLeaveAWholeFile) {
  const std::string folder = MakeFolder("/tmp/quarvel-kill-XXXXXX");
  std::snprintf(PreferenceResource, sizeof PreferenceResource, "%s", folder.c_str());
  const std::string path = PreferenceData("Preferences", 0, ".ini");
  SavePrefs();
  ASSERT_TRUE(AllEntriesValid(ReadFile(path)));

  std::mt19937 random(20261218);
  int saved = 0;  // kills after which the file held a save of the killed run
  for (int kill = 0; kill < 200; kill++) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Every save differs from the one before, so each one really writes.
      for (int i = 1;; i++) {
        scores[0].score = kill * 1000000 + i;
        std::snprintf(best.name, sizeof best.name, "kill %d save %d", kill, i);
        SavePrefs();
      }
    }
    usleep(random() % 30000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty()) << "kill " << kill;
    ASSERT_TRUE(AllEntriesValid(text)) << "kill " << kill << " left:\n" << text;
    const int before = scores[0].score;
    LoadPrefs();
    if (scores[0].score / 1000000 == kill && scores[0].score != before) saved++;
  }
  std::printf("killed 200 times while saving: 200 whole files, %d of them holding the killed run's last save\n", saved);
  EXPECT_GT(saved, 0);  // the kills did land while the game was saving
}

// A configuration folder that cannot be written loses the run's changes, and
// nothing else: the old file stays as it was and the game goes on.
TEST(ReadOnlyConfiguration, ChangesAreLostWithoutHarm) {
  const std::string folder = MakeFolder("/tmp/quarvel-readonly-XXXXXX");
  std::snprintf(PreferenceResource, sizeof PreferenceResource, "%s", folder.c_str());
  const std::string path = PreferenceData("Preferences", 0, ".ini");
  SavePrefs();
  const std::string old = ReadFile(path);

  // A folder that cannot take a new file: read-only for a normal user; for root,
  // whom permissions do not stop, a folder whose every new name is refused.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const bool rootCanWrite = access(folder.c_str(), W_OK) == 0;
  const std::string blocker = folder + "Preferences.ini.new";
  if (rootCanWrite) {
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(blocker.c_str(), 0555), 0);  // where the fresh file would go
    ASSERT_EQ(mkdir((blocker + "/x").c_str(), 0555), 0);  // a folder that is not empty cannot be renamed over
  }

  LoadPrefs();
  scores[0].score = 987654321;
  std::snprintf(best.name, sizeof best.name, "lost");
  SavePrefs();
  EXPECT_EQ(ReadFile(path), old);

  // Nowhere to write at all: a configuration "folder" that is a file.
  const std::string file = folder + "plain";
  if (rootCanWrite) {
    std::ofstream(file) << "x";
    std::snprintf(PreferenceResource, sizeof PreferenceResource, "%s/", file.c_str());
    scores[0].score = 1;
    SavePrefs();
    LoadPrefs();  // nothing to read there either: the run goes on with what it has
    EXPECT_EQ(scores[0].score, 1);
    EXPECT_EQ(ReadFile(file), "x");
  }
  chmod(folder.c_str(), 0755);
}

void WriteWave(const std::string& path, const std::vector<int16_t>& frames, int rate) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = (uint32_t)frames.size() * 2;
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32((uint32_t)rate);
  u32((uint32_t)rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(frames.data()), bytes);
}

// Loud neighbouring frames far apart, played between its own frames, once
// overflowed the mixer's interpolation and came out as clipped clicks.
TEST(MixerEdges, ResampledFullScaleSwingsStayBetweenTheirFrames) {
  StartHeadlessSDL();
  ASSERT_TRUE(MixerOpen());
  MixerHoldDevice(true);
  std::vector<int16_t> frames(4096);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = (i & 1) ? 30000 : -30000;
  const std::string path = ScratchFolder() + "swing.wav";
  WriteWave(path, frames, 22050);
  MixerSample* sample = MixerLoadSample(path.c_str());
  ASSERT_NE(sample, nullptr);

  int peak[2] = {0, 0};  // at the sample's own frames, then between them
  for (int between = 0; between < 2; between++) {
    const int channel = MixerPlaySample(sample, true);
    ASSERT_GE(channel, 0);
    MixerSetPan(channel, kPanLeft);
    MixerSetFrequency(channel, between ? 33075 : 44100);  // steps of 3/4 frame, or whole frames
    MixerSetPaused(channel, false);
    std::vector<Sint16> out(2 * 2048);
    MixerRender(out.data(), 2048);
    for (int i = 0; i < 2048; i++) peak[between] = std::max(peak[between], std::abs((int)out[2 * i]));
    MixerClose();
    ASSERT_TRUE(MixerOpen());
    MixerHoldDevice(true);
  }
  EXPECT_GT(peak[0], 20000);        // the swing is heard
  EXPECT_LE(peak[1], peak[0] + 1);  // and never louder between its frames
  MixerFreeSample(sample);
  MixerClose();
}

}  // namespace
