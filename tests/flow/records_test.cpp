// The player's records survive: saved within a second of a change, kept through
// signals and kills, merged when two copies of the game share one folder, saved
// after a failure once the disk allows it, and written where the player keeps them.
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/prefs.h"
#include "flow/refresh.h"
#include "flow/savenotice.h"
#include "foundation/desktop.h"
#include "foundation/ending.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"
#include "video/playerkeys.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string MakeFolder() {
  char name[] = "/tmp/quarvel-records-XXXXXX";
  EXPECT_NE(mkdtemp(name), nullptr);
  return std::string(name) + "/";
}

void UseFolder(const std::string& folder) {
  PreferenceResource = folder;
}

// The name-entry dialog is answered with Return now and then.
int hookCalls = 0;
void PressReturnNowAndThen() {
  if (++hookCalls % 50 != 0) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.unicode = 13;
  SDLU_InjectEvent(&e);
  e.type = e.key.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDLU_InjectEvent(&e);
}

// A one-player game against the computer ends with `points`, and the name is typed.
void EndGameWith(const char* name, long points) {
  players = 1;
  control[0] = kPlayerControl;
  control[1] = kAIControl;
  std::snprintf(highScoreName, sizeof highScoreName, "%s", name);
  SDLU_SetTickHook(PressReturnNowAndThen);
  AddHiscore(points);
  SDLU_SetTickHook(nullptr);
}

// A chain better than the stored best combo, made in this run.
void MakeBestCombo(int value) {
  evenBetter = defaultBest;
  evenBetter.value = value;
}

bool InTable(const char* name, int points) {
  for (const HighScore& h : scores)
    if (h.score == points && std::strcmp(h.name, name) == 0) return true;
  return false;
}

// The factory records, as a run without any file has them.
struct Factory {
  bool music, sound;
  MKey keys[2][kKeySlots];
  HighScore table[kHighScores];
};
const Factory& FactoryRecords() {
  static const Factory f = [] {
    Factory r;
    r.music = musicOn;
    r.sound = soundOn;
    std::memcpy(r.keys, playerKeys, sizeof r.keys);
    std::memcpy(r.table, scores, sizeof r.table);
    return r;
  }();
  return f;
}

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    FactoryRecords();
    StartGameScene();
    showStartMenu = false;
    Reset();
    folder = MakeFolder();
    UseFolder(folder);
    path = folder + "Preferences.ini";
  }
  void TearDown() override {
    Reset();
    SetRecordKeeper(nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  static void Reset() {
    const Factory& f = FactoryRecords();
    musicOn = f.music;
    soundOn = f.sound;
    std::memcpy(playerKeys, f.keys, sizeof playerKeys);
    std::memcpy(scores, f.table, sizeof scores);
    best = defaultBest;
    std::memset(&evenBetter, 0, sizeof evenBetter);
    finished = false;
  }
  // Runs `game` in a child process, as a second copy of the game would run; returns
  // its wait status.
  static int RunGame(const std::function<void()>& game) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      alarm(60);
      game();
      _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
  }
  // What the file holds, loaded into the variables.
  void LoadFromDisk() {
    Reset();
    LoadPrefs();
  }
  std::string folder, path;
};

// Each kind of record is on the disk within a second of play after it changed, with
// the game killed right then: nothing waits for the way out.
TEST_F(Records, EachChangeIsOnTheDiskWithinASecondAndSurvivesSigkill) {
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<bool()> kept;
  } changes[] = {
      {"a new high score", [] { EndGameWith("Kim", 50000); }, [] { return InTable("Kim", 50000); }},
      {"a new best combo",
       [] {
         MakeBestCombo(7000);
         EndGameWith("Combo Kim", 0);
       },
       [] { return best.value == 7000 && std::strcmp(best.name, "Combo Kim") == 0; }},
      {"a key binding", [] { playerKeys[1][kDropKey] = SDLK_k; }, [] { return playerKeys[1][kDropKey] == SDLK_k; }},
      {"the sound switch", [] { soundOn = false; }, [] { return !soundOn; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    std::system(("rm -f '" + path + "'").c_str());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(60);
      LoadPrefs();
      SavePrefs();  // the file of a first run
      SetRecordKeeper(KeepPrefsSaved);
      c.change();
      PlayTicks(59);  // a second of play
      (void)!write(ready[1], "k", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1) << "the game ended before a second of play";
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    LoadFromDisk();
    EXPECT_TRUE(c.kept()) << "lost to the kill";
  }
}

// A closed terminal (SIGHUP) and a terminal's quit key (SIGQUIT) end the game as
// SIGTERM does: through its own way out, the records saved, with status 128 + the
// signal, rather than the process dying where it stands.
void EndBySaving(int signal) {
  SavePrefs();
  _exit(128 + signal);
}

TEST_F(Records, HangupAndQuitEndTheGameAsTerminateDoesRecordsSaved) {
  for (int signal : {SIGHUP, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    std::system(("rm -f '" + path + "'").c_str());
    const int status = RunGame([signal] {
      LoadPrefs();
      CatchEndSignals(EndBySaving);
      EndGameWith("Signal Sam", 45000);
      raise(signal);
      PlayTicks(10);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    LoadFromDisk();
    EXPECT_TRUE(InTable("Signal Sam", 45000));
  }
}

// Two copies of the game on one folder, started together. The first turns the sound
// off, gets a high score and a best combo, and quits; the second, started before the
// first saved, gets another high score and changes a key, and quits later; a third
// changes nothing and quits last. Nothing of either is lost.
TEST_F(Records, TwoCopiesOnOneFolderLoseNothing) {
  LoadPrefs();
  SavePrefs();  // the folder's file, as both copies find it
  // Each later copy waits for its word on a pipe of its own: on one shared pipe the
  // third could take the word meant for the second, and both would wait for ever.
  int goSecond[2], goThird[2], started[2];
  ASSERT_EQ(pipe(goSecond), 0);
  ASSERT_EQ(pipe(goThird), 0);
  ASSERT_EQ(pipe(started), 0);
  std::fflush(nullptr);
  auto later = [&](const int* go, const std::function<void()>& play) {
    const pid_t child = fork();
    if (child == 0) {
      alarm(60);
      close(goSecond[1]);
      close(goThird[1]);
      LoadPrefs();
      SetRecordKeeper(KeepPrefsSaved);
      (void)!write(started[1], "s", 1);
      char c;
      if (read(go[0], &c, 1) != 1) _exit(3);
      play();
      SavePrefs();  // as the game ends
      _exit(0);
    }
    return child;
  };
  const pid_t second = later(goSecond, [] {
    EndGameWith("Bob", 33000);
    playerKeys[0][kRotateKey] = SDLK_w;
    PlayTicks(30);
  });
  const pid_t third = later(goThird, [] {});
  char c;
  ASSERT_EQ(read(started[0], &c, 1), 1);
  ASSERT_EQ(read(started[0], &c, 1), 1);

  const int first = RunGame([] {
    LoadPrefs();
    SetRecordKeeper(KeepPrefsSaved);
    soundOn = false;
    MakeBestCombo(9000);
    EndGameWith("Ann", 30000);
    PlayTicks(30);
    SavePrefs();
  });
  ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 0);
  // The second quits, then the third.
  ASSERT_EQ(write(goSecond[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(write(goThird[1], "g", 1), 1);
  ASSERT_EQ(waitpid(third, &status, 0), third);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(goSecond[1]);
  close(goThird[1]);

  LoadFromDisk();
  EXPECT_FALSE(soundOn) << "the first copy's switch was undone";
  EXPECT_EQ(playerKeys[0][kRotateKey], SDLK_w) << "the second copy's key was lost";
  EXPECT_EQ(best.value, 9000) << "the first copy's best combo was lost";
  EXPECT_STREQ(best.name, "Ann");
  EXPECT_TRUE(InTable("Ann", 30000));
  EXPECT_TRUE(InTable("Bob", 33000));
  // The ten best of all: the factory's 40000 .. 12000 with the two new ones.
  int expected[] = {40000, 36000, 33000, 32000, 30000, 28000, 24000, 20000, 16000, 12000};
  for (int i = 0; i < kHighScores; i++) EXPECT_EQ(scores[i].score, expected[i]) << i;
}

// A save that fails is tried again every few seconds while something is unsaved, not
// at every frame, and the change made while it failed reaches the disk once the way
// is clear, without any further change.
TEST_F(Records, AFailedSaveIsTriedAgainEveryFewSecondsUntilItIsWritten) {
  LoadPrefs();
  SavePrefs();
  const std::string blocker = path + ".new";  // a folder where the fresh file goes
  ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((blocker + "/x").c_str(), 0755), 0);
  EndGameWith("Retry Rita", 39000);
  KeepPrefsSaved();
  EXPECT_TRUE(PrefsSaveFailing());
  ASSERT_EQ(std::system(("rm -rf '" + blocker + "'").c_str()), 0);
  AdvanceTicks(60);
  KeepPrefsSaved();  // a second later: not yet tried again
  EXPECT_EQ(ReadFile(path).find("5265747279"), std::string::npos) << "tried again within a second";
  AdvanceTicks(3 * 60);
  KeepPrefsSaved();
  EXPECT_FALSE(PrefsSaveFailing());
  LoadFromDisk();
  EXPECT_TRUE(InTable("Retry Rita", 39000));
}

// The window mode whose save failed is saved once the way is clear: a few seconds
// later while the game runs, or as it ends.
TEST_F(Records, AWindowModeThatCouldNotBeSavedIsSavedLater) {
  LoadPrefs();
  SaveDisplayMode(true);
  const std::string blocker = folder + "Display.ini.new";
  ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((blocker + "/x").c_str(), 0755), 0);
  SaveDisplayMode(false);
  EXPECT_TRUE(LoadDisplayMode()) << "saved through the blocker";
  ASSERT_EQ(std::system(("rm -rf '" + blocker + "'").c_str()), 0);
  KeepPrefsSaved();
  EXPECT_TRUE(LoadDisplayMode()) << "tried again at once";
  AdvanceTicks(3 * 60);
  KeepPrefsSaved();
  EXPECT_FALSE(LoadDisplayMode());
  // As the game ends, at once.
  ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((blocker + "/x").c_str(), 0755), 0);
  SaveDisplayMode(true);
  ASSERT_EQ(std::system(("rm -rf '" + blocker + "'").c_str()), 0);
  SavePrefs();
  EXPECT_TRUE(LoadDisplayMode());
}

// A configuration folder deleted while the game runs is made again by the next save.
TEST_F(Records, AFolderDeletedWhileTheGameRunsIsMadeAgain) {
  LoadPrefs();
  SavePrefs();
  ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  EndGameWith("Phoenix", 41000);
  KeepPrefsSaved();
  EXPECT_FALSE(PrefsSaveFailing());
  LoadFromDisk();
  EXPECT_TRUE(InTable("Phoenix", 41000));
  // The window mode too.
  ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  SaveDisplayMode(false);
  EXPECT_FALSE(LoadDisplayMode());
}

// A full disk: the save fails and says so; once room is made, the change made while
// it failed is written by the next try. The disk is a small memory file system in a
// mount space of the child's own.
TEST_F(Records, AFullDiskThenFreedWritesTheChange) {
  const std::string disk = folder + "disk/";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  const std::string said = folder + "said.txt";
  const int status = RunGame([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("quarvel-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(77);
    if (!freopen(said.c_str(), "w", stderr)) _exit(2);
    UseFolder(disk);
    LoadPrefs();
    SavePrefs();
    // Filling the disk to the last byte.
    FILE* filler = std::fopen((disk + "filler").c_str(), "wb");
    if (!filler) _exit(3);
    std::vector<char> block(1024, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    for (int byte = 0; byte < 4096; byte++) {
      FILE* crumbs = std::fopen((disk + "crumbs" + std::to_string(byte)).c_str(), "wb");
      if (!crumbs) break;
      const bool wrote = std::fputc('x', crumbs) != EOF && std::fflush(crumbs) == 0;
      std::fclose(crumbs);
      if (!wrote) break;
    }
    EndGameWith("Full Fay", 38000);
    KeepPrefsSaved();
    if (!PrefsSaveFailing()) _exit(4);
    std::system(("rm -f '" + disk + "filler' '" + disk + "'crumbs*").c_str());
    AdvanceTicks(4 * 60);
    KeepPrefsSaved();
    if (PrefsSaveFailing()) _exit(5);
    std::fflush(stderr);
    const std::string text = ReadFile(disk + "Preferences.ini");
    std::fprintf(stdout, "%s", text.c_str());
    Reset();
    LoadPrefs();
    _exit(InTable("Full Fay", 38000) ? 0 : 6);
  });
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no memory file system could be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << WEXITSTATUS(status) << " failed";
  const std::string words = ReadFile(said);
  EXPECT_NE(words.find(std::strerror(ENOSPC)), std::string::npos) << words;
  EXPECT_NE(words.find("Preferences.ini"), std::string::npos) << words;
}

// A preferences file kept in a folder of dotfiles, linked from the game's folder and
// readable by its owner alone, stays so: the save lands at the link's target, the
// link stays a link and the file keeps its mode. The same for the window mode.
TEST_F(Records, ALinkedFileIsWrittenAtItsTargetAndKeepsItsMode) {
  const std::string dotfiles = folder + "dotfiles/";
  ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
  for (const char* name : {"Preferences.ini", "Display.ini"}) {
    SCOPED_TRACE(name);
    const std::string target = dotfiles + name;
    { std::ofstream(target) << ""; }
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink((std::string("dotfiles/") + name).c_str(), (folder + name).c_str()), 0);
  }
  LoadPrefs();
  EndGameWith("Linked Lou", 37000);
  SavePrefs();
  SaveDisplayMode(false);
  for (const char* name : {"Preferences.ini", "Display.ini"}) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(lstat((folder + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(stat((dotfiles + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(ReadFile(dotfiles + name).empty()) << "nothing was written at the target";
  }
  LoadFromDisk();
  EXPECT_TRUE(InTable("Linked Lou", 37000));
  EXPECT_FALSE(LoadDisplayMode());
  // A plain file keeps its mode too.
  std::system(("rm -f '" + path + "'").c_str());
  { std::ofstream(path) << ""; }
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  LoadPrefs();
  soundOn = false;
  SavePrefs();
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A file its owner may not write comes back one the owner can read and write.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  soundOn = true;
  SavePrefs();
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// An unreadable file in one run and another in a later run are both kept, each under
// its own name; later runs with unreadable files keep only the last few, but never
// remove the only copy of a player's table.
TEST_F(Records, UnreadableFilesAreKeptUnderNamesOfTheirOwnWithTheirTables) {
  // A file of the player's whose digits some editor made lower-case: the game cannot
  // read it, but the table is in it.
  auto lowerCaseFileWith = [&](const char* name, int points) {
    Reset();
    EndGameWith(name, points);
    UseFolder(folder + "make/");
    mkdir((folder + "make/").c_str(), 0755);
    SavePrefs();
    std::string text = ReadFile(folder + "make/Preferences.ini");
    for (char& ch : text)
      if (ch >= 'A' && ch <= 'F') ch = (char)(ch - 'A' + 'a');
    std::system(("rm -rf '" + folder + "make'").c_str());
    UseFolder(folder);
    return text;
  };
  const std::string first = lowerCaseFileWith("First Table", 60000);
  const std::string second = lowerCaseFileWith("Second Table", 70000);
  auto runOnceWith = [&](const std::string& text) {
    { std::ofstream(path, std::ios::binary) << text; }
    Reset();
    LoadPrefs();
    soundOn = !soundOn;
    SavePrefs();
  };
  runOnceWith(first);
  runOnceWith(second);
  std::vector<std::string> kept = KeptPreferenceBackups(folder);
  ASSERT_EQ(kept.size(), 2u);
  std::vector<std::string> texts;
  for (const std::string& name : kept) texts.push_back(ReadFile(folder + name));
  EXPECT_NE(std::find(texts.begin(), texts.end(), first), texts.end()) << "the first run's table is gone";
  EXPECT_NE(std::find(texts.begin(), texts.end(), second), texts.end());

  // Eight more runs with files that hold no table at all.
  for (int run = 0; run < 8; run++) runOnceWith("damaged " + std::to_string(run) + "\n");
  kept = KeptPreferenceBackups(folder);
  EXPECT_LE(kept.size(), 7u);  // five, and the two only copies of a table
  texts.clear();
  for (const std::string& name : kept) texts.push_back(ReadFile(folder + name));
  EXPECT_NE(std::find(texts.begin(), texts.end(), first), texts.end()) << "the only copy of a table was removed";
  EXPECT_NE(std::find(texts.begin(), texts.end(), second), texts.end()) << "the only copy of a table was removed";
  std::string names;
  for (size_t i = 0; i < kept.size(); i++) names += kept[i] + ": " + texts[i].substr(0, 12) + "\n";
  EXPECT_NE(std::find(texts.begin(), texts.end(), "damaged 7\n"), texts.end()) << "the newest was not kept:\n" << names;
}

// What the player sees at a point of the screen, once the screen has been shown.
SDL_Color Seen(int x, int y) {
  AdvanceTicks(1);
  SDLU_PumpEvents();
  SDL_Color c = {0, 0, 0, 0};
  SDLU_GetPixel(SDLU_GetDisplaySurface(), x, y, &c);
  return c;
}
bool NoticeBand(SDL_Color c) { return c.r >= 40 && c.r <= 56 && c.g <= 14 && c.b >= 10 && c.b <= 24; }

// Records that cannot be saved are said on the screen: in play a notice at the foot
// of the screen for a few seconds, once for each run of failures, naming the reason
// and the folder; at quit, on its own, until a key or a few seconds.
TEST_F(Records, AFailingSaveIsSaidOnTheScreenOnceInPlayAndAtQuit) {
  const std::string plain = folder + "plain";
  { std::ofstream(plain) << "not a folder"; }
  PreferenceResource = plain + "/";  // the configuration folder is a file
  LoadPrefs();
  RefreshAll();
  UpdateSaveNotice();
  EXPECT_FALSE(NoticeBand(Seen(24, 437))) << "a notice before anything failed";

  soundOn = false;
  KeepPrefsSaved();
  ASSERT_TRUE(PrefsSaveFailing());
  int failure = 0;
  const char* text = PrefsFailureNotice(&failure);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "Your scores could not be saved: a file stands where the folder should be (" + plain + ")");
  UpdateSaveNotice();
  EXPECT_TRUE(NoticeBand(Seen(24, 437))) << "no notice in play";
  if (const char* shots = std::getenv("QUARVEL_RECORDS_SHOTS")) SaveScreenshot(std::string(shots) + "/notice.bmp");
  // It goes after a few seconds, and the same run of failures is not said again.
  for (int second = 0; second < 7; second++) {
    AdvanceTicks(60);
    KeepPrefsSaved();
    UpdateSaveNotice();
  }
  EXPECT_FALSE(NoticeBand(Seen(24, 437))) << "the notice stayed";
  for (int second = 0; second < 10; second++) {
    AdvanceTicks(60);
    KeepPrefsSaved();
    UpdateSaveNotice();
    ASSERT_FALSE(NoticeBand(Seen(24, 437))) << "said again after " << second << " more seconds";
  }
  // At quit it is said once more, and the game goes on to its end by itself.
  const unsigned before = MTickCount();
  SayUnsavedRecords();
  EXPECT_TRUE(NoticeBand(Seen(24, 437)));
  EXPECT_GE(MTickCount() - before, 4u * 60) << "the last word was not left on the screen";
  // Once the folder is there again, nothing more is said.
  ASSERT_EQ(unlink(plain.c_str()), 0);
  KeepPrefsSaved();
  AdvanceTicks(4 * 60);
  KeepPrefsSaved();
  EXPECT_FALSE(PrefsSaveFailing());
  EXPECT_EQ(PrefsFailureNotice(nullptr), nullptr);
  // The home folder is written as "~".
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", folder.substr(0, folder.size() - 1).c_str(), 1);
  { std::ofstream(folder + "elsewhere") << "not a folder"; }
  PreferenceResource = folder + "elsewhere/";
  soundOn = true;
  KeepPrefsSaved();
  ASSERT_NE(PrefsFailureNotice(nullptr), nullptr);
  EXPECT_EQ(std::string(PrefsFailureNotice(nullptr)),
            "Your scores could not be saved: a file stands where the folder should be (~/elsewhere)");
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
