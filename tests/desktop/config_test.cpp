// Where the configuration lives: beside a writable game, in the user's configuration
// folder for an installed (read-only) one; and the remembered window mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/desktop.h"
#include "foundation/main.h"
#include "support/testsupport.h"

namespace {

constexpr uid_t kNobody = 65534;

std::string MakeFolder(const char* name) {
  char pattern[] = "/tmp/quarvel-desktop-XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  if (made) chmod(made, 0755);  // another user may pass through
  std::string folder = std::string(made ? made : "/tmp") + "/" + name + "/";
  mkdir(folder.c_str(), 0755);
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Runs the choice as a user who may not write to the game's folder: the folder is made
// read-only, and under root (who may write anywhere) the choice runs as nobody, whose
// home is handed over. Returns the prefix chosen, or "" if the child failed.
std::string ChooseAsUserWithoutWriteAccess(const std::string& gameFolder, const std::string& home) {
  chmod(gameFolder.c_str(), 0555);
  const bool root = geteuid() == 0;
  if (root && chown(home.c_str(), kNobody, kNobody) != 0) return "";
  int channel[2];
  if (pipe(channel) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    char prefix[kPathBufferSize];
    ChooseConfigurationFolder(gameFolder.c_str(), prefix);
    // The user can keep a file there.
    const std::string probe = std::string(prefix) + "probe";
    FILE* f = std::fopen(probe.c_str(), "w");
    const bool writable = f && std::fclose(f) == 0;
    const size_t length = std::strlen(prefix);
    if (!writable || write(channel[1], prefix, length) != static_cast<ssize_t>(length)) _exit(4);
    _exit(0);
  }
  close(channel[1]);
  std::string chosen;
  char buffer[256];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) chosen.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  chmod(gameFolder.c_str(), 0755);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? chosen : "";
}

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveVariable("HOME", &home_);
    SaveVariable("XDG_CONFIG_HOME", &xdg_);
  }
  void TearDown() override {
    RestoreVariable("HOME", home_);
    RestoreVariable("XDG_CONFIG_HOME", xdg_);
  }

 private:
  struct Saved {
    bool set = false;
    std::string value;
  };
  static void SaveVariable(const char* name, Saved* saved) {
    const char* value = std::getenv(name);
    saved->set = value != nullptr;
    saved->value = value ? value : "";
  }
  static void RestoreVariable(const char* name, const Saved& saved) {
    if (saved.set)
      setenv(name, saved.value.c_str(), 1);
    else
      unsetenv(name);
  }
  Saved home_, xdg_;
};

TEST_F(Environment, AWritableGameFolderKeepsTheConfigurationBesideTheGame) {
  const std::string game = MakeFolder("game");
  setenv("XDG_CONFIG_HOME", (game + "elsewhere").c_str(), 1);
  char prefix[kPathBufferSize];
  ChooseConfigurationFolder(game.c_str(), prefix);
  EXPECT_EQ(std::string(prefix), game + "Configuration/");
  EXPECT_TRUE(IsFolder(game + "Configuration"));
  EXPECT_FALSE(IsFolder(game + "elsewhere"));
}

TEST_F(Environment, AReadOnlyGameFolderMovesTheConfigurationToTheUsersFolder) {
  struct Case {
    const char* name;
    const char* xdg;        // nullptr: unset; "@" stands for the home folder
    const char* expected;   // below the home folder
  } cases[] = {
      {"the configuration home given", "@/settings", "settings/quarvel/"},
      {"the variable unset", nullptr, ".config/quarvel/"},
      {"a relative configuration home, which does not count", "relative/settings", ".config/quarvel/"},
      {"an empty variable", "", ".config/quarvel/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string game = MakeFolder("game");
    const std::string home = MakeFolder("home");
    setenv("HOME", home.substr(0, home.size() - 1).c_str(), 1);
    if (!c.xdg)
      unsetenv("XDG_CONFIG_HOME");
    else if (c.xdg[0] == '@')
      setenv("XDG_CONFIG_HOME", (home.substr(0, home.size() - 1) + (c.xdg + 1)).c_str(), 1);
    else
      setenv("XDG_CONFIG_HOME", c.xdg, 1);

    EXPECT_EQ(ChooseAsUserWithoutWriteAccess(game, home), home + c.expected);
    EXPECT_TRUE(IsFolder(home + c.expected));
    EXPECT_FALSE(IsFolder(game + "Configuration"));
    // The folders made above the game's own are the user's alone.
    struct stat s;
    ASSERT_EQ(stat((home + c.expected).c_str(), &s), 0);
    EXPECT_EQ(s.st_uid, geteuid() == 0 ? kNobody : geteuid());
  }
}

TEST_F(Environment, AnUnknownGameFolderKeepsTheConfigurationInTheCurrentFolder) {
  char prefix[kPathBufferSize] = "unchanged";
  ChooseConfigurationFolder("", prefix);
  EXPECT_STREQ(prefix, "");
}

// ---- The remembered window mode ----------------------------------------------------

std::string DisplayFile() { return std::string(PreferenceData("Display", 0, ".ini")); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DisplayMode, IsRememberedInItsOwnSmallFile) {
  StartHeadlessSDL();
  std::remove(DisplayFile().c_str());
  EXPECT_TRUE(LoadDisplayMode());  // full screen until the player chooses a window

  SaveDisplayMode(false);
  EXPECT_EQ(ReadAll(DisplayFile()), "fullscreen: no\n");
  EXPECT_FALSE(LoadDisplayMode());
  SaveDisplayMode(true);
  EXPECT_EQ(ReadAll(DisplayFile()), "fullscreen: yes\n");
  EXPECT_TRUE(LoadDisplayMode());
  // The preferences file is not touched.
  EXPECT_FALSE(FileExists(PreferenceData("Preferences", 0, ".ini")));
}

TEST(DisplayMode, ADamagedFileGivesFullScreen) {
  StartHeadlessSDL();
  const std::string noise[] = {
      "", "fullscreen:", "fullscreen: maybe\n", "windowed\n", std::string(5000, 'n'),
      std::string("\0\0fullscreen: no", 16),
  };
  for (const std::string& text : noise) {
    SCOPED_TRACE(text.substr(0, 20));
    std::ofstream(DisplayFile(), std::ios::binary) << text;
    EXPECT_TRUE(LoadDisplayMode());
  }
  // A long line does not hide the setting that follows it.
  std::ofstream(DisplayFile(), std::ios::binary) << std::string(300, 'x') << "\nfullscreen: no\n";
  EXPECT_FALSE(LoadDisplayMode());
}

}  // namespace
