// One side of an online match, headless, steered by a scripted player: the test
// scripts start two of these on the loopback address and compare what they log.
//
//   net_peer (--host PORT | --join HOST:PORT | --make-room CODE-FILE | --join-room CODE)
//            --log FILE [--server URL] [--rounds N] [--loss PERCENT]
//            [--delay MS] [--protocol N] [--die-at TICK] [--corrupt-at TICK] [--realtime SECONDS]
//            [--player SEED] [--port-file FILE] [--ticks N] [--end-match-after N] [--again N]
//            [--cut-server-at MS --cut-server-for MS]
//
// A host given port 0 listens on one the system picks and writes it into the port
// file. --make-room makes a room on the match server (--server) and writes its code
// into CODE-FILE; --join-room joins the room of that code. --ticks ends the match
// after that many ticks instead of after the rounds. --end-match-after ends each
// match after that many rounds as "End Game" does; between matches the side answers
// "Play again" --again times (0 unless given), then goes back to the menu. Each match
// after the first logs into FILE.N.ticks and FILE.N.rounds (N from 2).
// --cut-server-at closes this side's WebSocket to the match server that many ms into
// the match, as a dropped network would, and lets no new one open for --cut-server-for
// ms; the side then says how long after the cut its seat was back and the match went on.
// Paced by the clock (--realtime), a side also counts how long its game stood
// still: every gap of more than 50 ms between two ticks played, and the freezes
// among them of 100 ms or more.
//
// FILE.ticks gets "tick digest" for every tick confirmed (both players' keys of it
// known), FILE.rounds one line per round end (tick, losing board, both scores), as
// the confirmed ticks tell them. Paced by the clock, a side also measures how long
// its own pair took to move: from the moment the scripted player's key went down to
// the moment the tick it moved in was on this side's screen. The last line on
// standard output tells how the match ended.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/online.h"
#include "app/rollback.h"
#include "board/score.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/playback.h"
#include "flow/prefs.h"
#include "flow/recorder.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/replayfile.h"
#include "foundation/run.h"
#include "net/lockstep.h"
#include "net/room.h"
#include "net/session.h"
#include "net/transport.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"
#include "video/playerkeys.h"

namespace {

FILE* ticksLog = nullptr;
FILE* roundsLog = nullptr;
int roundsWanted = 20;
int roundsSeen = 0;
uint32_t dieAt = 0;
uint32_t cutServerAt = 0, cutServerFor = 0;
uint32_t corruptAt = 0;
uint32_t lastTick = 0;
uint32_t lastTickMs = 0;
uint32_t ticksWanted = 0;
int endMatchAfter = 0;  // rounds after which this side ends each match, 0: never
int againsLeft = 0;     // "Play again" answers left
int matchesBegun = 1;
std::string logName;
uint32_t rejoinsSeen = 0;
uint32_t pastConfirmedAtRejoin = 0;  // ticks played on a guess past the tick the last rejoin went on from
// The deepest playing again in the turns after the last rejoin, as the other's keys came.
uint64_t depthsAtRejoin[kRollbackTicks + 1];
int turnsWatchedAfterRejoin = 0;
int deepestAfterRejoin = 0;
const char* portFile = nullptr;
const char* codeFile = nullptr;
uint32_t stillMs = 0;   // the sum of the gaps of more than kStillGapMs between ticks
uint32_t freezes = 0;   // gaps of kFreezeMs or more
uint32_t longestGapMs = 0;
constexpr uint32_t kStillGapMs = 50;
constexpr uint32_t kFreezeMs = 100;
bool losing[2] = {false, false};
uint32_t playerRandom = 1;
// A key of the local player gone down, waiting for its pair to move.
uint32_t pressTick = 0;
uint32_t pressMs = 0;
int pairBefore = -1;  // the local pair's column and turn on the tick before
std::vector<uint32_t> keyToPairMs;
// When the last ticks were shown: the most shown within any 100 ms tells a burst.
constexpr int kShownKept = 64;
uint32_t shownAt[kShownKept];
uint32_t shownCount = 0;
int mostIn100Ms = 0;

uint32_t Draw(uint32_t n) {
  playerRandom = playerRandom * 1103515245u + 12345u;
  return (playerRandom >> 16) % n;
}

// A hasty player: every few ticks a new mix of keys, now and then a step or a
// turn, and a drop nearly always, so that the boards fill and rounds end soon.
uint32_t Now();

uint8_t ScriptedPlayer(uint32_t tick) {
  static uint8_t held = 0;
  static int left = 0;
  const uint8_t before = held;
  if (left-- <= 0) {
    left = 3 + static_cast<int>(Draw(8));
    held = 0;
    const uint32_t move = Draw(12);
    if (move == 1) held |= 1;
    if (move == 2) held |= 2;
    if (Draw(5) == 0) held |= 8;
    if (Draw(10) < 9) held |= 4;
  }
  // A step or a turn pressed now (not held from before) is for `tick`.
  if ((held & ~before & (1 | 2 | 8)) && !pressTick) {
    pressTick = tick;
    pressMs = Now();
  }
  return held;
}

// Where the local pair stands: its column and turn, or -1 when none falls.
int LocalPair() {
  const int p = LocalBoard();
  if (role[p] != kFalling) return -1;
  return blobX[p] * 8 + blobR[p];
}

// Each tick as it is first shown: how long the game stood still before it, and
// whether the pair the waiting key steers moved in it.
void WatchShownTick(uint32_t tick) {
  const uint32_t nowMs = Now();
  if (lastTickMs) {
    const uint32_t gap = nowMs - lastTickMs;
    if (gap > kStillGapMs) stillMs += gap;
    if (gap >= kFreezeMs) freezes++;
    if (gap > longestGapMs) longestGapMs = gap;
  }
  lastTickMs = nowMs;
  shownAt[shownCount++ % kShownKept] = nowMs;
  int within = 0;
  for (uint32_t i = 0; i < shownCount && i < kShownKept; i++) within += nowMs - shownAt[i] < 100;
  if (within > mostIn100Ms) mostIn100Ms = within;
  const int pair = LocalPair();
  if (pressTick && tick >= pressTick) {
    if (tick == pressTick && pair >= 0 && pairBefore >= 0 && pair != pairBefore) keyToPairMs.push_back(nowMs - pressMs);
    pressTick = 0;
  }
  pairBefore = pair;
}

// A share of the sorted figures: the median at 0.5.
template <typename T>
T Quantile(std::vector<T> values, double q) {
  if (values.empty()) return T();
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[i < values.size() ? i : values.size() - 1];
}

// The depth below which a share of the times ticks were played again stayed.
int RollbackQuantile(double q) {
  uint64_t total = 0;
  for (int d = 1; d <= kRollbackTicks; d++) total += rollbackDepths[d];
  if (total == 0) return 0;
  uint64_t seen = 0;
  for (int d = 1; d <= kRollbackTicks; d++) {
    seen += rollbackDepths[d];
    if (static_cast<double>(seen) >= q * static_cast<double>(total)) return d;
  }
  return kRollbackTicks;
}

void WatchTick(uint32_t tick, uint64_t digest) {
  lastTick = tick;
  std::fprintf(ticksLog, "%u %016llx\n", tick, static_cast<unsigned long long>(digest));
  const Match* after = MatchAfterTick(tick);
  for (int p = 0; p < 2 && after; p++) {
    const bool now = after->role[p] == kLosing;
    if (now && !losing[p]) {
      roundsSeen++;
      std::fprintf(roundsLog, "round %d tick %u lost by board %d scores %ld %ld\n", roundsSeen, tick, p,
                   static_cast<long>(after->score[0]), static_cast<long>(after->score[1]));
    }
    losing[p] = now;
  }
  if (dieAt && tick >= dieAt) {
    std::fflush(ticksLog);
    kill(getpid(), SIGKILL);
  }
}

uint32_t Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// A line for the other side's script, written whole before the name appears.
void TellFile(const char* path, const std::string& line) {
  if (!path) return;
  const std::string temporary = std::string(path) + ".part";
  if (FILE* f = std::fopen(temporary.c_str(), "w")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
    std::rename(temporary.c_str(), path);
  }
}

void TellPort(uint16_t port) { TellFile(portFile, std::to_string(port)); }

// A match after the first that began, once: its seed.
void TellNewMatch() {
  static int told = 1;
  if (!onlineMatch || matchesBegun <= told) return;
  told = matchesBegun;
  std::printf("match %d: seed %u\n", matchesBegun, netSeed);
}

// Between matches: another, with logs of its own, while answers are left.
bool PlayAgain() {
  if (againsLeft <= 0) return false;
  againsLeft--;
  matchesBegun++;
  std::fclose(ticksLog);
  std::fclose(roundsLog);
  const std::string base = logName + "." + std::to_string(matchesBegun);
  ticksLog = std::fopen((base + ".ticks").c_str(), "w");
  roundsLog = std::fopen((base + ".rounds").c_str(), "w");
  roundsSeen = 0;
  losing[0] = losing[1] = false;
  lastTick = 0;
  std::printf("match %d asked for\n", matchesBegun);
  return ticksLog && roundsLog;
}
void TellCode(const char* code) { TellFile(codeFile, code); }

std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* host = nullptr;
  const char* join = nullptr;
  const char* joinRoom = nullptr;
  const char* log = nullptr;
  int loss = 0, delay = 0, realtime = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const char* v = argv[i + 1];
    if (a == "--host") host = v;
    else if (a == "--join") join = v;
    else if (a == "--make-room") codeFile = v;
    else if (a == "--join-room") joinRoom = v;
    else if (a == "--server") std::snprintf(onlineServer, sizeof onlineServer, "%s", v);
    else if (a == "--log") log = v;
    else if (a == "--rounds") roundsWanted = std::atoi(v);
    else if (a == "--loss") loss = std::atoi(v);
    else if (a == "--delay") delay = std::atoi(v);
    else if (a == "--protocol") netProtocol = std::atoi(v);
    else if (a == "--corrupt-at") corruptAt = static_cast<uint32_t>(std::atoi(v));
    else if (a == "--cut-server-at") cutServerAt = static_cast<uint32_t>(std::atoi(v));
    else if (a == "--cut-server-for") cutServerFor = static_cast<uint32_t>(std::atoi(v));
    else if (a == "--die-at") dieAt = static_cast<uint32_t>(std::atoi(v));
    else if (a == "--realtime") realtime = std::atoi(v);
    else if (a == "--player") playerRandom = static_cast<uint32_t>(std::atoi(v));
    else if (a == "--port-file") portFile = v;
    else if (a == "--ticks") ticksWanted = static_cast<uint32_t>(std::atoi(v));
    else if (a == "--end-match-after") endMatchAfter = std::atoi(v);
    else if (a == "--again") againsLeft = std::atoi(v);
    else {
      std::fprintf(stderr, "net_peer: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if ((!host && !join && !codeFile && !joinRoom) || !log) {
    std::fprintf(stderr, "usage: net_peer (--host PORT | --join HOST:PORT | --make-room FILE | --join-room CODE) --log FILE [options]\n");
    return 2;
  }
  logName = log;
  ticksLog = std::fopen((std::string(log) + ".ticks").c_str(), "w");
  roundsLog = std::fopen((std::string(log) + ".rounds").c_str(), "w");
  if (!ticksLog || !roundsLog) return 2;

  StartGameScene();
  // Bindings of the player's own, which the match must leave as they were.
  playerKeys[0][kRotateKey] = SDLK_w;
  playerKeys[1][kDropKey] = SDLK_RSHIFT;
  SavePrefs();
  const std::string prefsPath = std::string(PreferenceData("Preferences", 0, ".ini"));
  const std::string prefsBefore = ReadFile(prefsPath);

  SetTransportShim(loss, delay, static_cast<uint32_t>(getpid()));
  onlineQuickEnd = true;
  onlineRealTime = realtime > 0;
  onlineInputHook = ScriptedPlayer;
  // Paced by the clock, the match runs on the real one. Flat out, each side plays as
  // far ahead of the other's keys as it may, and plays ticks again all the time.
  if (realtime) SDLU_UseVirtualClock(false);
  onlineTickHook = WatchTick;
  onlineShownHook = [](uint32_t tick) {
    WatchShownTick(tick);
    // A fault of this side alone: from then on, it counts a point more every tick.
    if (corruptAt && tick >= corruptAt) score[0]++;
  };
  onlineListeningHook = TellPort;
  onlineRoomHook = TellCode;
  onlineAgainHook = PlayAgain;

  const bool begun = codeFile ? MakeOnlineRoom()
                     : joinRoom ? JoinOnlineRoom(joinRoom)
                     : host   ? HostOnlineGame(static_cast<uint16_t>(std::atoi(host)))
                              : JoinOnlineGame(join);
  if (!begun) {
    // A room that could not be had says why in its own words.
    std::printf("outcome %d: %s\n", netOutcome, netMessage[0] ? netMessage : roomMessage);
    return 1;
  }
  std::printf("delay %d round-trip %u ms seed %u\n", lockstepDelay, netRoundTrip, netSeed);

  const uint32_t start = Now();
  unsigned int startTicks = MTickCount();
  uint32_t cutAt = 0;
  bool seatBackTold = false, goingOnTold = false;
  while (onlineMatch && !finished) {
    if (cutServerAt && !cutAt && Now() - start >= cutServerAt) {
      cutAt = Now();
      BreakRoomWayFor(cutServerFor);
      std::printf("cut the way to the match server at tick %u\n", LastTickPlayed());
    }
    if (cutAt && !seatBackTold && roomStage == kRoomPaired && Now() - cutAt > cutServerFor) {
      seatBackTold = true;
      std::printf("seat back %u ms after the cut\n", Now() - cutAt);
    }
    if (cutAt && !goingOnTold && netReconnects > 0) {
      goingOnTold = true;
      std::printf("match going on %u ms after the cut, from tick %u\n", Now() - cutAt, netLastRejoinTick);
    }
    if (realtime) {
      if (Now() - start >= static_cast<uint32_t>(realtime) * 1000) break;
    } else if (ticksWanted ? lastTick >= ticksWanted : roundsSeen >= roundsWanted) {
      break;
    }
    if (endMatchAfter && roundsSeen >= endMatchAfter) {
      EndOnlineMatch();  // another may begin at once
      TellNewMatch();
      continue;
    }
    const uint32_t rejoinsBefore = netReconnects;
    uint64_t depthsBefore[kRollbackTicks + 1];
    std::memcpy(depthsBefore, rollbackDepths, sizeof depthsBefore);
    RunOnlineTurn();
    if (netReconnects != rejoinsBefore) {
      rejoinsSeen = netReconnects;
      pastConfirmedAtRejoin = LastTickPlayed() - netLastRejoinTick;
      std::memcpy(depthsAtRejoin, depthsBefore, sizeof depthsAtRejoin);
      turnsWatchedAfterRejoin = 200;
    } else if (turnsWatchedAfterRejoin > 0 && --turnsWatchedAfterRejoin == 0) {
      deepestAfterRejoin = 0;
      for (int d = 1; d <= kRollbackTicks; d++)
        if (rollbackDepths[d] != depthsAtRejoin[d]) deepestAfterRejoin = d;
    }
    TellNewMatch();  // the other side ended the match, and another began
  }
  const uint32_t ended = Now();
  std::fflush(ticksLog);
  std::fflush(roundsLog);

  if (onlineMatch) {
    // Done: the other side may still be catching up on the inputs we sent, so the
    // connection stays a moment before it closes.
    if (realtime) {
      const unsigned int elapsed = MTickCount() - startTicks;
      std::printf("stood still %u of %u ticks\n", elapsed > lockstepPlayed ? elapsed - lockstepPlayed : 0, elapsed);
      std::printf("still %u ms freezes %u longest %u ms over %u ms\n", stillMs, freezes, longestGapMs, ended - start);
      std::printf("most ticks shown in 100 ms %d\n", mostIn100Ms);
      std::printf("key to pair %u ms median %u ms p95 over %zu presses\n", Quantile(keyToPairMs, 0.5),
                  Quantile(keyToPairMs, 0.95), keyToPairMs.size());
      std::printf("rollbacks %llu depth median %d p99 %d longest %d ticks waited %llu lead %d\n",
                  static_cast<unsigned long long>(rollbacks), RollbackQuantile(0.5), RollbackQuantile(0.99),
                  rollbackDeepest, static_cast<unsigned long long>(onlineTicksWaited), OnlineLead());
    }
    const uint32_t linger = Now();
    while (Now() - linger < 2000) {
      ServiceNetGame(Now());
      usleep(1000);
    }
    std::printf("played rounds %d ticks %u digests compared %u frames %llu in %.1f s\n", roundsSeen, lastTick,
                DigestsCompared(), static_cast<unsigned long long>(onlineFramesPlayed), (ended - start) / 1000.0);
    std::printf("rejoined %u times, the last after %u ms still, going on from tick %u with %u ticks played past it,"
                " played again at most %d deep after it\n",
                rejoinsSeen, netLastRejoinMs, netLastRejoinTick, pastConfirmedAtRejoin, deepestAfterRejoin);
    // This side's replay of the match, kept as it is left, plays back to the match it
    // ended with.
    const uint64_t endDigest = DigestMatch(match);
    LeaveOnlineGame();
    Replay replay;
    std::string why;
    if (LoadReplay(lastReplayPath, &replay, &why) != kReplayPlayable) {
      std::printf("replay unreadable: %s\n", why.c_str());
    } else if (BeginPlayback(replay)) {
      TickInput input;
      uint32_t played = 0;
      while (NextPlaybackTick(&input)) {
        PlayTick(match, input);
        played++;
      }
      const bool same = PlaybackEndedAsRecorded() && DigestMatch(match) == endDigest;
      std::printf("replay of %u ticks, %zu rounds, %zu bytes: %s\n", played, replay.rounds.size(),
                  EncodeReplay(replay).size(), same ? "played back as recorded" : "out of step");
    }
    std::fflush(stdout);
    _exit(0);  // at once: the sound thread has nothing to say at exit
  }
  SavePrefs();
  const bool prefsKept = ReadFile(prefsPath) == prefsBefore && playerKeys[0][kRotateKey] == SDLK_w;
  std::printf("prefs %s\n", prefsKept ? "kept" : "changed");
  const std::string report = ReadFile(PreferenceData("Out of step", 0, ".txt"));
  if (!report.empty()) std::printf("report of %zu bytes: %s\n", report.size(), report.substr(0, report.find('\n')).c_str());
  Replay outOfStep;
  std::string why;
  if (LoadReplay(PreferenceData("Out of step", 0, kReplayExtension), &outOfStep, &why) == kReplayPlayable) {
    std::printf("out-of-step replay of %u ticks\n", outOfStep.TickCount());
    // A copy where the run can hold it against the other side's.
    SaveReplay((std::string(log) + kReplayExtension).c_str(), outOfStep, &why);
  }
  std::printf("rejoined %u times\n", netReconnects);
  std::printf("matches %d, digests compared %u in the last\n", matchesBegun, DigestsCompared());
  std::printf("ended %.1f s after the last tick, menu %s, outcome %d: %s\n", (ended - lastTickMs) / 1000.0,
              showStartMenu ? "next" : "not next", netOutcome, netMessage);
  std::fflush(stdout);
  _exit(0);
}
