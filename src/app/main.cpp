// Start-up, the frame loop with its pause path, and the whole program.
#include "app/main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/online.h"
#include "app/onlinemenu.h"
#include "app/rollback.h"
#include "net/transport.h"
#include "app/watch.h"
#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "board/tweak.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "control/control.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/menu.h"
#include "flow/pause.h"
#include "flow/pictures.h"
#include "flow/players.h"
#include "flow/prefs.h"
#include "flow/recorder.h"
#include "flow/refresh.h"
#include "flow/savenotice.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/desktop.h"
#include "foundation/ending.h"
#include "foundation/error.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/replaycompare.h"
#include "foundation/replayfile.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"
#include "platform/DisplayWatch.h"
#include "platform/Splash.h"
#include "show/nextwindow.h"
#include "show/opponent.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/gworld.h"
#include "video/keys.h"
#include "video/playerkeys.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

constexpr Uint32 kSplashMilliseconds = 6133;

// The folder that holds the executable, with a trailing '/', or "" when unknown.
std::string FindExecutableFolder() {
#ifdef __EMSCRIPTEN__
  // In the browser the page's file system holds the data and the configuration at its root.
  return "/";
#endif
  std::vector<char> path(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return "";
    if ((size_t)length < path.size()) {
      const std::string exe(path.data(), (size_t)length);
      const size_t slash = exe.rfind('/');
      return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
    }
    path.resize(path.size() * 2);  // a path of any length
  }
}

void EndOnSignal(int signal) {
  SavePrefs();
  ShutDownSound();
  std::exit(128 + signal);
}

// The last words of a game whose display is gone.
void SaveAndGoQuiet() {
  SavePrefs();
  ShutDownSound();
}

}  // namespace

void PauseGame() {
  FreezeGameTickCount();
  PauseMusic();
  MaskRect(&playerWindowRect[0]);
  MaskRect(&playerWindowRect[1]);
  WaitForRelease();
  const size_t rounds = RecordedRounds();
  HandleDialog(kPauseDialog);
  // The game recorded ends when the pause ended it, or began another in its place.
  if (RecordedRounds() != rounds) FinishRecording(kReplayLeft, rounds);
  else if (showStartMenu) FinishRecording(kReplayEndedFromPause);
  else if (finished) FinishRecording(kReplayClosed);
  WaitForRelease();
  RefreshPlayerWindow(0);
  RefreshPlayerWindow(1);
  ResumeMusic();
  UnfreezeGameTickCount();
}

// ---- Start-up ----------------------------------------------------------------------

// Without a graphics card (no render node: virtual machines, remote and headless
// displays) OpenGL falls back to a software rasterizer whose threads spend a third of
// a core, and 80 MiB, showing our 640 x 480 picture; SDL's own software path shows it
// for a small part of that. With a card the accelerated path stays. A setting made
// in the environment always wins.
static void PreferSoftwarePresentationWithoutGPU() {
  for (int node = 128; node < 136; node++) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/dri/renderD%d", node);
    if (access(path, F_OK) == 0) return;
  }
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "false", 0);
}

// With no display to reach (DISPLAY unset, or naming a server that is not there or
// turns the game away), SDL quietly draws off screen instead, and the game would play
// on where nobody can see it. Only a driver asked for by name may be invisible, as the
// headless tests ask for SDL's dummy one.
static void RefuseAnInvisibleDisplay() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
  char driver[32];
  if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) return;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return;
  const char* display = std::getenv("DISPLAY");
  char message[200];
  std::snprintf(message, sizeof message, "No display could be reached to show the game on (DISPLAY is %.100s).",
                display != nullptr && display[0] != '\0' ? display : "not set");
  Error(message);
}

void Initialize() {
  const std::string folder = FindExecutableFolder();
  const bool installed = ChooseDataFolder(folder.c_str(), &QuarvelResources);
  ChooseConfigurationFolder(folder.c_str(), installed, &PreferenceResource);

  PreferSoftwarePresentationWithoutGPU();
  if (SDL_Init(SDL_INIT_VIDEO) < 0) Error("SDL_Init failed");
  RefuseAnInvisibleDisplay();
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
  InstallWindowIcon();
  HideSystemCursor();
  // The window, when the player chose one, is the largest multiple of the screen that
  // fits the desktop; Alt+Enter switches and the choice is kept for the next run.
  // A window the player resized opens at that size again.
  SDLU_SetWindowScale(SDLU_ChooseWindowScale());
  const bool fullScreen = LoadDisplayMode();
  int windowWidth = 0, windowHeight = 0;
  if (LoadWindowSize(&windowWidth, &windowHeight)) SDLU_SetWindowSize(windowWidth, windowHeight);
  frontSurface = SDLU_OpenScreen(fullScreen);
  if (!frontSurface) Error("The game's screen of 640 x 480 could not be opened.");
  SDLU_SetDisplayModeHook(SaveDisplayMode);
  SDLU_SetWindowSizeHook(SaveWindowSize);
  SDL_WM_SetCaption("Vossberg's Quarvel!", "Quarvel!");
}

void ReleaseMonitor() {}

bool needsRefresh = false;
void NeedRefresh() { needsRefresh = true; }

void HearStepEvents() {
  for (int i = 0; i < stepEventCount; i++) {
    const StepEvent& e = stepEvents[i];
    if (e.kind == kStepMusic) {
      ChooseMusic(e.which);
    } else if (e.kind == kStepMusicSpeed) {
      if (e.which) FastMusic();
      else SlowMusic();
    } else if (e.kind != kStepSound) {
      continue;  // shown as the frame ended
    } else if (e.player < 0) {
      PlayMono(e.which);
    } else {
      PlayStereoFrequency(e.player, e.which, e.pitch);
    }
  }
  ClearStepEvents();
  UpdateSound();
}

// The start menu when the game asked for it; false when the player quit from it.
static bool OpenTheMenuIfAsked() {
  if (showStartMenu) {
    GameStartMenu();
    showStartMenu = false;
  }
  return !finished;
}

// The full repaint a frame or a tick asked for, made once at its end.
static void ServeTheRepaint() {
  if (!needsRefresh) return;
  RefreshAll();
  needsRefresh = false;
}

// A game or the tutorial that ended just now goes back to the menu, not to the pause.
static void PauseIfAsked() {
  if (!showStartMenu && pauseKey) PauseGame();
}

// The keys held now, both boards, the portrait, the balloon and the sound, once each;
// then what the frame asked for: a full repaint, the pause.
void RunOneFrame() {
  if (finished || !OpenTheMenuIfAsked()) return;
  DoFullRepaint = NeedRefresh;
  uint8_t keys[2];
  ReadHeldKeys(keys);
  PlayWholeFrame(keys);
  HearStepEvents();
  DoFullRepaint = NoPaint;
  ServeTheRepaint();
  PauseIfAsked();
}

// A tick of local play: the keys held now, and the match played at the game clock's
// reading until nothing more is due.
static void RunOneTick() {
  if (finished || !OpenTheMenuIfAsked()) return;
  TickInput input;
  input.tick = GameTickCount();
  ReadHeldKeys(input.keys);
  PlayMatchTick(input);
  PauseIfAsked();
}

void PlayMatchTick(const TickInput& input) {
  DoFullRepaint = NeedRefresh;
  RecordTick(input);
  PlayTick(match, input);
  RecordTickPlayed();
  // A game that ended in the tick is kept as it ended.
  if (finished) FinishRecording(kReplayClosed);
  else if (showStartMenu) FinishRecording(kReplayEndedInPlay);
  HearStepEvents();
  DoFullRepaint = NoPaint;
  ServeTheRepaint();
}

// Sleeps until the tick counter moves on: a frame that found nothing due has nothing
// to do before then, so the game need not spin a core while a pair falls.
static void SleepUntilNextTick(unsigned int tick) {
  Uint32 now = SDLU_GetTicks();
  Uint32 next = now;
  while (MillisecondsToTicks(next) <= tick && next - now < 100) next++;
  if (next > now) SDLU_Delay(next - now);
}

bool sleepWhenIdle = true;
void (*mainLoopFrameHook)() = nullptr;

#ifdef __EMSCRIPTEN__
// The page lives on the browser's one thread: a loop that found work frame after frame
// hands it back at least once a screen refresh. Each frame's cost goes to the page,
// which keeps the figures of the last minute.
EM_JS(void, WaitForFrame, (), {
  Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});
EM_JS(void, NoteFrameCost, (double ms), {
  var page = Module['quarvelPage'];
  if (page) page.noteFrame(ms);
});
extern "C" double SDL_WebLastWake;  // the browser drivers' own record of sleeps
extern "C" unsigned SDL_WebSleeps;
// The page writes the configuration folder through to the browser's store.
EM_JS(void, KeepConfigurationInPage, (const char* path), {
  var page = Module['quarvelPage'];
  if (page) page.saveConfiguration();
});
// A page can be closed at any moment: the preferences are saved (when they changed)
// a few times a second, not only when the game ends.
static void SavePrefsNowAndThen() {
  static double lastSaved = 0.0;
  const double now = emscripten_get_now();
  if (now - lastSaved < 250.0) return;
  lastSaved = now;
  SavePrefs();
}
// The page calls this as it goes away.
extern "C" EMSCRIPTEN_KEEPALIVE void QuarvelSaveBeforeLeaving() { SavePrefs(); }
// An online match as the page's tests read it: 0 whether one is being played, 1 the
// last tick played, 2 the round trip to the other game in milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE double QuarvelOnlineFigure(int which) {
  if (which == 0) return onlineMatch ? 1 : 0;
  if (which == 1) return onlineMatch ? LastTickPlayed() : 0;
  return TransportRoundTrip();
}
static void HandBackToBrowserIfDue() {
  if (emscripten_get_now() - SDL_WebLastWake < 12.0) return;
  WaitForFrame();
  SDL_WebSleeps++;
  SDL_WebLastWake = emscripten_get_now();
}
#endif

void RunMainLoop() {
  // Each tick is played once; until the tick counter moves on there is nothing to do.
  unsigned int lastTick = MTickCount() - 1;
  while (!finished) {
    if (onlineMatch) {
      RunOnlineTurn();
      continue;
    }
    const unsigned int tick = MTickCount();
    if (sleepWhenIdle && tick == lastTick) {
      SleepUntilNextTick(tick);
      continue;
    }
    lastTick = tick;
#ifdef __EMSCRIPTEN__
    // Only a tick that ran through without waiting (no menu, dialog or fade) counts.
    const double frameStart = emscripten_get_now();
    const unsigned sleepsBefore = SDL_WebSleeps;
    RunOneTick();
    if (SDL_WebSleeps == sleepsBefore) NoteFrameCost(emscripten_get_now() - frameStart);
    SavePrefsNowAndThen();
    HandBackToBrowserIfDue();
#else
    RunOneTick();
#endif
    UpdateSaveNotice();
    if (mainLoopFrameHook) mainLoopFrameHook();
    // A game that went back to the menu opens it at once, within the same tick.
    if (showStartMenu) lastTick = tick - 1;
  }
  LeaveOnlineGame();
  FinishRecording(kReplayClosed);
}

// --compare-replays A B: one sentence on where the two part; 0 when they agree, 1 when
// they differ, 2 when one cannot be read.
static int CompareReplayFiles(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "quarvel: --compare-replays needs two files, A and B\n");
    return 2;
  }
  Replay replays[2];
  for (int i = 0; i < 2; i++) {
    std::string why;
    const ReplayReading reading = LoadReplay(argv[2 + i], &replays[i], &why);
    if (reading != kReplayPlayable && reading != kReplayOtherVersion) {
      std::fprintf(stderr, "quarvel: %.200s: %s\n", argv[2 + i], why.c_str());
      return 2;
    }
  }
  std::string sentence;
  const bool same = CompareReplays(replays[0], replays[1], &sentence);
  std::printf("%s\n", sentence.c_str());
  return same ? 0 : 1;
}

int QuarvelMain(int argc, char* argv[]) {
  InstallHooks();
  // --host and --join start an online match, --server names the match server; every
  // other option is answered here.
  uint16_t port = 0;
  char address[256];
  int online = 0;
  // --replay FILE, or a replay file alone (as the desktop opens one), is watched first.
  const char* replayFile = nullptr;
  const size_t extension = std::strlen(kReplayExtension);
  if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) {
    replayFile = argv[2];
  } else if (argc == 2 && argv[1][0] != '-' && std::strlen(argv[1]) > extension &&
             std::strcmp(argv[1] + std::strlen(argv[1]) - extension, kReplayExtension) == 0) {
    replayFile = argv[1];
  } else if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0) {
    std::fprintf(stderr, "quarvel: --replay needs one FILE\n");
    return 2;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--compare-replays") == 0) return CompareReplayFiles(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--check-replay") == 0) return CheckReplayFiles(argc - 2, argv + 2);
  if (replayFile) {
    // Nothing to answer here.
  } else if (argc >= 2 && (std::strcmp(argv[1], "--host") == 0 || std::strcmp(argv[1], "--join") == 0 ||
                                std::strcmp(argv[1], "--server") == 0 || std::strcmp(argv[1], "--room") == 0)) {
    online = ReadOnlineCommandLine(argc, argv, &port, address, sizeof address);
    if (online < 0) return 2;
  } else {
    const int answered = AnswerCommandLine(argc, argv, stdout, stderr);
    if (answered >= 0) return answered;
  }
  ChooseDataFolder(FindExecutableFolder().c_str(), &QuarvelResources);

  {
    // The splash shows before anything else, painted once, for its fixed time.
    CSplash splash(QuickResourceName("Splash", 0, ".bmp"), 0x808080);
    splash.ShowSplash();
#ifndef __EMSCRIPTEN__
    // In the browser the page showed the splash while the data loaded.
    usleep(kSplashMilliseconds * 1000);
#endif
    // The splash lets go of the display only once the game holds its own: an X
    // server whose last client leaves starts afresh and turns the next one away
    // for a moment, and SDL would then go on without any window.
    Initialize();
    splash.CloseSplash();
    splash.FreeResources();
  }
#ifdef __EMSCRIPTEN__
  fileReplacedHook = KeepConfigurationInPage;
  onlineRoomsAlone = true;  // the page has no UDP: its matches go through its server's rooms
#endif
  LoadPrefs();
  // What the player earns or sets is saved as soon as it changes, from every screen.
  SetRecordKeeper(KeepPrefsSaved);
#ifdef __EMSCRIPTEN__
  // The start menu, its Controls page and the dialogs keep the main loop waiting
  // while they are up: their changes are saved as they yield too.
  SDLU_SetYieldHook(SavePrefsNowAndThen);
#endif
  // A game whose display is gone ends at once, its preferences saved; so does one
  // told to end by a signal, and a fatal error saves them before its box shows.
  WatchForLostDisplay(SaveAndGoQuiet);
  CatchEndSignals(EndOnSignal);
  SetFatalErrorHook(SavePrefs);
  ReserveMonitor();
  // A replay opened from the desktop shows at once; the opening pictures come another time.
  if (replayFile) {
    RetrieveResources();
  } else {
    ShowTitle();
    ShowStory();
    ShowVossbergsCredits();
  }
  ChooseMusic(kMenuMusic);
  // --host and --join go straight to the match; the start menu follows it.
  if (online == 1) showStartMenu = !HostOnlineGame(port);
  if (online == 2) showStartMenu = !JoinOnlineGame(address);
  if (online == 3) showStartMenu = !JoinOnlineRoom(address);
  if (replayFile) {
    WatchReplay(replayFile);
    showStartMenu = true;
  }

  RunMainLoop();

  SavePrefs();
  SayUnsavedRecords();  // before the window closes
  ReleaseMonitor();
  ShutDownSound();
  return 0;
}
