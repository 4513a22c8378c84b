// The game on the desktop: its command line; where the data are found (beside a game
// in its build folder, under share/games/ for an installed one); where the
// configuration lives (beside a writable game that is not installed, in the user's
// configuration folder otherwise); and the remembered window mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "flow/prefs.h"
#include "foundation/desktop.h"
#include "foundation/files.h"
#include "foundation/version.h"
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
std::string ChooseAsUserWithoutWriteAccess(const std::string& gameFolder, const std::string& home,
                                           bool installed = false) {
  chmod(gameFolder.c_str(), 0555);
  const bool root = geteuid() == 0;
  if (root && chown(home.c_str(), kNobody, kNobody) != 0) return "";
  int channel[2];
  if (pipe(channel) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    std::string prefix;
    ChooseConfigurationFolder(gameFolder.c_str(), installed, &prefix);
    // The user can keep a file there.
    const std::string probe = prefix + "probe";
    FILE* f = std::fopen(probe.c_str(), "w");
    const bool writable = f && std::fclose(f) == 0;
    const size_t length = prefix.size();
    if (!writable || write(channel[1], prefix.data(), length) != static_cast<ssize_t>(length)) _exit(4);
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
  std::string prefix;
  ChooseConfigurationFolder(game.c_str(), false, &prefix);
  EXPECT_EQ(prefix, game + "Configuration/");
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
  std::string prefix = "unchanged";
  ChooseConfigurationFolder("", false, &prefix);
  EXPECT_EQ(prefix, "");
}

// An installed game never writes beside itself, even for a user who could (root in
// /usr/games): its configuration is the user's.
TEST_F(Environment, AnInstalledGameKeepsTheConfigurationInTheUsersFolderEvenWhereItCouldWrite) {
  const std::string games = MakeFolder("games");
  const std::string home = MakeFolder("home");
  setenv("HOME", home.substr(0, home.size() - 1).c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  std::string prefix;
  ChooseConfigurationFolder(games.c_str(), true, &prefix);
  EXPECT_EQ(prefix, home + ".config/quarvel/");
  EXPECT_TRUE(IsFolder(home + ".config/quarvel"));
  EXPECT_FALSE(IsFolder(games + "Configuration"));
  // And for a user who cannot write there either.
  const std::string other = MakeFolder("home");
  setenv("HOME", other.substr(0, other.size() - 1).c_str(), 1);
  EXPECT_EQ(ChooseAsUserWithoutWriteAccess(games, other, true), other + ".config/quarvel/");
}

// ---- The data folder ---------------------------------------------------------------

TEST(DataFolder, IsBesideTheGameInItsBuildFolderAndUnderShareGamesWhenInstalled) {
  struct Case {
    const char* name;
    bool beside;     // Quarvel-Data/ beside the executable
    bool installed;  // share/games/quarvel/ under the executable folder's parent
    bool expectInstalled;
  } cases[] = {
      {"a build folder", true, false, false},
      {"an installed game", false, true, true},
      {"a build folder inside an installed tree", true, true, false},
      {"data nowhere: the messages name the build folder's data", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string games = MakeFolder("games");
    const std::string root = games.substr(0, games.size() - std::strlen("games/"));
    if (c.beside) mkdir((games + "Quarvel-Data").c_str(), 0755);
    if (c.installed) {
      mkdir((root + "share").c_str(), 0755);
      mkdir((root + "share/games").c_str(), 0755);
      mkdir((root + "share/games/quarvel").c_str(), 0755);
    }
    std::string prefix = "unchanged";
    EXPECT_EQ(ChooseDataFolder(games.c_str(), &prefix), c.expectInstalled);
    EXPECT_EQ(prefix, c.expectInstalled ? root + "share/games/quarvel/" : games + "Quarvel-Data/");
  }
}

TEST(DataFolder, TheRootAndAnUnknownFolderStayInBounds) {
  std::string prefix = "unchanged";
  EXPECT_FALSE(ChooseDataFolder("", &prefix));
  EXPECT_EQ(prefix, "");
  // A game in the root folder: the root is its own parent.
  const bool installed = ChooseDataFolder("/", &prefix);
  EXPECT_EQ(installed, IsFolder("/share/games/quarvel"));
  EXPECT_EQ(prefix, installed ? "/share/games/quarvel/" : "/Quarvel-Data/");
  // A folder of any length has its data's path whole.
  const std::string deep = "/" + std::string(200, 'd') + "/" + std::string(250, 'e') + "/" + std::string(3000, 'f') + "/";
  EXPECT_FALSE(ChooseDataFolder(deep.c_str(), &prefix));
  EXPECT_EQ(prefix, deep + "Quarvel-Data/");
}

// A home folder 4,000 characters long (sixteen folders of 249): the configuration
// folder is made in it, and the preferences and the window mode are saved there
// and read back.
TEST_F(Environment, AHomeOfFourThousandCharactersKeepsTheConfiguration) {
  std::string home = MakeFolder("home");
  home.pop_back();
  while (home.size() + 250 <= 4000) {
    home += "/" + std::string(249, 'h');
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0) << std::strerror(errno);
  }
  home += "/" + std::string(4000 - home.size() - 1, 'z');
  ASSERT_EQ(home.size(), 4000u);
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0) << std::strerror(errno);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  const std::string games = MakeFolder("games");
  const std::string saved = PreferenceResource;
  ChooseConfigurationFolder(games.c_str(), true, &PreferenceResource);
  EXPECT_EQ(PreferenceResource, home + "/.config/quarvel/");
  EXPECT_TRUE(IsFolder(home + "/.config/quarvel"));
  SaveDisplayMode(false);
  EXPECT_FALSE(LoadDisplayMode());
  SavePrefs();
  EXPECT_TRUE(IsFolder(home + "/.config/quarvel"));
  struct stat st;
  EXPECT_EQ(stat(PreferenceData("Preferences", 0, ".ini"), &st), 0);
  EXPECT_GT(st.st_size, 0);
  PreferenceResource = saved;
}

// ---- The command line --------------------------------------------------------------

struct Answer {
  int status;
  std::string out, err;
};

Answer AskCommandLine(std::initializer_list<const char*> arguments) {
  std::vector<const char*> argv = {"quarvel"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(nullptr);
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  Answer answer;
  answer.status = AnswerCommandLine(static_cast<int>(argv.size()) - 1, argv.data(), out, err);
  for (auto [file, text] : {std::pair{out, &answer.out}, std::pair{err, &answer.err}}) {
    std::rewind(file);
    for (int ch; (ch = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(ch));
    std::fclose(file);
  }
  return answer;
}

TEST(CommandLine, AnswersVersionAndHelpAndRefusesWhatItDoesNotKnow) {
  const std::string version = std::string("Quarvel ") + kQuarvelVersion + "\n";
  struct Case {
    std::initializer_list<const char*> arguments;
    int status;           // -1: the game starts
    const char* out;      // nullptr: nothing; "@version": the version line
    const char* err;      // a part of the complaint, or nullptr for none
  } cases[] = {
      {{}, -1, nullptr, nullptr},
      {{"--version"}, 0, "@version", nullptr},
      {{"--help"}, 0, "--version", nullptr},
      {{"-v"}, 2, nullptr, "unknown argument \"-v\""},
      {{"--fullscreen"}, 2, nullptr, "unknown argument \"--fullscreen\""},
      {{"--version", "extra"}, 2, nullptr, "unknown argument \"extra\""},
      {{"--version", "--help"}, 2, nullptr, "one option at a time"},
      {{""}, 2, nullptr, "unknown argument \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size() ? *c.arguments.begin() : "(none)");
    const Answer answer = AskCommandLine(c.arguments);
    EXPECT_EQ(answer.status, c.status);
    if (!c.out)
      EXPECT_EQ(answer.out, "");
    else if (std::string(c.out) == "@version")
      EXPECT_EQ(answer.out, version);
    else
      EXPECT_NE(answer.out.find(c.out), std::string::npos) << answer.out;
    if (!c.err) {
      EXPECT_EQ(answer.err, "");
    } else {
      EXPECT_NE(answer.err.find(c.err), std::string::npos) << answer.err;
      EXPECT_NE(answer.err.find("Usage: quarvel"), std::string::npos) << answer.err;
    }
  }
  // A very long argument is cut in the complaint, not written whole.
  const std::string huge(5000, 'x');
  EXPECT_LT(AskCommandLine({huge.c_str()}).err.size(), 400u);
}

// --help and the manual page list the same options, each with the same argument and
// the same words, read from what each shows: the lines of --help that start with an
// option, and the manual's OPTIONS section, its roff undone.
TEST(CommandLine, HelpAndTheManualPageListTheSameOptions) {
  struct Option {
    std::string name, argument, text;
    bool operator==(const Option& o) const { return name == o.name && argument == o.argument && text == o.text; }
  };
  std::vector<Option> help, manual;
  std::istringstream helpText(AskCommandLine({"--help"}).out);
  for (std::string line; std::getline(helpText, line);) {
    if (line.compare(0, 4, "  --") != 0) continue;
    std::istringstream words(line);
    Option o;
    words >> o.name;
    // The argument is what stands before the column of the texts.
    const size_t textAt = line.find_first_not_of(' ', line.find("  ", 2 + o.name.size()));
    const size_t nameEnd = line.find(o.name) + o.name.size();
    o.argument = line.substr(nameEnd, line.find("  ", nameEnd) - nameEnd);
    if (!o.argument.empty() && o.argument[0] == ' ') o.argument.erase(0, 1);
    o.text = line.substr(textAt);
    help.push_back(o);
  }
  std::ifstream page(QUARVEL_MAN_PAGE);
  ASSERT_TRUE(page.good()) << QUARVEL_MAN_PAGE;
  auto unroff = [](std::string t) {
    for (size_t at; (at = t.find("\\-")) != std::string::npos;) t.replace(at, 2, "-");
    std::string out;
    for (char c : t)
      if (c != '"') out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  bool inOptions = false;
  std::string line;
  while (std::getline(page, line)) {
    if (line.compare(0, 3, ".SH") == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions || line != ".TP") continue;
    std::string head, body;
    std::getline(page, head);
    std::getline(page, body);
    Option o;
    if (head.compare(0, 4, ".BI ") == 0) {
      const std::string both = head.substr(4);
      const size_t split = both.find("\" \"");
      ASSERT_NE(split, std::string::npos) << head;
      o.name = unroff(both.substr(0, split));
      o.argument = unroff(both.substr(split + 2));
    } else {
      ASSERT_EQ(head.compare(0, 3, ".B "), 0) << head;
      o.name = unroff(head.substr(3));
    }
    // The manual writes a sentence: a capital and a full stop.
    ASSERT_FALSE(body.empty());
    ASSERT_EQ(body.back(), '.') << body;
    body.pop_back();
    body[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(body[0])));
    o.text = body;
    manual.push_back(o);
  }
  ASSERT_GE(help.size(), 4u) << AskCommandLine({"--help"}).out;
  ASSERT_EQ(help.size(), manual.size());
  for (size_t i = 0; i < help.size(); i++) {
    EXPECT_EQ(help[i].name, manual[i].name);
    EXPECT_EQ(help[i].argument, manual[i].argument) << help[i].name;
    EXPECT_EQ(help[i].text, manual[i].text) << help[i].name;
  }
  // Both online options are there, as the game takes them.
  EXPECT_EQ(help[2].name, "--host");
  EXPECT_EQ(help[3].name, "--join");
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

// A window the player resized is kept with the mode; sizes that make no sense are not.
TEST(DisplayMode, TheWindowsSizeIsKeptBesideTheMode) {
  StartHeadlessSDL();
  std::remove(DisplayFile().c_str());
  SaveDisplayMode(false);
  SaveWindowSize(1280, 990);
  EXPECT_EQ(ReadAll(DisplayFile()), "fullscreen: no\nwindow: 1280 x 990\n");
  SaveDisplayMode(true);
  EXPECT_EQ(ReadAll(DisplayFile()), "fullscreen: yes\nwindow: 1280 x 990\n");
  SaveWindowSize(0, 0);
  SaveWindowSize(100000, 20);
  EXPECT_EQ(ReadAll(DisplayFile()), "fullscreen: yes\nwindow: 1280 x 990\n");

  struct Case {
    const char* text;
    bool kept;
    int w, h;
  } cases[] = {{"fullscreen: no\nwindow: 900 x 700\n", true, 900, 700},
               {"window: 2 x 2\n", false, 0, 0},
               {"window: -640 x 480\n", false, 0, 0},
               {"window: 99999 x 480\n", false, 0, 0},
               {"window: 640 x 480 and more\n", false, 0, 0},
               {"window: 1e9 x 5\n", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each reading starts from a file that holds another size, so a line not taken shows.
    std::ofstream(DisplayFile(), std::ios::binary) << "window: 640 x 480\n";
    LoadDisplayMode();
    std::ofstream(DisplayFile(), std::ios::binary) << c.text;
    LoadDisplayMode();
    int w = 0, h = 0;
    ASSERT_TRUE(LoadWindowSize(&w, &h));
    EXPECT_EQ(w, c.kept ? c.w : 640);
    EXPECT_EQ(h, c.kept ? c.h : 480);
  }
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
