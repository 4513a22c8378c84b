// Surviving faults around the game: the program killed while it saves, a
// configuration folder it cannot write, hostile files in its place, and sounds
// at the edge of the mixer.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "flow/hiscore.h"
#include "flow/pictures.h"
#include "flow/prefs.h"
#include "foundation/desktop.h"
#include "foundation/error.h"
#include "foundation/files.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"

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

// Killed at any moment while it saves its records as they change, the game never
// leaves a damaged, empty or missing preferences file behind.
TEST(KilledWhileSaving, TwoHundredKillsLeaveAWholeFile) {
  const std::string folder = MakeFolder("/tmp/quarvel-kill-XXXXXX");
  PreferenceResource = folder;
  const std::string path = PreferenceData("Preferences", 0, ".ini");
  SavePrefs();
  ASSERT_TRUE(AllEntriesValid(ReadFile(path)));

  std::mt19937 random(20261218);
  int saved = 0;  // kills after which the file held a save of the killed run
  for (int kill = 0; kill < 200; kill++) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Every save differs from the one before, so each one really writes; the
      // records are saved as the game saves them while it plays, as they change.
      for (int i = 1;; i++) {
        scores[0].score = kill * 1000000 + i;
        std::snprintf(best.name, sizeof best.name, "kill %d save %d", kill, i);
        KeepPrefsSaved();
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
  PreferenceResource = folder;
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
    PreferenceResource = file + "/";
    scores[0].score = 1;
    SavePrefs();
    LoadPrefs();  // nothing to read there either: the run goes on with what it has
    EXPECT_EQ(scores[0].score, 1);
    EXPECT_EQ(ReadFile(file), "x");
  }
  chmod(folder.c_str(), 0755);
}

int LinesOf(const std::string& text) { return (int)std::count(text.begin(), text.end(), '\n'); }

// The game's records set to something a first run does not have.
void SetRecords(int score, const char* name) {
  scores[0].score = score;
  std::snprintf(scores[0].name, sizeof scores[0].name, "%s", name);
}

// A configuration file that is a pipe, a device or a folder is taken as absent and
// reported in one line, and reading it ends: the test's child is stopped by an
// alarm after 20 seconds if it does not.
TEST(HostileConfiguration, AnythingButARegularFileIsAbsentAndReported) {
  enum Kind { kPipe, kLinkToZero, kLinkToRandom, kFolder };
  const struct {
    Kind kind;
    const char* name;
  } kinds[] = {{kPipe, "a pipe"}, {kLinkToZero, "a link to /dev/zero"}, {kLinkToRandom, "a link to /dev/urandom"},
               {kFolder, "a folder"}};
  for (const char* file : {"Preferences.ini", "Display.ini"}) {
    for (const auto& k : kinds) {
      const std::string folder = MakeFolder("/tmp/quarvel-hostile-XXXXXX");
      const std::string path = folder + file;
      if (k.kind == kPipe) ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      if (k.kind == kLinkToZero) ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
      if (k.kind == kLinkToRandom) ASSERT_EQ(symlink("/dev/urandom", path.c_str()), 0);
      if (k.kind == kFolder) ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
      PreferenceResource = folder;
      const std::string err = folder + "err.txt";
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        alarm(20);
        if (!freopen(err.c_str(), "w", stderr)) _exit(99);
        SetRecords(4321, "kept");
        bool asDefaults = false;
        if (std::strcmp(file, "Display.ini") == 0) {
          asDefaults = LoadDisplayMode();  // full screen, as with no file
        } else {
          LoadPrefs();
          asDefaults = scores[0].score == 4321 && std::strcmp(scores[0].name, "kept") == 0;
        }
        std::fflush(stderr);
        _exit(asDefaults ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const std::string where = std::string(file) + " as " + k.name;
      ASSERT_TRUE(WIFEXITED(status)) << where << ": the reading did not end (signal " << WTERMSIG(status) << ")";
      EXPECT_EQ(WEXITSTATUS(status), 0) << where << ": not taken as absent";
      const std::string said = ReadFile(err);
      EXPECT_EQ(LinesOf(said), 1) << where << " said:\n" << said;
      EXPECT_NE(said.find(path), std::string::npos) << where << " said:\n" << said;
      std::system(("rm -rf '" + folder + "'").c_str());
    }
  }
}

// A preferences file that is there but yields nothing is not quietly replaced with
// the defaults: the game says so, and the first save keeps the old file whole under
// a dated name beside it. The rules of reading stay as they are.
TEST(UnreadablePreferences, AreReportedAndKeptBesideTheNewFile) {
  SetRecords(777000, "Ada");
  const std::string good = [] {
    const std::string folder = MakeFolder("/tmp/quarvel-good-XXXXXX");
    PreferenceResource = folder;
    SavePrefs();
    return ReadFile(folder + "Preferences.ini");
  }();
  std::string lower = good;
  for (char& c : lower)
    if (c >= 'A' && c <= 'F') c = (char)(c - 'A' + 'a');
  const bool root = geteuid() == 0;  // whom a mode of 000 does not stop
  const struct {
    const char* name;
    std::string text;
    mode_t mode;
  } cases[] = {
      {"entries after 64 KB of other text", std::string(65536, '#') + "\n" + good, 0644},
      {"lower-case hexadecimal", lower, 0644},
      {"a file the game may not read", good, 0000},
  };
  for (const auto& c : cases) {
    if (c.mode == 0000 && root) continue;
    const std::string folder = MakeFolder("/tmp/quarvel-unread-XXXXXX");
    PreferenceResource = folder;
    const std::string path = folder + "Preferences.ini";
    { std::ofstream(path, std::ios::binary) << c.text; }
    chmod(path.c_str(), c.mode);

    SetRecords(0, "nobody");
    const std::string said = StandardErrorOf([] { LoadPrefs(); });
    EXPECT_EQ(LinesOf(said), 1) << c.name << " said:\n" << said;
    EXPECT_NE(said.find(path), std::string::npos) << c.name << " said:\n" << said;
    EXPECT_EQ(scores[0].score, 0) << c.name << ": the reading rules changed";

    SetRecords(5, "new");
    SavePrefs();
    const std::vector<std::string> kept = KeptPreferenceBackups(folder);
    ASSERT_EQ(kept.size(), 1u) << c.name;
    chmod((folder + kept[0]).c_str(), 0644);
    EXPECT_EQ(ReadFile(folder + kept[0]), c.text) << c.name << ": the old file was not kept";
    const std::string now = ReadFile(path);
    EXPECT_TRUE(AllEntriesValid(now)) << c.name;
    SetRecords(0, "");
    LoadPrefs();
    EXPECT_EQ(scores[0].score, 5) << c.name;
    std::system(("rm -rf '" + folder + "'").c_str());
  }
}

// A link planted where the fresh file of a save goes is never written through:
// the file it points at stays as it was, and the saved file is a file of its own.
TEST(PlantedLinks, SavesNeverWriteThroughThem) {
  for (const char* file : {"Preferences.ini", "Display.ini"}) {
    const std::string folder = MakeFolder("/tmp/quarvel-link-XXXXXX");
    PreferenceResource = folder;
    const std::string victim = folder + "letter.txt";
    { std::ofstream(victim) << "the player's own file\n"; }
    const std::string path = folder + file;
    ASSERT_EQ(symlink(victim.c_str(), (path + ".new").c_str()), 0);
    SetRecords(31337, "linked");
    if (std::strcmp(file, "Display.ini") == 0)
      SaveDisplayMode(false);
    else
      SavePrefs();
    EXPECT_EQ(ReadFile(victim), "the player's own file\n") << file << " wrote through the link";
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << file;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << file << " became a link";
    if (std::strcmp(file, "Display.ini") == 0) {
      EXPECT_FALSE(LoadDisplayMode());
    } else {
      SetRecords(0, "");
      LoadPrefs();
      EXPECT_EQ(scores[0].score, 31337);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
  }
}

// A save that fails (here a folder stands where its fresh file goes) says so once,
// naming the file and the reason, however often it is tried; once the way is clear
// the change made while it failed is saved, though nothing changed since.
TEST(FailingSave, IsSaidOnceAndTheChangeIsSavedOnceTheWayIsClear) {
  const std::string folder = MakeFolder("/tmp/quarvel-failing-XXXXXX");
  PreferenceResource = folder;
  const std::string path = folder + "Preferences.ini";
  SetRecords(1, "first");
  SavePrefs();
  const std::string old = ReadFile(path);
  const std::string blocker = path + ".new";
  ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((blocker + "/x").c_str(), 0755), 0);

  SetRecords(2, "second");
  const std::string said = StandardErrorOf([] {
    for (int frame = 0; frame < 200; frame++) SavePrefs();  // as the farewell does, every frame
  });
  EXPECT_EQ(LinesOf(said), 1) << said;
  EXPECT_NE(said.find(path), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(EEXIST)), std::string::npos) << said;
  EXPECT_EQ(ReadFile(path), old);

  // The way is clear again: the change made while the saves failed is written.
  ASSERT_EQ(std::system(("rm -rf '" + blocker + "'").c_str()), 0);
  SavePrefs();
  SetRecords(0, "");
  LoadPrefs();
  EXPECT_EQ(scores[0].score, 2);
  EXPECT_STREQ(scores[0].name, "second");
  std::system(("rm -rf '" + folder + "'").c_str());
}

// A configuration folder that cannot be made is reported with the reason the
// making failed, not with what a look at the missing folder says afterwards.
TEST(ConfigurationFolder, AFolderThatCannotBeMadeNamesTheReason) {
  // A folder where no folder may be made: a read-only one, or for root, whom
  // permissions do not stop, the kernel's own. What is not there cannot be looked at.
  const std::string readOnly = MakeFolder("/tmp/quarvel-nofolder-XXXXXX");
  ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
  const std::string parent = geteuid() == 0 ? "/sys/" : readOnly;
  const std::string folder = parent + "quarvel-test-folder";
  errno = 0;
  const bool made = mkdir(folder.c_str(), 0755) == 0;
  const int why = errno;
  if (made) rmdir(folder.c_str());
  if (made || why == ENOENT) {
    rmdir(readOnly.c_str());
    GTEST_SKIP() << "a folder can be made in " << parent << " here";
  }
  errno = why;
  const std::string reason = std::strerror(errno);
  std::string prefix;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string said = StandardErrorOf([&] { ChooseConfigurationFolder((folder + "/").c_str(), false, &prefix); });
  unsetenv("XDG_CONFIG_HOME");
  rmdir(readOnly.c_str());
  EXPECT_NE(said.find(folder + ": " + reason), std::string::npos) << said;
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

// The largest block asked of the allocator while `largestWatch` is on, seen through
// the sanitizer's allocation hooks (only the sanitized builds have them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
std::atomic<bool> largestWatch{false};
std::atomic<size_t> largestBlock{0};
void NoteBlock(const volatile void*, size_t size) {
  if (!largestWatch) return;
  size_t seen = largestBlock;
  while (size > seen && !largestBlock.compare_exchange_weak(seen, size)) {
  }
}
void NoteFree(const volatile void*) {}

// An effect of a hundred bytes whose sound data, or whose format, claims gigabytes
// once made the game ask for them (and then, the allocation failing, go silent): the
// wave reader sets aside what a chunk claims before reading it. The effect now plays what is there, having asked for little
// more than the file's own size.
TEST(MixerEdges, EffectsClaimingMoreThanTheyHoldTakeOnlyWhatIsThere) {
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the sanitized build's allocation hooks";
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteBlock, NoteFree) != 0;
  ASSERT_TRUE(installed);
  StartHeadlessSDL();
  std::vector<int16_t> frames(40);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = (int16_t)(i * 700);
  const std::string path = ScratchFolder() + "claims.wav";
  struct Case {
    const char* what;
    size_t at;       // where the claimed length is written
    uint32_t claim;
    bool plays;
    bool bare;       // without "RIFF" and its length: a bare "WAVE", which the reader takes too
  } cases[] = {
      {"sound data of 3 GB", 40, 0xB154FFFFu, true, false},
      {"sound data of 4 GB, the file of 4 GB too", 40, 0xFFFFFFFFu, true, false},
      {"a format of 2 GB", 16, 0x80000000u, false, false},
      {"a bare WAVE, sound data of 2.4 GB", 40, 0x8F80B080u, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWave(path, frames, 22050);
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp((std::streamoff)c.at);
      for (int k = 0; k < 4; k++) f.put((char)(c.claim >> (8 * k)));
      if (c.claim == 0xFFFFFFFFu) {
        f.seekp(4);
        for (int k = 0; k < 4; k++) f.put((char)0xFF);
      }
    }
    if (c.bare) {
      std::ifstream in(path, std::ios::binary);
      const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(8);
    }
    largestBlock = 0;
    largestWatch = true;
    MixerSample* sample = MixerLoadSample(path.c_str());
    largestWatch = false;
    EXPECT_LT(largestBlock.load(), (size_t)1 << 20) << "asked for a block of " << largestBlock.load() << " bytes";
    if (c.plays) {
      ASSERT_NE(sample, nullptr);
      EXPECT_EQ(MixerSampleFrames(sample), (int)frames.size());
    }
    MixerFreeSample(sample);
  }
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

// Every way out of the game closes the sound before the process ends: a sound thread
// still mixing while the process takes itself apart can jump into freed code. Each
// way out runs in a fresh run of this program, which notes at the first moment of its
// exit whether the sound was still open.
namespace {

const char* exitReport = nullptr;

void ReportSoundAtExit() {
  FILE* f = std::fopen(exitReport, "w");
  if (!f) return;
  std::fprintf(f, "device %s, audio %s", MixerIsOpen() ? "open" : "closed",
               SDL_WasInit(SDL_INIT_AUDIO) ? "running" : "stopped");
  std::fclose(f);
}

struct WayOut {
  const char* what;
  void (*take)();
  int status;
} const waysOut[] = {
    {"a fatal error", [] { Error("a fatal error on purpose"); }, 1},
    {"the exit key in the farewell", [] {
       SDLU_ScriptKey(SDLK_ESCAPE, true);
       NewCreditVictory();
     }, 0},
};

}  // namespace

TEST(WaysOut, EachClosesTheSoundBeforeTheProcessEnds) {
  StartHeadlessSDL();
  if (const char* which = std::getenv("QUARVEL_WAY_OUT")) {
    LoadGameResources();
    OpenHeadlessScreen();
    ASSERT_TRUE(MixerIsOpen()) << "no sound to close";
    exitReport = std::getenv("QUARVEL_EXIT_REPORT");
    std::atexit(ReportSoundAtExit);
    waysOut[std::atoi(which)].take();
    FAIL() << "the game went on";
  }
  for (size_t i = 0; i < sizeof waysOut / sizeof waysOut[0]; i++) {
    SCOPED_TRACE(waysOut[i].what);
    const std::string report = ScratchFolder() + "exit-" + std::to_string(i) + ".txt";
    const std::string command = "env -u DISPLAY QUARVEL_WAY_OUT=" + std::to_string(i) + " QUARVEL_EXIT_REPORT=" +
                                report + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=WaysOut.* >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), waysOut[i].status);
    EXPECT_EQ(ReadFile(report), "device closed, audio stopped");
  }
}
