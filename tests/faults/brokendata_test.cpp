// A data folder with one file missing, empty or cut in half, for every file in
// turn: the game either stops with its fatal-error text naming what is wrong and
// a non-zero status, or plays on without it; it never crashes.
//
// Each case runs in a child process that starts the game from the broken folder,
// loads every resource, sets up the stage the file belongs to (or plays the song)
// and plays a round for a few seconds.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "flow/level.h"
#include "foundation/main.h"
#include "support/testsupport.h"

namespace {

const char kFatalText[] = "Sorry, a critical error has occurred. Please report the following error message:";

enum Damage { kMissing, kEmpty, kTruncated };
const char* const kDamageNames[] = {"missing", "empty", "truncated"};

struct Case {
  std::string file;
  Damage damage;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GeneratedData() {
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  std::string d = data ? data : "";
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

std::vector<std::string> DataFiles() {
  std::vector<std::string> files;
  const std::string dir = GeneratedData();
  DIR* d = opendir(dir.c_str());
  if (!d) return files;
  while (dirent* e = readdir(d)) {
    struct stat st;
    const std::string name = e->d_name;
    if (name[0] == '.' || stat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (name == "Splash.bmp") continue;  // shown by the start-up before the game, tested end to end
    files.push_back(name);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  return files;
}

int NumberIn(const std::string& file) {
  const size_t u = file.find('_');
  return u == std::string::npos ? -1 : std::atoi(file.c_str() + u + 1);
}

// The level whose character stands on `stage`, or 1.
int LevelOfStage(int stage) {
  for (int l = 1; l <= 12; l++)
    if (characterTable[l].picture == stage) return l;
  return 1;
}

// The child: the game from the broken folder, as far as it gets.
[[noreturn]] void PlayFrom(const std::string& folder, const std::string& file) {
  StartHeadlessSDL();
  std::atexit(SDL_Quit);  // as the game does: the audio thread stops before the process ends
  std::snprintf(QuarvelResources, sizeof QuarvelResources, "%s", folder.c_str());
  OpenHeadlessScreen();
  RetrieveResources();
  const int number = NumberIn(file);
  int playLevel = 1;
  if (file.rfind("mod_", 0) == 0) {
    ChooseMusic((short)(number - 128));
  } else if (file.rfind("PICT_", 0) == 0) {
    int stage = -1;
    if (number >= 1000 && number < 2400) stage = (number - 1000) / 100;
    if (number >= 5000 && number < 5200) stage = number % 100;
    if (stage >= 0) {
      PrepareStageGraphics(stage);
      playLevel = LevelOfStage(stage);
    }
  }
  InitGame(kAIControl, kAIControl);
  level = playLevel;
  BeginRound(true);
  showStartMenu = false;
  for (int t = 0; t < 600 && !finished && !showStartMenu; t++) {
    RunOneFrame();
    AdvanceTicks(1);
  }
  RefreshAll();
  std::fflush(stdout);
  std::exit(0);
}

struct Outcome {
  std::string what;  // "plays on", "fatal: <message>" or "CRASH: ..."
  bool crashed;
};

Outcome Classify(int status, const std::string& err) {
  const bool sanitizer = err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
  if (WIFSIGNALED(status)) return {"CRASH: signal " + std::to_string(WTERMSIG(status)) + "\n" + err, true};
  if (sanitizer) return {"CRASH: sanitizer\n" + err, true};
  if (WEXITSTATUS(status) == 0) return {"plays on", false};
  const size_t at = err.find(kFatalText);
  if (at == std::string::npos)
    return {"CRASH: status " + std::to_string(WEXITSTATUS(status)) + " without the fatal text\n" + err, true};
  std::string message = err.substr(at + sizeof kFatalText - 1);
  message.erase(0, message.find_first_not_of("\n "));
  message = message.substr(0, message.find('\n'));
  return {"fatal: " + message, false};
}

class BrokenData : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    char dir[] = "/tmp/quarvel-broken-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = std::string(dir) + "/";
  }

  // A private folder of links to the generated data with `c` applied.
  std::string MakeFolder(const Case& c, int index, const std::vector<std::string>& files) {
    const std::string folder = root + std::to_string(index) + "/";
    mkdir(folder.c_str(), 0755);
    const std::string data = GeneratedData();
    for (const std::string& f : files) {
      if (f != c.file) {
        if (symlink((data + f).c_str(), (folder + f).c_str()) != 0) ADD_FAILURE() << "cannot link " << f;
        continue;
      }
      if (c.damage == kMissing) continue;
      const std::string bytes = ReadFile(data + f);
      std::ofstream out(folder + f, std::ios::binary);
      if (c.damage == kTruncated) out.write(bytes.data(), (std::streamsize)(bytes.size() / 2));
    }
    return folder;
  }
};

TEST_F(BrokenData, EveryFileMissingEmptyOrCutEndsCleanly) {
  const std::vector<std::string> files = DataFiles();
  ASSERT_GT(files.size(), 100u) << "no generated data in " << GeneratedData();
  std::vector<Case> cases;
  for (const std::string& f : files)
    for (Damage d : {kMissing, kEmpty, kTruncated}) cases.push_back({f, d});

  const int parallel = std::max(2, std::min(12, (int)sysconf(_SC_NPROCESSORS_ONLN) / 2));
  std::vector<Outcome> outcomes(cases.size());
  std::map<pid_t, size_t> running;
  size_t next = 0;
  auto reap = [&]() {
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid <= 0) return;
    const size_t i = running[pid];
    running.erase(pid);
    outcomes[i] = Classify(status, ReadFile(root + std::to_string(i) + ".err"));
  };
  while (next < cases.size() || !running.empty()) {
    if (next < cases.size() && (int)running.size() < parallel) {
      const size_t i = next++;
      const std::string folder = MakeFolder(cases[i], (int)i, files);
      std::fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (!freopen((root + std::to_string(i) + ".err").c_str(), "w", stderr)) std::_Exit(99);
        if (!freopen("/dev/null", "w", stdout)) std::_Exit(99);
        PlayFrom(folder, cases[i].file);
      }
      running[pid] = i;
    } else {
      reap();
    }
  }

  std::map<std::string, int> tally;  // outcome by kind of file and damage
  int fatal = 0, playsOn = 0;
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    const Outcome& o = outcomes[i];
    const std::string where = c.file + " " + kDamageNames[c.damage];
    EXPECT_FALSE(o.crashed) << where << ": " << o.what;
    if (o.crashed) continue;
    const bool isFatal = o.what.rfind("fatal: ", 0) == 0;
    (isFatal ? fatal : playsOn)++;
    const int number = NumberIn(c.file);
    const bool font = c.file.rfind("PICT_", 0) == 0 && number >= 250 && number <= 260;
    const bool effect = c.file.rfind("snd_", 0) == 0;
    const bool song = c.file.rfind("mod_", 0) == 0;
    if (isFatal) {
      // The message says what is wrong: the picture's number or the kind of file.
      const bool named = o.what.find(std::to_string(number)) != std::string::npos ||
                         (font && o.what.find("LoadFont: files are missing or corrupt") != std::string::npos) ||
                         (effect && o.what.find("InitSound: files are missing") != std::string::npos);
      EXPECT_TRUE(named) << where << " ends with a message that does not name it: " << o.what;
    }
    if ((font || effect) && c.damage != kTruncated) EXPECT_TRUE(isFatal) << where << " should stop the game";
    if (song) EXPECT_FALSE(isFatal) << where << " should leave silence: " << o.what;
    if (isFatal && !font && !effect) std::printf("  %s %s: %s\n", c.file.c_str(), kDamageNames[c.damage], o.what.c_str());
    const std::string kind = font ? "font" : effect ? "effect" : song ? "song" : "picture";
    tally[kind + " " + kDamageNames[c.damage] + ": " + (isFatal ? "fatal error" : "plays on")]++;
  }
  std::printf("broken data: %zu cases, %d fatal errors with the message, %d played on, no crash\n", cases.size(),
              fatal, playsOn);
  for (const auto& t : tally) std::printf("  %-40s %d\n", t.first.c_str(), t.second);
  std::string cleanup = "rm -rf '" + root + "'";
  if (std::system(cleanup.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
}

}  // namespace
