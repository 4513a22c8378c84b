// The configuration folder and the remembered window mode.
#include "foundation/desktop.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/version.h"

namespace {

const char kUsage[] = "Usage: quarvel [--version | --help | --host [PORT] | --join HOST[:PORT]]\n";

// The file holds one short line; a longer one is not ours, and no more is read.
constexpr size_t kDisplayFileLimit = 4096;

bool IsFolder(const char* path) {
  struct stat s;
  return stat(path, &s) == 0 && S_ISDIR(s.st_mode);
}

// The user's configuration home without its trailing '/'. A relative XDG_CONFIG_HOME
// is no configuration home and is ignored, as the desktop's rules say.
std::string FindConfigurationHome() {
  std::string home;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    home = xdg;
  } else {
    const char* user = std::getenv("HOME");
    if (!user || user[0] != '/') {
      const passwd* entry = getpwuid(getuid());
      user = entry ? entry->pw_dir : nullptr;
    }
    if (!user || user[0] != '/') Error("There is no home folder to keep the game's configuration in.");
    home = std::string(user) + "/.config";
  }
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

}  // namespace

int AnswerCommandLine(int argc, const char* const argv[], FILE* out, FILE* err) {
  if (argc < 2) return -1;
  const char* option = argv[1];
  if (argc == 2 && std::strcmp(option, "--version") == 0) {
    std::fprintf(out, "Quarvel %s\n", kQuarvelVersion);
    return 0;
  }
  if (argc == 2 && std::strcmp(option, "--help") == 0) {
    std::fprintf(out,
                 "%s"
                 "Quarvel, a two-board falling-candy puzzle game. Without options the game starts.\n"
                 "  --version  print the game's version and exit\n"
                 "  --help     print this summary and exit\n"
                 "  --host [PORT]       host an online match on PORT (47623 unless given)\n"
                 "  --join HOST[:PORT]  join the online match hosted at HOST\n",
                 kUsage);
    return 0;
  }
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--version") != 0 && std::strcmp(argv[i], "--help") != 0) {
      std::fprintf(err, "quarvel: unknown argument \"%.200s\"\n%s", argv[i], kUsage);
      return 2;
    }
  }
  std::fprintf(err, "quarvel: one option at a time\n%s", kUsage);
  return 2;
}

bool ChooseDataFolder(const char* executableFolder, std::string* prefix) {
  if (executableFolder[0] == '\0') {
    prefix->clear();
    return false;
  }
  // The parent of "/usr/games/" is "/usr/"; the root folder is its own parent.
  std::string parent = executableFolder;
  if (parent.size() > 1) {
    parent.pop_back();
    const size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? "" : parent.substr(0, slash + 1);
  }
  const std::string installed = parent + "share/games/quarvel/";
  *prefix = std::string(executableFolder) + "Quarvel-Data/";
  if (IsFolder(prefix->c_str()) || !IsFolder(installed.c_str())) return false;
  *prefix = installed;
  return true;
}

void ChooseConfigurationFolder(const char* executableFolder, bool installed, std::string* prefix) {
  if (executableFolder[0] == '\0') {
    prefix->clear();
    return;
  }
  if (!installed && access(executableFolder, W_OK) == 0)
    *prefix = std::string(executableFolder) + "Configuration/";
  else
    *prefix = FindConfigurationHome() + "/quarvel/";
  std::string why;
  if (!CreateFolders(*prefix, &why)) std::fprintf(stderr, "Quarvel: %s\n", why.c_str());
}

bool LoadDisplayMode() {
  const char* path = PreferenceData("Display", 0, ".ini");
  FileBytes file;
  const FileReading how = ReadBoundedFile(path, kDisplayFileLimit, &file);
  if (how != kFileRead) {
    ReportUnreadFile(path, how, file.error);
    return true;
  }
  bool fullScreen = true;
  const std::string text(file.bytes.begin(), file.bytes.end());
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 11, "fullscreen:") != 0) continue;
    size_t value = 11;
    while (value < line.size() && line[value] == ' ') value++;
    if (line.compare(value, 2, "no") == 0) fullScreen = false;
    if (line.compare(value, 3, "yes") == 0) fullScreen = true;
  }
  return fullScreen;
}

// A window mode that could not be saved, tried again now and then until it is.
namespace {
int unsavedMode = -1;  // -1 nothing unsaved, else the mode
unsigned modeFailedAt = 0;
std::string modeFailureSaid;
constexpr unsigned kModeRetryTicks = 3 * 60;
}  // namespace

void SaveDisplayMode(bool fullScreen) {
  const char* path = PreferenceData("Display", 0, ".ini");
  std::string why;
  if (ReplaceFile(path, fullScreen ? "fullscreen: yes\n" : "fullscreen: no\n", &why)) {
    unsavedMode = -1;
    modeFailureSaid.clear();
    return;
  }
  unsavedMode = fullScreen ? 1 : 0;
  modeFailedAt = MTickCount();
  if (why == modeFailureSaid) return;  // said once, not at every try
  modeFailureSaid = why;
  std::fprintf(stderr, "Quarvel: cannot write %s: %s\n", path, why.c_str());
}

void KeepDisplayModeSaved(bool now) {
  if (unsavedMode < 0) return;
  if (!now && MTickCount() - modeFailedAt < kModeRetryTicks) return;
  SaveDisplayMode(unsavedMode == 1);
}
