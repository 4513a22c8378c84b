// Start-up, resource loading, the frame loop with its pause path, full repaints,
// fades and the keyboard queries shared by every screen.
#include "foundation/main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/next.h"
#include "board/players.h"
#include "board/score.h"
#include "board/tweak.h"
#include "chains/graymonitor.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "control/keyselect.h"
#include "control/opponent.h"
#include "control/tutorial.h"
#include "flow/level.h"
#include "flow/menu.h"
#include "flow/pause.h"
#include "flow/pictures.h"
#include "flow/prefs.h"
#include "foundation/desktop.h"
#include "foundation/gameticks.h"
#include "platform/Splash.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"

namespace {

constexpr Uint32 kSplashMilliseconds = 6133;

// The folder that holds the executable, with a trailing '/', or "" when unknown.
void FindExecutableFolder(char* folder, size_t size) {
  folder[0] = '\0';
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  path[length] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash) return;
  slash[1] = '\0';
  if (std::strlen(path) + 1 > size) Error("The game's folder path is too long.");
  std::snprintf(folder, size, "%s", path);
}

void SetPrefix(char* prefix, const char* folder, const char* name) {
  if (folder[0] == '\0') {
    prefix[0] = '\0';
    return;
  }
  const int written = std::snprintf(prefix, kPathBufferSize, "%s%s/", folder, name);
  if (written < 0 || written >= kPathBufferSize) Error("The game's folder path is too long.");
}

// Packs a mask surface's rows tightly, as the window icon call wants them.
void SetWindowIcon() {
  SDL_Surface* icon = LoadPICTAsSurface(10000, 16);
  SDL_Surface* mask = LoadPICTAsSurface(10001, 1);
  if (icon && mask) {
    const int bytesPerRow = (mask->w + 7) / 8;
    Uint8* bits = static_cast<Uint8*>(std::calloc(static_cast<size_t>(bytesPerRow) * mask->h, 1));
    if (bits) {
      for (int y = 0; y < mask->h; y++)
        std::memcpy(bits + y * bytesPerRow, static_cast<Uint8*>(mask->pixels) + y * mask->pitch, bytesPerRow);
      SDL_WM_SetIcon(icon, bits);
      std::free(bits);
    }
  }
  if (icon) SDL_FreeSurface(icon);
  if (mask) SDL_FreeSurface(mask);
}

void PauseGame() {
  FreezeGameTickCount();
  PauseMusic();
  MaskRect(&playerWindowRect[0]);
  MaskRect(&playerWindowRect[1]);
  WaitForRelease();
  HandleDialog(kPauseDialog);
  WaitForRelease();
  RefreshPlayerWindow(0);
  RefreshPlayerWindow(1);
  ResumeMusic();
  UnfreezeGameTickCount();
}

}  // namespace

// ---- Start-up ----------------------------------------------------------------------

void Initialize() {
  char folder[kPathBufferSize];
  FindExecutableFolder(folder, sizeof folder);
  SetPrefix(QuarvelResources, folder, "Quarvel-Data");
  ChooseConfigurationFolder(folder, PreferenceResource);

  if (SDL_Init(SDL_INIT_VIDEO) < 0) Error("SDL_Init failed");
  // A machine without sound still plays: the audio layer runs silent.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  // The gamepads present now steer the boards; none is looked for later.
  SDLU_OpenPads();
  std::atexit(SDL_Quit);
  SDL_SetEventFilter(SDLU_EventFilter);
}

// Hides the system's pointer: the screens draw a cursor of their own. A blank cursor
// rather than SDL_ShowCursor(SDL_DISABLE), which turns SDL into relative mouse mode on
// some desktops, where absolute pointer moves (tablets, remote desktops, test drivers)
// no longer arrive.
static void HideSystemCursor() {
  static Uint8 blank[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  SDL_Cursor* cursor = SDL_CreateCursor(blank, blank, 8, 8, 0, 0);
  if (cursor) SDL_SetCursor(cursor);
}

void ReserveMonitor() {
  SetWindowIcon();
  HideSystemCursor();
  // The window, when the player chose one, is the largest multiple of the screen that
  // fits the desktop; Alt+Enter switches and the choice is kept for the next run.
  SDLU_SetWindowScale(SDLU_ChooseWindowScale());
  frontSurface = SDLU_OpenScreen(LoadDisplayMode());
  if (!frontSurface) Error("The game's screen of 640 x 480 could not be opened.");
  SDLU_SetDisplayModeHook(SaveDisplayMode);
  SDL_WM_SetCaption("Vossberg's Quarvel!", "Quarvel!");
}

void ReleaseMonitor() {}

void RetrieveResources() {
  // The opening screens each ask for the resources; they are loaded once and kept.
  static bool loaded = false;
  if (loaded) {
    for (int k = 0; k <= 10; k++) OpeningProgress(k, 10);
    return;
  }
  loaded = true;
  OpeningProgress(0, 10);
  InitSound();
  OpeningProgress(1, 10);
  InitBackdrop();
  OpeningProgress(2, 10);
  GetBlobGraphics();
  OpeningProgress(3, 10);
  InitNext();
  OpeningProgress(4, 10);
  InitScore();
  OpeningProgress(5, 10);
  InitGrayMonitors();
  OpeningProgress(6, 10);
  InitOpponent();
  OpeningProgress(7, 10);
  InitStage();
  InitGameTickCount();
  InitPlayers();
  InitFont();
  InitZapStyle();
  OpeningProgress(8, 10);
  InitBlitter();
  InitPlayerWorlds();
  OpeningProgress(9, 10);
  InitVictory();
  InitTweak();
  OpeningProgress(10, 10);
}

void RunOneFrame() {
  if (finished) return;
  if (showStartMenu) {
    GameStartMenu();
    showStartMenu = false;
    if (finished) return;
  }

  DoFullRepaint = NeedRefresh;
  CheckKeys();
  HandlePlayers();
  UpdateOpponent();
  UpdateBalloon();
  UpdateSound();
  DoFullRepaint = NoPaint;

  if (needsRefresh) {
    RefreshAll();
    needsRefresh = false;
  }
  // A game or the tutorial that ended this frame goes back to the menu, not to the pause.
  if (showStartMenu) return;
  if (pauseKey) PauseGame();
}

// Sleeps until the tick counter moves on: a frame that found nothing due has nothing
// to do before then, so the game need not spin a core while a pair falls.
static void SleepUntilNextTick(unsigned int tick) {
  Uint32 now = SDLU_GetTicks();
  Uint32 next = now;
  while (MillisecondsToTicks(next) <= tick && next - now < 100) next++;
  if (next > now) SDLU_Delay(next - now);
}

void RunMainLoop() {
  while (!finished) {
    const unsigned int tick = MTickCount();
    RunOneFrame();
    if (MTickCount() == tick) SleepUntilNextTick(tick);
  }
}

int QuarvelMain(int argc, char* argv[]) {
  (void)argc;
  (void)argv;
  char folder[kPathBufferSize];
  FindExecutableFolder(folder, sizeof folder);

  {
    // The splash shows before anything else, painted once, for its fixed time.
    char splashPath[kPathBufferSize + 32];
    std::snprintf(splashPath, sizeof splashPath, "%sQuarvel-Data/Splash.bmp", folder);
    CSplash splash(splashPath, 0x808080);
    splash.ShowSplash();
    usleep(kSplashMilliseconds * 1000);
    splash.CloseSplash();
  }

  Initialize();
  LoadPrefs();
  ReserveMonitor();
  ShowTitle();
  ShowStory();
  ShowVossbergsCredits();
  ChooseMusic(kMenuMusic);

  RunMainLoop();

  SavePrefs();
  ReleaseMonitor();
  return 0;
}

// ---- Screen refresh ----------------------------------------------------------------

void RefreshAll() {
  DrawBackdrop();
  ShowGrayMonitor(0);
  ShowGrayMonitor(1);
  RefreshNext(0);
  RefreshNext(1);
  RefreshPlayerWindow(0);
  RefreshPlayerWindow(1);
  DrawFrozenOpponent();
  DrawStage();
  ShowScore(0);
  ShowScore(1);
}

void RefreshPlayerWindow(short p) {
  if (control[p] == kNobodyControl) {
    MaskRect(&playerWindowRect[p]);
    return;
  }
  const MRect whole = {0, 0, 312, 144};
  SetUpdateRect(p, &whole);
  UpdatePlayerWindow(p);
}

void MaskRect(MRect* r) {
  SDL_Rect area;
  SDLU_MRectToSDLRect(r, &area);
  SDL_Rect from = area;
  SDLU_BlitFrontSurface(backdropSurface, &from, &area);
}
