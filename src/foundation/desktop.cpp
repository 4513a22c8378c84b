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
#include "foundation/options.h"
#include "foundation/version.h"

namespace {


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
                 "%s",
                 kUsage, kOptionLines);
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

// What Display.ini holds, as last read or written: the mode, and the window's size
// once the player has resized it (0 x 0 until then).
static bool keptFullScreen = true;
// A display file that could not be written is tried again now and then until it is;
// what it was to hold stays as it was meant meanwhile, whatever is read.
static bool displayUnsaved = false;
static unsigned displayFailedAt = 0;
static std::string displayFailureSaid;
constexpr unsigned kModeRetryTicks = 3 * 60;
static int keptWindowWidth = 0, keptWindowHeight = 0;
constexpr int kLargestWindowSide = 16384;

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
    int w = 0, h = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), "window: %d x %d%c", &w, &h, &rest) == 2 && w >= 4 && h >= 3 &&
        w <= kLargestWindowSide && h <= kLargestWindowSide) {
      keptWindowWidth = w;
      keptWindowHeight = h;
      continue;
    }
    if (line.compare(0, 11, "fullscreen:") != 0) continue;
    size_t value = 11;
    while (value < line.size() && line[value] == ' ') value++;
    if (line.compare(value, 2, "no") == 0) fullScreen = false;
    if (line.compare(value, 3, "yes") == 0) fullScreen = true;
  }
  if (!displayUnsaved) keptFullScreen = fullScreen;
  return fullScreen;
}

bool LoadWindowSize(int* w, int* h) {
  if (keptWindowWidth <= 0) return false;
  *w = keptWindowWidth;
  *h = keptWindowHeight;
  return true;
}

static void WriteDisplayFile() {
  const char* path = PreferenceData("Display", 0, ".ini");
  char text[96];
  if (keptWindowWidth > 0)
    std::snprintf(text, sizeof text, "fullscreen: %s\nwindow: %d x %d\n", keptFullScreen ? "yes" : "no",
                  keptWindowWidth, keptWindowHeight);
  else
    std::snprintf(text, sizeof text, "fullscreen: %s\n", keptFullScreen ? "yes" : "no");
  std::string why;
  if (ReplaceFile(path, text, &why)) {
    displayUnsaved = false;
    displayFailureSaid.clear();
    return;
  }
  displayUnsaved = true;
  displayFailedAt = MTickCount();
  if (why == displayFailureSaid) return;  // said once, not at every try
  displayFailureSaid = why;
  std::fprintf(stderr, "Quarvel: cannot write %s: %s\n", path, why.c_str());
}

void SaveDisplayMode(bool fullScreen) {
  keptFullScreen = fullScreen;
  WriteDisplayFile();
}

void KeepDisplayModeSaved(bool now) {
  if (!displayUnsaved) return;
  if (!now && MTickCount() - displayFailedAt < kModeRetryTicks) return;
  WriteDisplayFile();
}

void SaveWindowSize(int w, int h) {
  if (w < 4 || h < 3 || w > kLargestWindowSide || h > kLargestWindowSide) return;
  keptWindowWidth = w;
  keptWindowHeight = h;
  WriteDisplayFile();
}
