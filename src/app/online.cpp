#include "app/online.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main.h"
#include "app/onlinemenu.h"
#include "app/rollback.h"
#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/pages.h"
#include "flow/pause.h"
#include "flow/recorder.h"
#include "flow/refresh.h"
#include "flow/step.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "foundation/version.h"
#include "net/lockstep.h"
#include "net/room.h"
#include "net/session.h"
#include "net/transport.h"
#include "show/graymonitor.h"
#include "show/nextwindow.h"
#include "show/opponent.h"
#include "show/scorewindow.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/keys.h"
#include "video/playerkeys.h"

static_assert(sizeof kQuarvelVersion <= kNetVersionSize + 1, "the version travels in a fixed field");

bool onlineMatch = false;
bool onlineRealTime = true;
bool onlineQuickEnd = false;
uint64_t onlineFramesPlayed = 0;
uint8_t (*onlineInputHook)(uint32_t tick) = nullptr;
void (*onlineTickHook)(uint32_t tick, uint64_t digest) = nullptr;
void (*onlineListeningHook)(uint16_t port) = nullptr;
void (*onlineRoomHook)(const char* code) = nullptr;
char onlineServer[256] = "localhost:47624";  // where ./play --server runs one
bool onlineRoomsAlone = false;
void (*onlineShownHook)(uint32_t tick) = nullptr;
bool (*onlineAgainHook)() = nullptr;
uint64_t onlineTicksWaited = 0;

static constexpr uint32_t kWaitingNoticeMs = 500;
// A slow turn may play a few ticks; time the game could not play is not made up later.
static constexpr int kTicksPerTurnLimit = 3;
// The side that runs ahead of the other by this many ticks or more waits a tick now and
// then, one in every kLeadWaitEvery it plays, until it runs level again.
static constexpr int kLeadTolerance = 2;
static constexpr int kLeadWaitEvery = 8;
static constexpr int kLeadSamples = 32;  // the lead is the least of the last this many

static int64_t playTimeUs = 0;        // the match's own clock, in microseconds: it runs while the game can play
static uint32_t lastTurnMs = 0;       // NetNow() when the clock was last moved on
static uint32_t digestedTick = 0;     // the last confirmed tick whose digest was taken
static uint32_t remoteLookedAt = 0;   // lockstepRemoteNext when the guesses were last looked at
static int leadSamples[kLeadSamples];
static int leadSampleCount = 0;
static uint32_t ticksSinceWait = 0;
static int32_t (*localPieceSeedHook)() = nullptr;  // the piece seeds of local games, put back after a match
static uint32_t stalledSince = 0;     // ms when the next tick began to wait, 0 when not waiting
static const char* noticeShown = nullptr;
static char delayNotice[96];       // the round trip and the input delay, shown as the match begins
static uint32_t delayNoticeUntil = 0;
static const char kWaitingNotice[] = "Waiting for the other player. Escape leaves the match.";
static const char kPeerPausedNotice[] = "The other player paused the game. Escape leaves the match.";
static const char kRejoiningNotice[] = "Trying to reach the other player again. Escape leaves the match.";

static uint32_t NetNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int LocalBoard() { return netIsHost ? 0 : 1; }

// The game clock during a match: the tick being played, or the last one played.
static int OnlineClock() { return static_cast<int>(TickInPlay()); }

// Both games start each round's piece streams from the match's seed and the rules'
// random source, which the match holds: a round begun again, when ticks are played
// again, gets the same pieces.
static int32_t OnlinePieceSeed() {
  return static_cast<int32_t>(netSeed ^ (internalRandomSeed * 2654435761u) ^ static_cast<uint32_t>(GameTickCount()));
}

// Modal screens (the pause dialog) keep the connection alive.
static void ServiceWhileModal() { ServiceNetGame(NetNow()); }

// What both games of a match hold alike: the match, and whether the game ended or
// went back to the menu. Nothing a game keeps for itself (its own clock, what it
// shows), so that the two digests can be compared.
uint64_t MatchDigest() {
  uint64_t h = DigestMatch(match);
  const bool flags[] = {finished, showStartMenu};
  for (bool flag : flags) h = (h ^ static_cast<unsigned char>(flag)) * 1099511628211ull;
  return h;
}

// ---- Notices -----------------------------------------------------------------------

// A notice stands at the foot of the screen between the boards, as wide as this and
// as tall as its lines need, each line broken between words.
static const MRect kNoticeArea = {452, 120, 476, 520};
static constexpr int kNoticeLineHeight = 15, kNoticeMargin = 6;
static MRect noticeRect = kNoticeArea;  // where the notice on screen stands

static void HideNotice() {
  if (!noticeShown) return;
  noticeShown = nullptr;
  MRect r = noticeRect;
  MaskRect(&r);
}

static int CharacterWidth(VuzodovuRove* font, unsigned char c) { return font->width[c]; }

int NoticeLineWidth() { return kNoticeArea.right - kNoticeArea.left - 2 * kNoticeMargin; }

// Between words where it can, inside a word too long for a line of its own.
static int BreakIntoLines(VuzodovuRove* font, const char* text, int width, char lines[][kNoticeLineLength]) {
  int count = 0;
  const char* c = text;
  while (*c && count < kNoticeLines) {
    while (*c == ' ') c++;
    if (!*c) break;
    int used = 0, length = 0, lastBreak = -1;
    while (c[length] && length < kNoticeLineLength - 1) {
      const int w = CharacterWidth(font, static_cast<unsigned char>(c[length]));
      if (used + w > width && length > 0) break;
      if (c[length] == ' ') lastBreak = length;
      used += w;
      length++;
    }
    int take = length;
    if (c[length] && c[length] != ' ' && lastBreak > 0) take = lastBreak;
    std::memcpy(lines[count], c, static_cast<size_t>(take));
    lines[count][take] = '\0';
    c += take;
    while (take > 0 && lines[count][take - 1] == ' ') lines[count][--take] = '\0';
    count++;
  }
  return count;
}

int BreakNoticeIntoLines(const char* text, char lines[][kNoticeLineLength]) {
  VuzodovuRove* font = GetFont(picTinyFont);
  return font ? BreakIntoLines(font, text, NoticeLineWidth(), lines) : 0;
}

static void ShowNotice(const char* text) {
  if (noticeShown == text) return;
  VuzodovuRove* font = GetFont(picTinyFont);
  static char lines[kNoticeLines][kNoticeLineLength];
  const int count = BreakNoticeIntoLines(text, lines);
  const int height = count > 1 ? count * kNoticeLineHeight + 9 : kNoticeArea.bottom - kNoticeArea.top;
  // What the notice before covered is put back first.
  HideNotice();
  noticeShown = text;
  noticeRect = kNoticeArea;
  noticeRect.top = static_cast<short>(kNoticeArea.bottom - height);
  SDL_Rect area;
  SDLU_MRectToSDLRect(&noticeRect, &area);
  SDL_Rect whole = {0, 0, area.w, area.h};
  SDL_Surface* box = SDLU_InitSurface(&whole, 16);
  if (!box) return;
  SDL_FillRect(box, nullptr, SDL_MapRGB(box->format, 24, 16, 48));
  if (font) {
    SDLU_AcquireSurface(box);
    for (int i = 0; i < count; i++) {
      MPoint at = {static_cast<short>(kNoticeMargin + i * kNoticeLineHeight),
                   static_cast<short>((area.w - GetTextWidth(font, lines[i])) / 2)};
      for (const char* c = lines[i]; *c; c++) SurfaceBlitCharacter(font, static_cast<unsigned char>(*c), &at, 31, 31, 31, 0);
    }
    SDLU_ReleaseSurface(box);
  }
  SDLU_BlitFrontSurface(box, &whole, &area);
  SDL_FreeSurface(box);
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

static void OnlineKeysOf(uint32_t tick, uint8_t keys[2], bool* guessed);

static void BeginOnlineMatch() {
  onlineMatch = true;
  playTimeUs = 0;
  digestedTick = 0;
  leadSampleCount = 0;
  ticksSinceWait = 0;
  stalledSince = 0;
  noticeShown = nullptr;
  // Both games begin from the same match, whatever either played before.
  match = Match{};
  internalRandomSeed = netSeed ? netSeed : 1;
  StartRollback();  // the clock at tick 0 for the round's start
  gameClockHook = OnlineClock;
  localPieceSeedHook = pieceSeedHook;
  pieceSeedHook = OnlinePieceSeed;
  SDLU_SetYieldHook(ServiceWhileModal);
  pauseOffersOnlyResumeAndEnd = true;
  recordsKept = false;  // and no name entry stops the match on one side
  endGameHook = EndNetMatch;  // the other player hears of it at once, not after the closing pages
  stereoSidesSwapped = LocalBoard() == 1;
  std::memset(hitKey, 0, sizeof hitKey);
  InitGame(kPlayerControl, kPlayerControl);
  BeginRecording(kReplayOnline);
  if (LocalBoard() == 1) SwapBoardPlaces();
  // The round's start paints the whole screen, before the difficulty choice puts its
  // picker on the boards: painting it again now would draw the windows above and
  // below each board from the picker.
  BeginRound(true);
  showStartMenu = false;
  rollbackKeysHook = OnlineKeysOf;
  rollbackHearHook = HearStepEvents;
  StartRollback();  // the match as the round began is tick 0's
  remoteLookedAt = lockstepRemoteNext;
  lastTurnMs = NetNow();
  // The joiner begins when the host's start has come, half a round trip after the
  // host sent it: the host's clock begins that much later, so both run level.
  if (netIsHost) playTimeUs = -static_cast<int64_t>(netRoundTrip) * 500;
  // In words a player reads at a glance: how good the link is, and its round trip.
  const char* how = netRoundTrip <= 80 ? "good" : (netRoundTrip <= 160 ? "slow" : "very slow");
  std::snprintf(delayNotice, sizeof delayNotice, "The connection is %s: %u ms there and back", how, netRoundTrip);
  ShowNotice(delayNotice);
  delayNoticeUntil = NetNow() + 4000;
}

// Back to the local game's ways once a match is over.
static void PutBackLocalWays() {
  FinishRecording(kReplayLeft);
  onlineMatch = false;
  gameClockHook = nullptr;
  pieceSeedHook = localPieceSeedHook;
  SDLU_SetYieldHook(nullptr);
  pauseOffersOnlyResumeAndEnd = false;
  recordsKept = true;
  endGameHook = nullptr;
  stereoSidesSwapped = false;
  noticeShown = nullptr;
  ChooseMusic(kNoMusic);
  showStartMenu = true;
}

// Back to the local game's ways, the connection closed; the start menu comes next.
static void FinishOnlineMatch() {
  PutBackLocalWays();
  EndNetGame();
  CloseRoom();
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
  if (netOutcome == kNetOutOfStep) {
    WriteOutOfStepReport();
    // Beside the report, this side's replay of the whole match, to hold against the other's.
    FinishRecordingAlsoAs(kReplayLeft, PreferenceData("Out of step", 0, kReplayExtension));
  }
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
  // The keys as they are now, not as the last tick of the tick counter found them.
  SDL_PumpEvents();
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

// The keys of a tick: the local player's, given a tick ahead, and the other's as far
// as they came (or the last ones held on).
static void OnlineKeysOf(uint32_t tick, uint8_t keys[2], bool* guessed) {
  keys[LocalBoard()] = LocalInputOf(tick);
  keys[1 - LocalBoard()] = GuessedRemoteInputOf(tick);
  *guessed = tick >= lockstepRemoteNext;
}

// The confirmed ticks not yet told: their digests go to the other side now and then,
// and to the tests every tick.
static void TellConfirmedTicks() {
  const uint32_t confirmed = ConfirmedTick() < LastTickPlayed() ? ConfirmedTick() : LastTickPlayed();
  while (digestedTick < confirmed && netStage == kNetPlaying) {
    const uint32_t tick = ++digestedTick;
    const uint64_t digest = DigestAfterTick(tick);
    if (tick % 60 == 0) SendLocalDigest(tick, digest);
    if (onlineTickHook) onlineTickHook(tick, digest);
  }
}

// The notice on screen again, over the windows a guess taken back painted again.
static void ShowNoticeAgain() {
  const char* text = noticeShown;
  noticeShown = nullptr;
  if (text) ShowNotice(text);
}

// How far this side runs ahead of the other, in ticks, from the newest input that came:
// the other side gave it `delay` ticks ahead of the tick it was about to play, and it
// took half the round trip to come.
static void NoteLead() {
  if (lockstepRemoteNext <= static_cast<uint32_t>(lockstepDelay) + 1) return;
  const int64_t theirs = static_cast<int64_t>(lockstepRemoteNext) - 1 - lockstepDelay - 1;
  const int64_t oneWay = (static_cast<int64_t>(TransportRoundTrip()) * 60 + 1000) / 2000;
  const int64_t lead = static_cast<int64_t>(LastTickPlayed()) - theirs - oneWay;
  leadSamples[leadSampleCount++ % kLeadSamples] = static_cast<int>(lead);
}

// The other side's keys that came since the last look (whoever let them in): where
// they differ from the guess, the ticks since are played again.
static void PlayAgainWhereGuessedWrong() {
  if (lockstepRemoteNext == remoteLookedAt) return;
  const uint32_t first = remoteLookedAt;
  remoteLookedAt = lockstepRemoteNext;
  NoteLead();
  if (first > LastTickPlayed()) return;
  const uint64_t framesBefore = framesPlayed;
  if (PlayAgainWhereKeysChanged(first) > 0) ShowNoticeAgain();
  onlineFramesPlayed += framesPlayed - framesBefore;
}

int OnlineLead() {
  if (leadSampleCount == 0) return 0;
  const int n = leadSampleCount < kLeadSamples ? leadSampleCount : kLeadSamples;
  int least = leadSamples[0];
  for (int i = 1; i < n; i++) least = leadSamples[i] < least ? leadSamples[i] : least;
  return least;
}

// True when the next tick may be played now: its local keys are given, and it is not
// further ahead of the other side's keys than the ticks kept to play again.
static bool NextTickMayBePlayed() {
  const uint32_t next = LastTickPlayed() + 1;
  return next < lockstepLocalNext && next <= ConfirmedTick() + static_cast<uint32_t>(kRollbackTicks);
}

static void PlayNextOnlineTick() {
  const uint64_t framesBefore = framesPlayed;
  PlayNextTickOnKeys();
  const uint32_t tick = PlayNextTick();
  onlineFramesPlayed += framesPlayed - framesBefore;
  if (onlineShownHook) onlineShownHook(tick);
  TellConfirmedTicks();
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

using WaitProgress = bool (*)(const char** lines, int* count, const char** failure);
static bool WaitForMatch(const char* title, const char* const* given, int count, WaitProgress progress = nullptr);
static uint32_t MatchSeed();

// Between matches, on the choice of the player (or the test's): another match on the
// same connection, or back to the menu.
static bool AnotherMatchGoesOn() { return netStage == kNetBetweenMatches; }

static void OfferAnotherMatch(bool endedHere) {
  PutBackLocalWays();
  HideNotice();
  // The connection is kept alive while the player chooses.
  SDLU_SetYieldHook(ServiceWhileModal);
  bool again = false;
  if (netStage == kNetBetweenMatches) {
    if (onlineAgainHook) {
      again = onlineAgainHook();
    } else {
      const char* lines[] = {"Play again", "Back to the menu"};
      const char* note = endedHere ? "Arrows and Return choose, Escape goes back" : "The other player ended the match.";
      again = ChooseFromPanelWhile("Match over", lines, 2, note, AnotherMatchGoesOn) == 0;
    }
  }
  SDLU_SetYieldHook(nullptr);
  if (again && netStage == kNetBetweenMatches && !finished) {
    AskForAnotherMatch(MatchSeed());
    const char* lines[] = {"You chose to play again.", "Waiting for the other player...", "Escape goes back to the menu."};
    if (WaitForMatch("Play again", lines, 3)) showStartMenu = false;
    return;
  }
  if (netStage == kNetOver && !finished) ShowOnlineMessage(netMessage);
  EndNetGame();
  CloseRoom();
  showStartMenu = true;
}

void EndOnlineMatch() {
  if (!onlineMatch) return;
  EndNetMatch();
  if (netStage == kNetBetweenMatches) OfferAnotherMatch(true);
  else FinishOnlineMatch();
}

// The match goes on: being played, or standing still while its connection is made again.
static bool MatchGoesOn() { return netStage == kNetPlaying || netStage == kNetReconnecting; }

// The match stopped going on: the other player ended it (another may follow), or it is over.
static void AfterTheMatch() {
  if (netStage == kNetBetweenMatches) OfferAnotherMatch(false);
  else EndOnlineMatchWithMessage();
}

void RunOnlineTurn() {
  ServiceNetGame(NetNow());
  if (!MatchGoesOn()) {
    AfterTheMatch();
    return;
  }
  if (finished) {
    FinishOnlineMatch();
    return;
  }
  if (!onlineInputHook && EscapeIsHeld()) {
    // While the other player pauses, or the game stands waiting for its keys or its
    // connection, Escape leaves the match at once, as the notice says.
    if (noticeShown == kPeerPausedNotice || noticeShown == kWaitingNotice || noticeShown == kRejoiningNotice) {
      WaitForRelease();
      FinishOnlineMatch();
      return;
    }
    PauseOnlineMatch();
    if (finished) {
      FinishOnlineMatch();
      return;
    }
    if (showStartMenu) {
      // "End Game" in the dialog ends the match for both (it told the other side);
      // both may play another.
      if (netStage == kNetBetweenMatches) OfferAnotherMatch(true);
      else FinishOnlineMatch();
      return;
    }
    if (!MatchGoesOn()) {
      AfterTheMatch();
      return;
    }
  }

  // The match's clock runs on while the game can play, and stands still while it
  // cannot (the other side's keys too long in coming): it goes on afterwards at its own
  // pace, never catching up in a burst.
  const uint32_t now = NetNow();
  uint32_t elapsedMs = now - lastTurnMs;
  lastTurnMs = now;
  if (elapsedMs > 100) elapsedMs = 100;
  playTimeUs += static_cast<int64_t>(elapsedMs) * 1000;
  const auto due = [] {
    return onlineRealTime ? (playTimeUs < 0 ? 0u : static_cast<uint32_t>(playTimeUs * 60 / 1000000)) : UINT32_MAX;
  };
  int played = 0;
  bool blocked = false;
  const uint64_t rollbacksBefore = rollbacks;
  while (LastTickPlayed() < due() && played < kTicksPerTurnLimit && onlineMatch) {
    // The local input goes out `delay` ticks ahead of the tick it is for.
    while (lockstepLocalNext <= lockstepPlayed + 1 + static_cast<uint32_t>(lockstepDelay)) {
      const uint8_t bits = onlineInputHook ? onlineInputHook(lockstepLocalNext) : ReadLocalKeys();
      if (!SendLocalInput(bits)) break;
    }
    ServiceNetGame(NetNow());
    if (netStage != kNetPlaying) break;
    PlayAgainWhereGuessedWrong();
    TellConfirmedTicks();
    if (netStage != kNetPlaying) break;
    if (!NextTickMayBePlayed()) {
      blocked = true;
      break;
    }
    PlayNextOnlineTick();
    played++;
    // Ahead of the other side, this side lets a tick go by now and then.
    if (onlineRealTime && ++ticksSinceWait >= kLeadWaitEvery && OnlineLead() >= kLeadTolerance) {
      ticksSinceWait = 0;
      playTimeUs -= 1000000 / 60;
      onlineTicksWaited++;
    }
    if (netStage != kNetPlaying) break;
  }
  if (played == 0) {
    ServiceNetGame(NetNow());
    if (netStage == kNetPlaying) {
      PlayAgainWhereGuessedWrong();
      TellConfirmedTicks();
    }
  }
  if (!MatchGoesOn()) {
    AfterTheMatch();
    return;
  }
  // Time the game could not use is not owed: the clock stands at the next tick.
  if (onlineRealTime && LastTickPlayed() < due()) {
    playTimeUs = (static_cast<int64_t>(LastTickPlayed() + 1) * 1000000 + 59) / 60;
    if (played < kTicksPerTurnLimit) blocked = true;
  }

  const bool stalled = blocked;
  if (!stalled) {
    stalledSince = 0;
    if (noticeShown != delayNotice || static_cast<int32_t>(now - delayNoticeUntil) >= 0) HideNotice();
  } else {
    if (stalledSince == 0) stalledSince = now ? now : 1;
    // Silent as long as the host waits before it gives the connection up, both sides
    // say they are trying to reach the other.
    if (netStage == kNetReconnecting || NetSilence(NetNow()) >= kNetHostLetsLinkGoMs) ShowNotice(kRejoiningNotice);
    else if (netPeerPaused) ShowNotice(kPeerPausedNotice);
    else if (now - stalledSince >= kWaitingNoticeMs) ShowNotice(kWaitingNotice);
  }
  SDLU_PumpEvents();
  // What was played is shown now, not at the next tick of the tick counter.
  if (played > 0 || rollbacks != rollbacksBefore) SDLU_Delay(0);
  // Nothing due: the network is looked at again a millisecond later (a sleep that
  // hands the page back to the browser, whose WebSocket brings the other's keys).
  if (played == 0) SDL_Delay(1);
}

// ---- Hosting and joining -----------------------------------------------------------

// Waits, the panel on screen, until the match begins, the session ends or the
// player gives up with Escape. `progress`, the wait's own work on each pass besides
// the session's, fills the panel's lines and says whether to wait on; false ends the
// wait with `failure` shown.
static bool WaitForMatch(const char* title, const char* const* given, int count, WaitProgress progress) {
  constexpr int kMostLines = 8;
  const char* lines[kMostLines] = {};
  if (count > kMostLines) count = kMostLines;
  for (int i = 0; i < count; i++) lines[i] = given[i];
  const char* failure = nullptr;
  if (progress && !progress(lines, &count, &failure)) count = 0;
  if (count) ShowOnlinePanel(title, lines, count, 1, false, nullptr, nullptr);
  if (!onlineQuickEnd) QuickFadeIn(nullptr);
  unsigned int shownTick = MTickCount();
  while (!finished && !failure) {
    ServiceNetGame(NetNow());
    if (progress && !progress(lines, &count, &failure)) break;
    // The box's colours turn while the panel waits.
    if (netStage != kNetPlaying && netStage != kNetOver && MTickCount() - shownTick >= 2) {
      ShowOnlinePanel(title, lines, count, 1, false, nullptr, nullptr);
      shownTick = MTickCount();
    }
    if (netStage == kNetPlaying) {
      noticeShown = nullptr;
      BeginOnlineMatch();
      return true;
    }
    if (netStage == kNetOver) {
      noticeShown = nullptr;
      ShowOnlineMessage(netMessage);
      EndNetGame();
      CloseRoom();
      return false;
    }
    if (!onlineQuickEnd && EscapeIsHeld()) break;
    SDLU_Yield();
    SDL_Delay(1);
  }
  if (failure) {
    noticeShown = nullptr;
    ShowOnlineMessage(failure);
  }
  EndNetGame();
  CloseRoom();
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
  std::snprintf(where, sizeof where, "%s:%u", address, ListeningPort());
  if (onlineListeningHook) onlineListeningHook(ListeningPort());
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

// ---- A room of the match server ---------------------------------------------------

// The player's choice of server is kept in its own small file of the configuration
// folder, "server: ADDRESS"; --server names one for this run alone. The same file may
// name the port "Host a game" listens on, "port: NUMBER" (for a router that forwards
// another); without it the game's own is used.
static bool serverKnown = false;  // read from the file, or given on the command line
static bool hostPortKept = false;  // the file names one, as OnlineHostPort last read it

static bool IsServerAddress(const char* address) {
  char host[128];
  uint16_t port = 0;
  return ParseServerAddress(address, host, sizeof host, &port) && std::strlen(address) < sizeof onlineServer;
}

// The lines of the file, each handed to `take` as its name and its value.
template <typename Take>
static void ReadOnlineFile(Take take) {
  FileBytes file;
  if (ReadBoundedFile(PreferenceData("Online", 0, ".ini"), 4096, &file) != kFileRead) return;
  const std::string text(file.bytes.begin(), file.bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) take(line.substr(0, colon), line.substr(colon + 2));
    at = end + 1;
  }
}

void KnowOnlineServer() {
  if (serverKnown) return;
  serverKnown = true;
  // A file that holds anything else leaves the default as it is.
  ReadOnlineFile([](const std::string& name, const std::string& value) {
    if (name == "server" && IsServerAddress(value.c_str()))
      std::snprintf(onlineServer, sizeof onlineServer, "%s", value.c_str());
  });
}

uint16_t OnlineHostPort() {
  static uint16_t hostPort;
  hostPort = kNetDefaultPort;
  hostPortKept = false;
  ReadOnlineFile([](const std::string& name, const std::string& value) {
    uint16_t port = 0;
    if (name == "port" && ReadPortNumber(value.data(), value.size(), &port)) {
      hostPort = port;
      hostPortKept = true;
    }
  });
  return hostPort;
}

bool SetOnlineServer(const char* address) {
  if (!IsServerAddress(address)) {
    ShowOnlineMessage("That address cannot be read: type it as host, host:port or a link.");
    return false;
  }
  std::snprintf(onlineServer, sizeof onlineServer, "%s", address);
  serverKnown = true;
  const uint16_t port = OnlineHostPort();
  std::string why;
  const char* path = PreferenceData("Online", 0, ".ini");
  std::string text = std::string("server: ") + onlineServer + "\n";
  if (hostPortKept) text += "port: " + std::to_string(port) + "\n";
  if (!ReplaceFile(path, text, &why))
    std::fprintf(stderr, "Quarvel: cannot write %s: %s\n", path, why.c_str());
  return true;
}

static char roomShown[16];   // the code in two groups
static char roomLink[320];
static bool roomToldOf = false;

// The maker's wait: for the code, then for the other player; the session listens
// on the loopback, where the room brings the other game's datagrams.
static bool MakerProgress(const char** lines, int* count, const char** failure) {
  if (roomStage == kRoomClosed) {
    *failure = roomMessage;
    return false;
  }
  if (roomStage == kRoomAsking) {
    lines[0] = "Asking the match server";
    lines[1] = onlineServer;
    lines[2] = "for a room...";
    lines[3] = "Escape gives up.";
    *count = 4;
    return true;
  }
  if (!roomToldOf) {
    roomToldOf = true;
    ShowableRoomCode(roomCode, roomShown, sizeof roomShown);
    RoomLink(onlineServer, roomCode, roomLink, sizeof roomLink);
    if (onlineRoomHook) onlineRoomHook(roomCode);
  }
  lines[0] = "Give the other player this code:";
  lines[1] = roomShown;
  lines[2] = "or this link:";
  lines[3] = roomLink;
  lines[4] = "Waiting for the other player...";
  lines[5] = "Escape gives up.";
  *count = 6;
  return true;
}

// The joiner's wait: for the room to pair it with its maker, and then the session,
// which connects through the room's loopback port.
static bool JoinerProgress(const char** lines, int* count, const char** failure) {
  if (netStage == kNetOff) ServiceRoom();  // the session services it once it runs
  if (roomStage == kRoomClosed) {
    *failure = roomMessage;
    return false;
  }
  if (roomStage == kRoomPaired && netStage == kNetOff) {
    if (!JoinNetGame("127.0.0.1", RoomPort(), kQuarvelVersion, NetNow())) {
      *failure = netMessage;
      return false;
    }
    CarryRoomFor(TransportPort());
  }
  lines[0] = "Joining the room";
  lines[1] = roomShown;
  lines[2] = "on the match server";
  lines[3] = onlineServer;
  lines[4] = "Escape gives up.";
  *count = 5;
  return true;
}

bool MakeOnlineRoom() {
  KnowOnlineServer();
  if (!OpenRoom(onlineServer, nullptr)) {
    ShowOnlineMessage(roomMessage);
    return false;
  }
  if (!HostNetGame(0, MatchSeed(), kQuarvelVersion, NetNow(), true)) {
    ShowOnlineMessage(netMessage);
    EndNetGame();
    CloseRoom();
    return false;
  }
  CarryRoomFor(ListeningPort());
  roomToldOf = false;
  return WaitForMatch("Play online", nullptr, 0, MakerProgress);
}

bool JoinOnlineRoom(const char* code) {
  char read[kRoomCodeLength + 1];
  if (!ReadRoomCode(code, read)) {
    ShowOnlineMessage("That is not a room's code: a code is eight letters, such as BKXM TRQP.");
    return false;
  }
  KnowOnlineServer();
  if (!OpenRoom(onlineServer, read)) {
    ShowOnlineMessage(roomMessage);
    return false;
  }
  ShowableRoomCode(read, roomShown, sizeof roomShown);
  return WaitForMatch("Play online", nullptr, 0, JoinerProgress);
}

// ---- Command line ------------------------------------------------------------------

int ReadOnlineCommandLine(int argc, char* argv[], uint16_t* port, char* address, int addressSize) {
  *port = kNetDefaultPort;
  address[0] = '\0';
  int mode = 0;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--server") == 0) {
      if (i + 1 >= argc || !IsServerAddress(argv[i + 1])) {
        std::fprintf(stderr, "quarvel: --server takes HOST[:PORT] or a link such as http://HOST:PORT/, not \"%.200s\"\n",
                     i + 1 < argc ? argv[i + 1] : "");
        return -1;
      }
      std::snprintf(onlineServer, sizeof onlineServer, "%s", argv[i + 1]);
      serverKnown = true;
      i++;
    } else if (std::strcmp(arg, "--room") == 0 && mode == 0) {
      char code[kRoomCodeLength + 1];
      if (i + 1 >= argc || !ReadRoomCode(argv[i + 1], code) || addressSize <= kRoomCodeLength) {
        std::fprintf(stderr, "quarvel: --room takes a room's code of eight letters, not \"%.200s\"\n",
                     i + 1 < argc ? argv[i + 1] : "");
        return -1;
      }
      std::snprintf(address, addressSize, "%s", code);
      mode = 3;
      i++;
    } else if (std::strcmp(arg, "--host") == 0 && mode == 0) {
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
      std::fprintf(stderr, "quarvel: unknown argument \"%.200s\"\nUsage: quarvel [--version | --help | --host [PORT] | --join HOST[:PORT] | --room CODE] [--server URL]\n", arg);
      return -1;
    }
  }
  return mode;
}
