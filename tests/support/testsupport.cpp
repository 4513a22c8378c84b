#include "support/testsupport.h"

#include <dirent.h>
#include <ftw.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/hooks.h"
#include "audio/fmodsoundfx.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"

namespace {

std::string scratchFolder;

// As the game does on its way out: the sound goes first, while everything it uses
// is still there, then SDL.
pid_t scratchOwner = 0;  // the process that made the scratch folder

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void StopHeadlessSDL() {
  ShutDownSound();
  SDL_Quit();
  // The scratch folder goes with the test program; a forked child that ends through
  // exit() leaves it to its parent.
  if (!scratchFolder.empty() && getpid() == scratchOwner)
    nftw(scratchFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

void StartHeadlessSDL() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
    std::abort();
  }
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  std::atexit(StopHeadlessSDL);
  // Death tests fork the test program. The audio thread must not be inside the mixer
  // then: the child would wait for ever on a lock that nobody in it can let go. A
  // paused device leaves the mixer alone (pausing waits for the mixer to finish), and
  // the child, which has no audio thread, stays silent.
  pthread_atfork(
      [] {
        if (SDL_GetAudioStatus() == SDL_AUDIO_PLAYING) SDL_PauseAudio(1);
      },
      [] {
        if (SDL_GetAudioStatus() == SDL_AUDIO_PAUSED) SDL_PauseAudio(0);
      },
      nullptr);
  SDL_SetEventFilter(SDLU_EventFilter);
  InstallHooks();

  const char* data = std::getenv("QUARVEL_TEST_DATA");
  QuarvelResources = data ? data : "";

  char folder[] = "/tmp/quarvel-test-XXXXXX";
  if (mkdtemp(folder)) {
    scratchFolder = std::string(folder) + "/";
    scratchOwner = getpid();
  }
  PreferenceResource = scratchFolder;

  SDLU_UseVirtualClock(true);
  SDLU_SetVirtualTicks(100000);
  SDLU_UseScriptedInput(true);
}

void OpenHeadlessScreen() {
  StartHeadlessSDL();
  if (!frontSurface) frontSurface = SDLU_OpenScreen(false);
}

const std::string& ScratchFolder() { return scratchFolder; }

void SetTickCount(unsigned int tick) {
  Uint32 ms = static_cast<Uint32>(tick / 0.06) - 2;
  if (static_cast<int>(ms) < 0) ms = 0;
  SDLU_SetVirtualTicks(ms);
  while (MTickCount() < tick) SDLU_AdvanceVirtualClock(1);
}

void AdvanceTicks(unsigned int ticks) {
  const unsigned int target = MTickCount() + ticks;
  while (MTickCount() < target) SDLU_AdvanceVirtualClock(1);
}

bool SaveScreenshot(const std::string& path) {
  SDL_Surface* display = SDLU_GetDisplaySurface();
  return display && SDL_SaveBMP(display, path.c_str()) == 0;
}

std::vector<std::string> KeptPreferenceBackups(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.compare(0, 16, "Preferences.ini.") == 0 && name.size() > 20 &&
          name.compare(name.size() - 4, 4, ".bak") == 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string StandardErrorOf(void (*run)(void*), void* with) {
  std::fflush(stderr);
  char name[] = "/tmp/quarvel-stderr-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "";
  const int saved = dup(2);
  dup2(fd, 2);
  close(fd);
  run(with);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string said;
  if (FILE* f = std::fopen(name, "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) said.append(buffer, n);
    std::fclose(f);
  }
  unlink(name);
  return said;
}
