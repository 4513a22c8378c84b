#include "flow/recorder.h"

#include <time.h>

#include <cstdio>

#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "flow/replayfolder.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "foundation/version.h"

char lastReplayPath[1024] = "";

namespace {

bool recording = false;
Replay replay;
uint32_t ticks = 0;       // ticks recorded
int32_t lastClock = 0;    // the clock of the tick recorded last
uint8_t held[2] = {0, 0};
bool roundPending = false;  // the round begun last has not yet told its level and stages
uint64_t lastDigest = 0;
bool lastTickUnplayed = false;  // the newest tick recorded was begun and not played to its end
int32_t (*seedSource)() = nullptr;  // the piece seeds, as the game draws them

// Each round's piece seed is drawn as the round begins, with the clock where it begins.
int32_t RecordingPieceSeed() {
  const int32_t seed = seedSource ? seedSource() : 1;
  if (recording && replay.rounds.size() < kReplayMostRounds) {
    ReplayRound round;
    round.pieceSeed = seed;
    round.startTick = GameTickCount();
    replay.rounds.push_back(round);
    roundPending = true;
  }
  return seed;
}

// The level and the stages, once the round has set them up.
void NoteRoundItBegan() {
  if (!roundPending || replay.rounds.empty()) return;
  ReplayRound& round = replay.rounds.back();
  round.level = level >= 1 && level <= 12 ? level : 1;
  for (int p = 0; p < 2; p++) round.stage[p] = character[p].picture;
  roundPending = false;
}

void AppendClock(int32_t step) {
  if (!replay.clock.empty() && replay.clock.back().step == step) {
    replay.clock.back().count++;
  } else {
    replay.clock.push_back({1, step});
  }
}

void FinishTheRecording(uint8_t ending, size_t roundsKept, const char* alsoAs) {
  if (!recording) return;
  recording = false;
  if (pieceSeedHook == RecordingPieceSeed) pieceSeedHook = seedSource;
  lastReplayPath[0] = '\0';
  if (roundsKept < replay.rounds.size()) replay.rounds.resize(roundsKept);
  // A game left from inside a tick (its pause dialog, a quit) never played that tick
  // to its end: the replay ends with the tick before, whose match it holds.
  if (lastTickUnplayed && ticks > 0) {
    lastTickUnplayed = false;
    ticks--;
    while (!replay.keys.empty() && replay.keys.back().tick >= ticks) replay.keys.pop_back();
    while (!replay.breaks.empty() && replay.breaks.back().tick >= ticks) replay.breaks.pop_back();
    if (ticks > 0 && !replay.clock.empty() && --replay.clock.back().count == 0) replay.clock.pop_back();
  }
  if (ticks == 0 || replay.rounds.empty()) return;
  replay.ending = ending;
  replay.finalDigest = lastDigest;
  std::string path, why;
  if (alsoAs && !SaveReplay(alsoAs, replay, &why))
    std::fprintf(stderr, "Quarvel: cannot write %s: %s\n", alsoAs, why.c_str());
  if (KeepReplay(replay, &path, &why)) {
    std::snprintf(lastReplayPath, sizeof lastReplayPath, "%s", path.c_str());
  } else {
    std::fprintf(stderr, "Quarvel: the replay of this game could not be kept: %s\n", why.c_str());
  }
}

}  // namespace

bool Recording() { return recording; }

size_t RecordedRounds() { return replay.rounds.size(); }

void BeginRecording(uint8_t kind) {
  replay = Replay{};
  lastTickUnplayed = false;
  replay.gameVersion = kQuarvelVersion;
  replay.kind = kind;
  replay.control[0] = control[0];
  replay.control[1] = control[1];
  replay.difficulty[0] = difficulty[0];
  replay.difficulty[1] = difficulty[1];
  replay.rulesSeed = internalRandomSeed;
  replay.date = static_cast<int64_t>(time(nullptr));
  ticks = 0;
  held[0] = held[1] = 0;
  roundPending = false;
  lastDigest = DigestMatch(match);
  if (pieceSeedHook != RecordingPieceSeed) seedSource = pieceSeedHook;
  pieceSeedHook = RecordingPieceSeed;
  recording = true;
}

void RecordTick(const TickInput& input) {
  if (!recording) return;
  NoteRoundItBegan();
  if (ticks >= kReplayMostTicks || input.tick < 0 || input.tick > kReplayLatestTick) {
    FinishRecording(kReplayCutShort);
    return;
  }
  if (ticks == 0) {
    replay.firstTick = input.tick;
  } else {
    AppendClock(input.tick - lastClock);
  }
  lastClock = input.tick;
  for (uint8_t set = 0; set < 2; set++) {
    const uint8_t keys = input.keys[set] & 15;
    if (keys == held[set]) continue;
    if (replay.keys.size() >= kReplayMostKeyChanges) {
      FinishRecording(kReplayCutShort);
      return;
    }
    replay.keys.push_back({ticks, set, keys});
    held[set] = keys;
  }
  ticks++;
  lastTickUnplayed = true;
}

void RewindRecording(int32_t from) {
  if (!recording || ticks == 0) return;
  // How many of the recorded ticks were played before `from`, and the clock of the last.
  uint32_t keep = 0;
  int32_t clock = replay.firstTick;
  size_t run = 0;
  uint32_t inRun = 0;
  while (keep < ticks && clock < from) {
    keep++;
    lastClock = clock;
    if (keep == ticks) break;
    clock += replay.clock[run].step;
    if (++inRun == replay.clock[run].count) {
      run++;
      inRun = 0;
    }
  }
  if (keep == ticks) return;
  ticks = keep;
  lastTickUnplayed = false;  // the ticks kept were all played
  // The clock runs cover the ticks after the first of those kept.
  uint32_t steps = keep > 0 ? keep - 1 : 0;
  size_t runs = 0;
  while (runs < replay.clock.size() && steps > 0) {
    if (replay.clock[runs].count > steps) replay.clock[runs].count = steps;
    steps -= replay.clock[runs].count;
    runs++;
  }
  replay.clock.resize(runs);
  while (!replay.keys.empty() && replay.keys.back().tick >= keep) replay.keys.pop_back();
  held[0] = held[1] = 0;
  for (const ReplayKeyChange& change : replay.keys) held[change.set & 1] = change.keys;
  while (!replay.breaks.empty() && replay.breaks.back().tick >= keep) replay.breaks.pop_back();
  // The first round is the game's own, begun before its first tick.
  while (replay.rounds.size() > 1 && replay.rounds.back().startTick >= from) {
    replay.rounds.pop_back();
    roundPending = false;
  }
}

void RecordTickPlayed() {
  if (!recording) return;
  NoteRoundItBegan();
  lastTickUnplayed = false;
  lastDigest = DigestMatch(match);
  for (int p = 0; p < 2; p++) {
    // A chain of n links has counted up to n + 1.
    const int links = chain[p] - 1;
    if (links > replay.longestChain[p]) replay.longestChain[p] = links < 100 ? links : 100;
    replay.finalScore[p] = score[p] > 0 ? score[p] : 0;
  }
}

void RecordRoundEnd(uint8_t what, int board, size_t roundsBefore) {
  if (!recording || ticks == 0) return;
  ReplayBreak e;
  e.tick = ticks - 1;
  e.what = what;
  e.board = static_cast<uint8_t>(board & 1);
  if (finished || showStartMenu) {
    e.outcome = kReplayGameOver;
  } else if (replay.rounds.size() > roundsBefore) {
    e.outcome = what == kReplayRoundWon ? kReplayNextRound : kReplayContinued;
  } else {
    e.outcome = kReplayPlayOn;
  }
  e.resumeTick = GameTickCount();
  replay.breaks.push_back(e);
}

void FinishRecording(uint8_t ending, size_t roundsKept) { FinishTheRecording(ending, roundsKept, nullptr); }

void FinishRecordingAlsoAs(uint8_t ending, const char* path) { FinishTheRecording(ending, SIZE_MAX, path); }
