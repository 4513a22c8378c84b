#include "app/rollback.h"

#include <cstring>
#include <vector>

#include "app/main.h"
#include "app/online.h"
#include "board/state.h"
#include "flow/recorder.h"
#include "flow/refresh.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/match.h"
#include "foundation/stepevents.h"
#include "show/fallingpair.h"
#include "show/graymonitor.h"
#include "show/nextwindow.h"
#include "show/scorewindow.h"
#include "video/SDLUDisplay.h"
#include "video/gworld.h"

void (*rollbackKeysHook)(uint32_t tick, uint8_t keys[2], bool* guessed) = nullptr;
void (*rollbackHearHook)() = nullptr;
uint64_t rollbacks = 0;
int rollbackDeepest = 0;
uint64_t rollbackDepths[kRollbackTicks + 1];

namespace {

// The pictures the rules draw into as they play: each board's layer and the layer
// with the falling pair on it, and the board backgrounds (the difficulty choice
// draws on them).
constexpr int kKeptSurfaces = 6;
SDL_Surface* KeptSurface(int i) {
  switch (i) {
    case 0: case 1: return playerSurface[i];
    case 2: case 3: return playerSpriteSurface[i - 2];
    default: return boardSurface[i - 4];
  }
}

size_t SurfaceBytes(const SDL_Surface* s) { return s ? static_cast<size_t>(s->h) * s->pitch : 0; }

struct KeptTick {
  uint32_t tick = 0;  // 0: nothing kept here yet (tick 0 is the start, kept as such)
  bool held = false;
  Match match;
  uint64_t digest = 0;
  uint8_t keys[2] = {0, 0};  // the keys the tick was played with
  bool pictures = false;     // the boards' pictures after the tick are kept too
  int stage = 0;             // the stage whose pictures were up (`backgroundID`)
  std::vector<uint8_t> pixels;
  ShownPairs shownPairs;     // what those pictures hold of the falling pairs
  StepEvent heard[kStepEventLimit];  // what was heard of this tick, in any of its plays
  int heardCount = 0;
};

// The tick before the furthest that can be played again, and the ticks after it.
constexpr int kKept = kRollbackTicks + 2;
KeptTick kept[kKept];
uint32_t lastPlayed = 0;
uint32_t inPlay = 0;  // the tick being played, 0 between ticks

KeptTick& Kept(uint32_t tick) { return kept[tick % kKept]; }
KeptTick* Held(uint32_t tick) {
  KeptTick& k = Kept(tick);
  return k.held && k.tick == tick ? &k : nullptr;
}

size_t PicturesBytes() {
  size_t total = 0;
  for (int i = 0; i < kKeptSurfaces; i++) total += SurfaceBytes(KeptSurface(i));
  return total;
}

void KeepPictures(KeptTick& k) {
  k.pixels.resize(PicturesBytes());
  size_t at = 0;
  for (int i = 0; i < kKeptSurfaces; i++) {
    const SDL_Surface* s = KeptSurface(i);
    const size_t bytes = SurfaceBytes(s);
    if (bytes) std::memcpy(k.pixels.data() + at, s->pixels, bytes);
    at += bytes;
  }
  k.stage = backgroundID;
  k.shownPairs = KeepShownPairs();
  k.pictures = true;
}

void PutPicturesBack(const KeptTick& k) {
  if (!k.pictures || k.pixels.size() != PicturesBytes()) return;
  size_t at = 0;
  for (int i = 0; i < kKeptSurfaces; i++) {
    SDL_Surface* s = KeptSurface(i);
    const size_t bytes = SurfaceBytes(s);
    if (bytes) std::memcpy(s->pixels, k.pixels.data() + at, bytes);
    at += bytes;
  }
  backgroundID = k.stage;
  PutBackShownPairs(k.shownPairs);
}

void KeepMatch(uint32_t tick, const uint8_t keys[2]) {
  KeptTick& k = Kept(tick);
  k.tick = tick;
  k.held = true;
  k.match = match;
  k.digest = MatchDigest();
  k.keys[0] = keys[0];
  k.keys[1] = keys[1];
  k.pictures = false;
}

bool SameEvent(const StepEvent& a, const StepEvent& b) {
  return a.kind == b.kind && a.player == b.player && a.which == b.which && a.pitch == b.pitch;
}

// Of what the step of a tick posted, takes out what some play of the tick before gave
// to hear already, and notes the rest as heard.
void LeaveOutWhatWasHeard(KeptTick& k) {
  bool used[kStepEventLimit] = {};
  int left = 0;
  for (int i = 0; i < stepEventCount; i++) {
    bool heard = false;
    for (int j = 0; j < k.heardCount && !heard; j++) {
      if (!used[j] && SameEvent(stepEvents[i], k.heard[j])) heard = used[j] = true;
    }
    if (heard) continue;
    if (k.heardCount < kStepEventLimit) {
      used[k.heardCount] = true;
      k.heard[k.heardCount++] = stepEvents[i];
    }
    stepEvents[left++] = stepEvents[i];
  }
  stepEventCount = left;
}

// One tick: the match stepped with the keys the hook gives now, what it gives to hear
// that was not heard before, and the tick kept.
void PlayTick(uint32_t tick, bool again) {
  uint8_t keys[2] = {0, 0};
  bool guessed = false;
  if (rollbackKeysHook) rollbackKeysHook(tick, keys, &guessed);
  // Played on a guess, the tick may have to be played again from the one before, with
  // that one's pictures.
  if (guessed) {
    if (KeptTick* before = Held(tick - 1)) {
      if (!before->pictures) KeepPictures(*before);
    }
  }
  TickInput input;
  input.tick = static_cast<int32_t>(tick);
  input.keys[0] = keys[0];
  input.keys[1] = keys[1];
  KeptTick& k = Kept(tick);
  if (!again || k.tick != tick) {
    k.tick = tick;
    k.heardCount = 0;
  }
  if (!again) DoFullRepaint = NeedRefresh;
  ClearStepEvents();
  inPlay = tick;
  RecordTick(input);
  PlayTick(match, input);
  RecordTickPlayed();
  inPlay = 0;
  LeaveOutWhatWasHeard(k);
  if (rollbackHearHook) rollbackHearHook();
  ClearStepEvents();
  DoFullRepaint = NoPaint;
  KeepMatch(tick, keys);
  if (!again && needsRefresh) {
    RefreshAll();
    needsRefresh = false;
  }
}

// The windows a tick played again may have changed, painted from the match: the
// boards, the pairs to come, and unless a board is choosing its difficulty (its
// picker stands in the board's background, which the gray monitor and the score
// window would show through), the grays on their way and the scores.
void RepaintTheBoards() {
  for (short p = 0; p < 2; p++) {
    RefreshPlayerWindow(p);
    RefreshNext(p);
  }
  const auto choosing = [](int p) { return role[p] == kChooseDifficulty || role[p] == kWaitForDifficulty; };
  if (choosing(0) || choosing(1)) return;
  for (short p = 0; p < 2; p++) {
    ShowGrayMonitor(p);
    ShowScore(p);
  }
}

}  // namespace

void StartRollback(uint32_t tick) {
  for (KeptTick& k : kept) {
    k.held = false;
    k.tick = 0;
    k.heardCount = 0;
    k.pictures = false;
  }
  lastPlayed = tick;
  inPlay = 0;
  const uint8_t none[2] = {0, 0};
  KeepMatch(tick, none);
}

uint32_t LastTickPlayed() { return lastPlayed; }

uint32_t TickInPlay() { return inPlay ? inPlay : lastPlayed; }

void PlayNextTickOnKeys() {
  PlayTick(++lastPlayed, false);
}

int PlayAgainWhereKeysChanged(uint32_t first) {
  if (first < 1) first = 1;
  uint32_t from = 0;
  for (uint32_t t = first; t <= lastPlayed; t++) {
    const KeptTick* k = Held(t);
    uint8_t keys[2] = {0, 0};
    bool guessed = false;
    if (rollbackKeysHook) rollbackKeysHook(t, keys, &guessed);
    if (!k || k->keys[0] != keys[0] || k->keys[1] != keys[1]) {
      from = t;
      break;
    }
  }
  if (from == 0) return 0;
  const KeptTick* before = Held(from - 1);
  if (!before || !before->pictures) return -1;
  match = before->match;
  PutPicturesBack(*before);
  // A recorded match keeps the ticks as they are played again.
  RewindRecording(static_cast<int32_t>(from));
  const uint32_t last = lastPlayed;
  for (uint32_t t = from; t <= last; t++) PlayTick(t, true);
  const int depth = static_cast<int>(last - from + 1);
  rollbacks++;
  if (depth > rollbackDeepest) rollbackDeepest = depth;
  rollbackDepths[depth <= kRollbackTicks ? depth : kRollbackTicks]++;
  // What the screen showed came from the guess: it is painted again from the match.
  needsRefresh = false;
  RepaintTheBoards();
  return depth;
}

uint64_t DigestAfterTick(uint32_t tick) {
  const KeptTick* k = Held(tick);
  return k ? k->digest : 0;
}

const Match* MatchAfterTick(uint32_t tick) {
  const KeptTick* k = Held(tick);
  return k ? &k->match : nullptr;
}
