// The configuration folder and the remembered window mode.
#include "foundation/desktop.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/main.h"

namespace {

void Compose(char* prefix, const char* format, const char* a, const char* b) {
  const int written = std::snprintf(prefix, kPathBufferSize, format, a, b);
  if (written < 0 || written >= kPathBufferSize) Error("The path of the configuration folder is too long.");
}

// Creates every missing folder of a path that ends in '/'. The folders above the game's
// own are private to the user, as the desktop's configuration home should be.
void CreateFolders(char* path) {
  for (char* slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
    *slash = '\0';
    const bool last = slash[1] == '\0';
    struct stat existing;
    if (mkdir(path, last ? 0755 : 0700) != 0 && !(stat(path, &existing) == 0 && S_ISDIR(existing.st_mode)))
      std::fprintf(stderr, "Quarvel: cannot create the folder %s: %s\n", path, std::strerror(errno));
    *slash = '/';
  }
}

// The user's configuration home without its trailing '/'. A relative XDG_CONFIG_HOME
// is no configuration home and is ignored, as the desktop's rules say.
void FindConfigurationHome(char* home) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    Compose(home, "%s%s", xdg, "");
  } else {
    const char* user = std::getenv("HOME");
    if (!user || user[0] != '/') {
      const passwd* entry = getpwuid(getuid());
      user = entry ? entry->pw_dir : nullptr;
    }
    if (!user || user[0] != '/') Error("There is no home folder to keep the game's configuration in.");
    Compose(home, "%s%s", user, "/.config");
  }
  const size_t length = std::strlen(home);
  if (length > 1 && home[length - 1] == '/') home[length - 1] = '\0';
}

}  // namespace

void ChooseConfigurationFolder(const char* executableFolder, char* prefix) {
  if (executableFolder[0] == '\0') {
    prefix[0] = '\0';
    return;
  }
  if (access(executableFolder, W_OK) == 0) {
    Compose(prefix, "%s%s", executableFolder, "Configuration/");
  } else {
    char home[kPathBufferSize];
    FindConfigurationHome(home);
    Compose(prefix, "%s%s", home, "/quarvel/");
  }
  CreateFolders(prefix);
}

bool LoadDisplayMode() {
  FILE* file = std::fopen(PreferenceData("Display", 0, ".ini"), "rb");
  if (!file) return true;
  char line[64];
  bool fullScreen = true;
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "fullscreen:", 11) != 0) continue;
    const char* value = line + 11;
    while (*value == ' ') value++;
    if (std::strncmp(value, "no", 2) == 0) fullScreen = false;
    if (std::strncmp(value, "yes", 3) == 0) fullScreen = true;
  }
  std::fclose(file);
  return fullScreen;
}

void SaveDisplayMode(bool fullScreen) {
  const char* path = PreferenceData("Display", 0, ".ini");
  char fresh[kPathBufferSize + 8];
  std::snprintf(fresh, sizeof fresh, "%s.new", path);
  FILE* file = std::fopen(fresh, "w");
  if (!file) {
    std::fprintf(stderr, "Quarvel: cannot write %s: %s\n", fresh, std::strerror(errno));
    return;
  }
  const bool written = std::fprintf(file, "fullscreen: %s\n", fullScreen ? "yes" : "no") > 0;
  if (std::fclose(file) != 0 || !written || std::rename(fresh, path) != 0) {
    std::fprintf(stderr, "Quarvel: cannot write %s\n", path);
    std::remove(fresh);
  }
}
