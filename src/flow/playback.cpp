#include "flow/playback.h"

#include <cstdio>

#include "board/pieces.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"
#include "foundation/version.h"
#include "show/cells.h"

namespace {

const Replay* playing = nullptr;
ReplayTicks* walk = nullptr;
size_t nextRound = 0;  // the round whose seed the next round's beginning draws
size_t nextBreak = 0;
uint32_t tickPlaying = 0;  // the count of the tick being played
bool outOfStep = false;
bool endedAsRecorded = false;

// The hooks a replay plays with in place of the game's own.
struct Hooks {
  int32_t (*seed)();
  void (*lost)(int);
  void (*won)(int);
  void (*chain)(Combo*);
  bool records;
};
Hooks kept = {};

// Puts `in` in place and gives back what was there.
Hooks ExchangeHooks(const Hooks& in) {
  const Hooks out = {pieceSeedHook, roundLostHook, roundWonHook, chainEndedHook, recordsKept};
  pieceSeedHook = in.seed;
  roundLostHook = in.lost;
  roundWonHook = in.won;
  chainEndedHook = in.chain;
  recordsKept = in.records;
  return out;
}

int32_t PlaybackPieceSeed() {
  if (!playing || nextRound >= playing->rounds.size()) {
    outOfStep = true;
    return 1;
  }
  return playing->rounds[nextRound++].pieceSeed;
}

// The clock of the round about to begin, as the recorded game began it.
void PinNextRoundsStart() {
  if (nextRound < playing->rounds.size()) PinGameTickCount(playing->rounds[nextRound].startTick);
}

void NoChainKept(Combo*) {}

// A round's end, as the recorded game went on from it.
void PlaybackRoundEnd(uint8_t what, int player) {
  const ReplayBreak* e = nextBreak < playing->breaks.size() ? &playing->breaks[nextBreak] : nullptr;
  if (!e || e->tick != tickPlaying || e->what != what || e->board != player) {
    // The recorded game did not end a round here: this is another match now.
    outOfStep = true;
    showStartMenu = true;
    return;
  }
  nextBreak++;
  if (what == kReplayRoundLost) CountLostRound(player);
  switch (e->outcome) {
    case kReplayNextRound:
      PinNextRoundsStart();
      HandleRoundWon(player);
      break;
    case kReplayContinued:
      PinNextRoundsStart();
      TakeBackTheRound();
      break;
    case kReplayGameOver:
      // The last stage won leaves the game as it did (its closing pages included);
      // every other end of the game stops the match where it stopped.
      if (what == kReplayRoundWon) HandleRoundWon(player);
      showStartMenu = true;
      break;
    default:
      break;
  }
  PinGameTickCount(e->resumeTick);
}

void PlaybackLost(int player) { PlaybackRoundEnd(kReplayRoundLost, player); }
void PlaybackWon(int player) { PlaybackRoundEnd(kReplayRoundWon, player); }

}  // namespace

bool PlayingBack() { return playing != nullptr; }

bool BeginPlayback(const Replay& replay) {
  if (playing) EndPlayback();
  if (replay.gameVersion != kQuarvelVersion || replay.format != kReplayFormat || replay.rounds.empty()) return false;
  playing = &replay;
  walk = new ReplayTicks(replay);
  nextRound = 0;
  nextBreak = 0;
  tickPlaying = 0;
  outOfStep = false;
  endedAsRecorded = false;

  kept = ExchangeHooks({PlaybackPieceSeed, PlaybackLost, PlaybackWon, NoChainKept, false});

  match = Match{};
  internalRandomSeed = replay.rulesSeed;
  difficulty[0] = replay.difficulty[0];
  difficulty[1] = replay.difficulty[1];
  InitGame(replay.control[0], replay.control[1]);
  const bool wasPinned = GameTickCountIsPinned();
  PinGameTickCount(replay.rounds[0].startTick);
  BeginRound(true);
  if (!wasPinned) UnpinGameTickCount();
  showStartMenu = false;
  return true;
}

bool NextPlaybackTick(TickInput* input) {
  if (!playing || outOfStep || endedAsRecorded) return false;
  // Once the last tick is played, or the game ended, the match must be the recorded one.
  if (walk->Done() || (showStartMenu && walk->Next() > 0)) {
    endedAsRecorded = walk->Done() && DigestMatch(match) == playing->finalDigest;
    outOfStep = !endedAsRecorded;
    return false;
  }
  tickPlaying = walk->Next();
  walk->Take(&input->tick, input->keys);
  return true;
}

uint32_t PlaybackTicksPlayed() { return walk ? walk->Next() : 0; }

uint32_t NextRoundTick() {
  if (!playing) return 0;
  // The k-th end that began a round began round k; the round after this one is
  // under way once the tick of its end has been played.
  size_t begun = 0;
  for (const ReplayBreak& e : playing->breaks) {
    if (e.outcome != kReplayNextRound && e.outcome != kReplayContinued) continue;
    if (++begun == nextRound) return e.tick + 1;
  }
  return playing->TickCount();
}

bool PlaybackOutOfStep() { return outOfStep; }

bool PlaybackEndedAsRecorded() { return endedAsRecorded; }

void EndPlayback() {
  if (!playing) return;
  ExchangeHooks(kept);
  delete walk;
  walk = nullptr;
  playing = nullptr;
}

bool PlayReplayThrough(const Replay& replay, std::string* said) {
  if (!BeginPlayback(replay)) {
    *said = "This replay cannot be played by this version.";
    return false;
  }
  PlayPlaybackUnseen(UINT32_MAX, nullptr);
  const uint32_t played = PlaybackTicksPlayed();
  const uint64_t digest = DigestMatch(match);
  const bool same = PlaybackEndedAsRecorded() && played == replay.TickCount() && digest == replay.finalDigest &&
                    score[0] == replay.finalScore[0] && score[1] == replay.finalScore[1];
  char text[256];
  if (same) {
    std::snprintf(text, sizeof text, "%u ticks played, ended as recorded at %d : %d", played, score[0], score[1]);
  } else {
    std::snprintf(text, sizeof text,
                  "went out of step: %u of %u ticks played, %d : %d against %d : %d recorded, at %s", played,
                  replay.TickCount(), score[0], score[1], replay.finalScore[0], replay.finalScore[1],
                  digest == replay.finalDigest ? "the recorded match" : "another match");
  }
  *said = text;
  EndPlayback();
  showStartMenu = false;
  finished = false;
  return same;
}

bool PlayPlaybackUnseen(uint32_t ticks, void (*heard)()) {
  const FrameShow shown = frameShow;
  frameShow = FrameShow{};
  frameShow.stageChanged = shown.stageChanged;
  bool more = true;
  TickInput input;
  while (PlaybackTicksPlayed() < ticks) {
    if (!NextPlaybackTick(&input)) {
      more = false;
      break;
    }
    PlayTick(match, input);
    if (heard) heard();
    ClearStepEvents();
  }
  frameShow = shown;
  for (int p = 0; p < 2; p++) RedrawBoardContents(p);
  return more;
}
