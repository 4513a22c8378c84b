#include "app/online.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main.h"
#include "app/onlinemenu.h"
#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/next.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/bonus.h"
#include "chains/graymonitor.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "control/opponent.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/pages.h"
#include "flow/pause.h"
#include "flow/refresh.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "foundation/version.h"
#include "net/lockstep.h"
#include "net/session.h"
#include "net/transport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/keys.h"

static_assert(sizeof kQuarvelVersion <= kNetVersionSize + 1, "the version travels in a fixed field");

bool onlineMatch = false;
bool onlineRealTime = true;
bool onlineQuickEnd = false;
uint64_t onlineFramesPlayed = 0;
uint8_t (*onlineInputHook)(uint32_t tick) = nullptr;
void (*onlineTickHook)(uint32_t tick, uint64_t digest) = nullptr;

static constexpr uint32_t kWaitingNoticeMs = 500;
static constexpr int kFramesPerTickLimit = 64;
static constexpr int kTicksPerTurnLimit = 30;  // catching up, a turn plays at most this many

static uint32_t onlineTick = 0;       // the game clock during a match
static unsigned int startTick = 0;    // MTickCount() when the match began
static uint32_t roundsBegun = 0;
static uint32_t stalledSince = 0;     // ms when the next tick began to wait, 0 when not waiting
static const char* noticeShown = nullptr;
static char delayNotice[96];       // the round trip and the input delay, shown as the match begins
static uint32_t delayNoticeUntil = 0;

static uint32_t NetNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int LocalBoard() { return netIsHost ? 0 : 1; }

static int OnlineClock() { return static_cast<int>(onlineTick); }

// Both games start each round's piece streams from the match's seed.
static int32_t OnlinePieceSeed() { return static_cast<int32_t>(netSeed ^ (++roundsBegun * 2654435761u)); }

// Modal screens (the pause dialog) keep the connection alive.
static void ServiceWhileModal() { ServiceNetGame(NetNow()); }

// What both games of a match hold alike: the boards and each board's state machine
// and timers, the scores and the grays. Only this, and nothing a game keeps for
// itself (its own clock, screens of local games played before), so that the two
// digests can be compared; and a frame that leaves it unchanged found nothing due.
static uint64_t BoardStateDigest() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(grid, sizeof grid);
  mix(suction, sizeof suction);
  mix(charred, sizeof charred);
  mix(glow, sizeof glow);
  mix(death, sizeof death);
  const signed char* perPlayer[] = {colorA, colorB, blobX, blobY, blobR, halfway, blobSpin, speed, dropping,
                                    magic, grenade, anim, role, control, nextA, nextB, nextM, nextG};
  for (const signed char* a : perPlayer) mix(a, 2);
  mix(blobTime, sizeof blobTime);
  mix(animTime, sizeof animTime);
  mix(chain, sizeof chain);
  mix(score, sizeof score);
  mix(displayedScore, sizeof displayedScore);
  mix(zapIteration, sizeof zapIteration);
  mix(zapScoreFrame, sizeof zapScoreFrame);
  mix(grenadeFrame, sizeof grenadeFrame);
  mix(emotions, sizeof emotions);
  mix(unallocatedGrays, sizeof unallocatedGrays);
  mix(lockGrays, sizeof lockGrays);
  mix(grays, sizeof grays);
  mix(grayAir, sizeof grayAir);
  mix(rowBounce, sizeof rowBounce);
  mix(&finished, sizeof finished);
  mix(&showStartMenu, sizeof showStartMenu);
  return h;
}

uint64_t MatchDigest() {
  uint64_t h = BoardStateDigest();
  auto mix = [&h](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(&internalRandomSeed, sizeof internalRandomSeed);
  mix(randomSeed, sizeof randomSeed);
  mix(pieceCount, sizeof pieceCount);
  mix(grenadeTimer, sizeof grenadeTimer);
  mix(pieceMap, sizeof pieceMap);
  mix(&numPieces, sizeof numPieces);
  mix(difficulty, sizeof difficulty);
  mix(&level, sizeof level);
  return h;
}

// ---- Notices -----------------------------------------------------------------------

static const MRect kNoticeRect = {452, 120, 476, 520};

static void ShowNotice(const char* text) {
  if (noticeShown == text) return;
  noticeShown = text;
  SDL_Rect area;
  SDLU_MRectToSDLRect(&kNoticeRect, &area);
  SDL_Rect whole = {0, 0, area.w, area.h};
  SDL_Surface* box = SDLU_InitSurface(&whole, 16);
  if (!box) return;
  SDL_FillRect(box, nullptr, SDL_MapRGB(box->format, 24, 16, 48));
  VuzodovuRove* font = GetFont(picTinyFont);
  if (font) {
    SDLU_AcquireSurface(box);
    MPoint at = {6, static_cast<short>((area.w - GetTextWidth(font, text)) / 2)};
    for (const char* c = text; *c; c++) SurfaceBlitCharacter(font, static_cast<unsigned char>(*c), &at, 31, 31, 31, 0);
    SDLU_ReleaseSurface(box);
  }
  SDLU_BlitFrontSurface(box, &whole, &area);
  SDL_FreeSurface(box);
}

static void HideNotice() {
  if (!noticeShown) return;
  noticeShown = nullptr;
  MRect r = kNoticeRect;
  MaskRect(&r);
}

// A message for the player, shown until a key or a click or a few seconds pass.
static void ShowOnlineMessage(const char* text) {
  ShowNotice(text);
  if (onlineQuickEnd) return;
  const unsigned int deadline = MTickCount() + 300;
  WaitForRelease();
  while (MTickCount() < deadline && !AnyKeyIsPressed() && !SDLU_Button() && !finished) SDLU_Yield();
  WaitForRelease();
}

// ---- The match ---------------------------------------------------------------------

// The joiner sees its own board, board 1, on the left.
static void SwapBoardPlaces() {
  MRect* pairs[] = {playerWindowRect, scoreWindowRect, grayMonitorRect, nextWindowRect};
  for (MRect* r : pairs) {
    const MRect t = r[0];
    r[0] = r[1];
    r[1] = t;
  }
}

static void BeginOnlineMatch() {
  onlineMatch = true;
  onlineTick = 0;
  roundsBegun = 0;
  stalledSince = 0;
  noticeShown = nullptr;
  internalRandomSeed = netSeed ? netSeed : 1;
  gameClockHook = OnlineClock;
  pieceSeedHook = OnlinePieceSeed;
  SDLU_SetYieldHook(ServiceWhileModal);
  pauseOffersOnlyResumeAndEnd = true;
  recordsKept = false;  // and no name entry stops the match on one side
  endGameHook = EndNetGame;  // the other player hears of it at once, not after the closing pages
  stereoSidesSwapped = LocalBoard() == 1;
  std::memset(hitKey, 0, sizeof hitKey);
  timeMove[0] = timeMove[1] = 0;
  InitGame(kPlayerControl, kPlayerControl);
  if (LocalBoard() == 1) SwapBoardPlaces();
  // The round's start paints the whole screen, before the difficulty choice puts its
  // picker on the boards: painting it again now would draw the windows above and
  // below each board from the picker.
  BeginRound(true);
  showStartMenu = false;
  startTick = MTickCount();
  std::snprintf(delayNotice, sizeof delayNotice, "Input delay %d ticks for a round trip of %u ms", lockstepDelay,
                netRoundTrip);
  ShowNotice(delayNotice);
  delayNoticeUntil = NetNow() + 4000;
}

// Back to the local game's ways, the connection closed; the start menu comes next.
static void FinishOnlineMatch() {
  EndNetGame();
  onlineMatch = false;
  gameClockHook = nullptr;
  pieceSeedHook = nullptr;
  SDLU_SetYieldHook(nullptr);
  pauseOffersOnlyResumeAndEnd = false;
  recordsKept = true;
  endGameHook = nullptr;
  stereoSidesSwapped = false;
  noticeShown = nullptr;
  ChooseMusic(kNoMusic);
  showStartMenu = true;
}

// The last ticks' inputs of both players, so that the match can be replayed.
static void WriteOutOfStepReport() {
  const char* path = PreferenceData("Out of step", 0, ".txt");
  std::string report;
  char line[200];
  std::snprintf(line, sizeof line, "Quarvel %s, protocol %d, %s, seed %u, input delay %d\n", kQuarvelVersion,
                netProtocol, netIsHost ? "host (left board)" : "joiner (right board)", netSeed, lockstepDelay);
  report += line;
  std::snprintf(line, sizeof line, "digests differed at tick %u; last tick played %u\n", netOutOfStepTick,
                lockstepPlayed);
  report += line;
  report += "tick left right (keys: 1 left, 2 right, 4 drop, 8 rotate)\n";
  const uint32_t first = lockstepPlayed > kLockstepWindow - 1 ? lockstepPlayed - (kLockstepWindow - 1) : 1;
  for (uint32_t t = first; t <= lockstepPlayed; t++) {
    const unsigned local = LocalInputOf(t), remote = RemoteInputOf(t);
    std::snprintf(line, sizeof line, "%u %u %u\n", t, netIsHost ? local : remote, netIsHost ? remote : local);
    report += line;
  }
  // Through the game's one safe writer: never through a link planted there.
  std::string why;
  if (!ReplaceFile(path, report, &why)) std::fprintf(stderr, "Quarvel: cannot write %s: %s\n", path, why.c_str());
}

static void EndOnlineMatchWithMessage() {
  char message[sizeof netMessage + 64];
  std::snprintf(message, sizeof message, "%s", netMessage[0] ? netMessage : "The match has ended.");
  if (netOutcome == kNetOutOfStep) WriteOutOfStepReport();
  HideNotice();
  ShowOnlineMessage(message);
  FinishOnlineMatch();
}

void LeaveOnlineGame() {
  if (!onlineMatch) return;
  FinishOnlineMatch();
}

static uint8_t ReadLocalKeys() {
  SDLU_PumpEvents();
  int count = 0;
  const Uint8* state = SDLU_GetKeyState(&count);
  static const Uint32 kPadActionOfSlot[kKeySlots] = {kPadLeft, kPadRight, kPadDrop, kPadRotate};
  uint8_t bits = 0;
  // Either key set and either pad steers the local board.
  for (int set = 0; set < 2; set++) {
    const Uint32 pad = SDLU_GetPadButtons(set);
    for (int slot = 0; slot < kKeySlots; slot++) {
      const MKey key = playerKeys[set][slot];
      const bool down = (key >= 0 && static_cast<int>(key) < count && state[key]) || (pad & kPadActionOfSlot[slot]);
      if (down) bits = static_cast<uint8_t>(bits | (1 << slot));
    }
  }
  return bits;
}

static bool EscapeIsHeld() {
  SDLU_PumpEvents();
  int count = 0;
  const Uint8* state = SDLU_GetKeyState(&count);
  return SDLK_ESCAPE < count && state[SDLK_ESCAPE];
}

// One tick of the game, both boards, with both players' keys of that tick: the
// frames of the tick run until nothing changes, as the local loop runs them.
static void PlayOnlineTick(uint32_t tick) {
  onlineTick = tick;
  static Uint8 keys[SDLK_LAST];
  std::memset(keys, 0, sizeof keys);
  const uint8_t local = LocalInputOf(tick), remote = RemoteInputOf(tick);
  const uint8_t bits[2] = {LocalBoard() == 0 ? local : remote, LocalBoard() == 0 ? remote : local};
  for (int p = 0; p < 2; p++)
    for (int slot = 0; slot < kKeySlots; slot++)
      if (bits[p] & (1 << slot)) keys[defaultPlayerKeys[p][slot]] = 1;

  // Both games read the same bindings, whatever each player chose for local play.
  MKey bindings[2][kKeySlots];
  std::memcpy(bindings, playerKeys, sizeof bindings);
  std::memcpy(playerKeys, defaultPlayerKeys, sizeof playerKeys);
  SDLU_SetInputOverride(keys);
  for (int frame = 0; frame < kFramesPerTickLimit && !finished; frame++) {
    const uint64_t before = BoardStateDigest();
    RunOneFrame();
    onlineFramesPlayed++;
    if (BoardStateDigest() == before) break;
  }
  SDLU_SetInputOverride(nullptr);
  std::memcpy(playerKeys, bindings, sizeof playerKeys);

  const uint64_t digest = MatchDigest();
  if (tick % 60 == 0) SendLocalDigest(tick, digest);
  if (onlineTickHook) onlineTickHook(tick, digest);
}

// Escape here: the pause dialog opens on this side, the other shows a notice and
// both clocks stand still. The dialog draws from the random source for its looks,
// which must not reach the match.
static void PauseOnlineMatch() {
  SendPauseState(true);
  const uint32_t seed = internalRandomSeed;
  HideNotice();
  PauseGame();
  internalRandomSeed = seed;
  SendPauseState(false);
}

void RunOnlineTurn() {
  ServiceNetGame(NetNow());
  if (netStage != kNetPlaying) {
    EndOnlineMatchWithMessage();
    return;
  }
  if (finished) {
    FinishOnlineMatch();
    return;
  }
  if (!onlineInputHook && EscapeIsHeld()) {
    PauseOnlineMatch();
    if (showStartMenu || finished) {
      // "End Game" in the dialog ends the match for both.
      FinishOnlineMatch();
      return;
    }
    if (netStage != kNetPlaying) {
      EndOnlineMatchWithMessage();
      return;
    }
  }

  const uint32_t due = onlineRealTime ? MTickCount() - startTick : UINT32_MAX;
  int played = 0;
  while (lockstepPlayed < due && played < kTicksPerTurnLimit && onlineMatch) {
    // The local input goes out `delay` ticks ahead of the tick it is for.
    while (lockstepLocalNext <= lockstepPlayed + 1 + static_cast<uint32_t>(lockstepDelay)) {
      const uint8_t bits = onlineInputHook ? onlineInputHook(lockstepLocalNext) : ReadLocalKeys();
      if (!SendLocalInput(bits)) break;
    }
    ServiceNetGame(NetNow());
    if (netStage != kNetPlaying || !NextTickIsReady()) break;
    PlayOnlineTick(PlayNextTick());
    played++;
    if (netStage != kNetPlaying) break;
  }
  if (netStage != kNetPlaying) {
    EndOnlineMatchWithMessage();
    return;
  }

  const uint32_t now = NetNow();
  const bool stalled = lockstepPlayed < due && !NextTickIsReady();
  if (!stalled) {
    stalledSince = 0;
    if (noticeShown != delayNotice || static_cast<int32_t>(now - delayNoticeUntil) >= 0) HideNotice();
  } else {
    if (stalledSince == 0) stalledSince = now ? now : 1;
    if (netPeerPaused) ShowNotice("The other player paused the game");
    else if (now - stalledSince >= kWaitingNoticeMs) ShowNotice("Waiting for the other player...");
  }
  SDLU_PumpEvents();
  // Nothing due: the network is looked at again a millisecond later.
  if (played == 0) usleep(1000);
}

// ---- Hosting and joining -----------------------------------------------------------

// Waits, the panel on screen, until the match begins, the session ends or the
// player gives up with Escape.
static bool WaitForMatch(const char* title, const char* const* lines, int count) {
  ShowOnlinePanel(title, lines, count, 1, false, nullptr);
  if (!onlineQuickEnd) QuickFadeIn(nullptr);
  while (!finished) {
    ServiceNetGame(NetNow());
    if (netStage == kNetPlaying) {
      noticeShown = nullptr;
      BeginOnlineMatch();
      return true;
    }
    if (netStage == kNetOver) {
      noticeShown = nullptr;
      ShowOnlineMessage(netMessage);
      EndNetGame();
      return false;
    }
    if (!onlineQuickEnd && EscapeIsHeld()) break;
    SDLU_Yield();
    usleep(1000);
  }
  EndNetGame();
  WaitForRelease();
  return false;
}

static uint32_t MatchSeed() {
  uint32_t seed = 0;
  FILE* f = std::fopen("/dev/urandom", "rb");
  if (f) {
    if (std::fread(&seed, sizeof seed, 1, f) != 1) seed = 0;
    std::fclose(f);
  }
  if (seed == 0) seed = NetNow() * 2654435761u + static_cast<uint32_t>(getpid());
  return seed ? seed : 1;
}

bool HostOnlineGame(uint16_t port) {
  if (!HostNetGame(port, MatchSeed(), kQuarvelVersion, NetNow())) {
    ShowOnlineMessage(netMessage);
    EndNetGame();
    return false;
  }
  char address[64];
  FindLocalAddress(address, sizeof address);
  char where[96];
  std::snprintf(where, sizeof where, "%s:%u", address, port);
  const char* lines[] = {"Give the other player this address:", where, "Waiting for the other player...",
                         "Escape gives up."};
  return WaitForMatch("Host a game", lines, 4);
}

bool JoinOnlineGame(const char* text) {
  char host[128];
  uint16_t port = kNetDefaultPort;
  if (!ParsePeerAddress(text, host, sizeof host, &port)) {
    ShowOnlineMessage("That address cannot be read: type it as host or host:port.");
    return false;
  }
  if (!JoinNetGame(host, port, kQuarvelVersion, NetNow())) {
    ShowOnlineMessage(netMessage);
    EndNetGame();
    return false;
  }
  char where[160];
  std::snprintf(where, sizeof where, "%s:%u", host, port);
  const char* lines[] = {"Joining the game at", where, "Escape gives up."};
  return WaitForMatch("Join a game", lines, 3);
}

// ---- Command line ------------------------------------------------------------------

int ReadOnlineCommandLine(int argc, char* argv[], uint16_t* port, char* address, int addressSize) {
  *port = kNetDefaultPort;
  address[0] = '\0';
  int mode = 0;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--host") == 0 && mode == 0) {
      mode = 1;
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        if (!end || *end != '\0' || value < 1 || value > 65535) {
          std::fprintf(stderr, "quarvel: --host takes a port from 1 to 65535, not \"%s\"\n", argv[i + 1]);
          return -1;
        }
        *port = static_cast<uint16_t>(value);
        i++;
      }
    } else if (std::strcmp(arg, "--join") == 0 && mode == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quarvel: --join needs HOST or HOST:PORT\n");
        return -1;
      }
      char host[128];
      uint16_t p = 0;
      if (!ParsePeerAddress(argv[i + 1], host, sizeof host, &p) ||
          static_cast<int>(std::strlen(argv[i + 1])) >= addressSize) {
        std::fprintf(stderr, "quarvel: --join takes HOST or HOST:PORT, not \"%s\"\n", argv[i + 1]);
        return -1;
      }
      std::snprintf(address, addressSize, "%s", argv[i + 1]);
      *port = p;
      mode = 2;
      i++;
    } else {
      std::fprintf(stderr, "quarvel: unknown argument \"%.200s\"\nUsage: quarvel [--version | --help | --host [PORT] | --join HOST[:PORT]]\n", arg);
      return -1;
    }
  }
  return mode;
}
