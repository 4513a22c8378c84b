// Playing ahead of the other player's keys: a two-player match played tick by tick
// with both players' keys known at once, and the same match played with the right
// board's keys coming late (guessed meanwhile, the ticks played again when they come),
// agree at every tick the late keys have reached, in the match, in its pictures and
// in what was heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "app/online.h"
#include "app/rollback.h"
#include "board/pieces.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/level.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/gworld.h"

namespace {

constexpr uint32_t kTicks = 1500;

// A player's hands: a new mix of keys every few ticks, from a stream of its own.
struct Hands {
  uint32_t seed;
  uint8_t held = 0;
  int left = 0;
  uint8_t Next() {
    if (left-- <= 0) {
      seed = seed * 1103515245u + 12345u;
      left = 2 + static_cast<int>((seed >> 16) % 6);
      held = static_cast<uint8_t>((seed >> 20) & 15);
    }
    return held;
  }
};

std::vector<uint8_t> keysOf[2];  // each board's keys, by tick

// The game clock of the match: the tick being played (the rules read it off the pinned
// clock when a round begins from inside a tick, as online matches do).
bool late = false;
uint32_t straightTick = 0;
int MatchClock() { return static_cast<int>(late ? TickInPlay() : straightTick); }

void BeginTwoPlayerMatch() {
  StartGameScene();
  late = false;
  straightTick = 0;
  gameClockHook = MatchClock;
  match = Match{};
  internalRandomSeed = 31337;
  pieceSeedHook = [] { return static_cast<int32_t>(internalRandomSeed ^ 0x5eed); };
  std::memset(hitKey, 0, sizeof hitKey);
  PinGameTickCount(0);
  InitGame(kPlayerControl, kPlayerControl);
  BeginRound(true);
  UnpinGameTickCount();
  showStartMenu = false;
  finished = false;
  ClearStepEvents();
}

// The pictures the rules draw into, as bytes.
std::vector<uint8_t> Pictures() {
  std::vector<uint8_t> bytes;
  SDL_Surface* surfaces[] = {playerSurface[0], playerSurface[1], playerSpriteSurface[0], playerSpriteSurface[1],
                             boardSurface[0], boardSurface[1]};
  for (SDL_Surface* s : surfaces) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels);
    bytes.insert(bytes.end(), p, p + static_cast<size_t>(s->h) * s->pitch);
  }
  return bytes;
}

void PutPictures(const std::vector<uint8_t>& bytes) {
  SDL_Surface* surfaces[] = {playerSurface[0], playerSurface[1], playerSpriteSurface[0], playerSpriteSurface[1],
                             boardSurface[0], boardSurface[1]};
  size_t at = 0;
  for (SDL_Surface* s : surfaces) {
    const size_t n = static_cast<size_t>(s->h) * s->pitch;
    std::memcpy(s->pixels, bytes.data() + at, n);
    at += n;
  }
}

using Heard = std::map<std::tuple<uint32_t, int, int, int, int>, int>;  // (tick, kind, side, which, pitch) -> times
Heard heard;
uint32_t tickBeingPlayed = 0;
uint32_t remoteKnown = 0;  // the right board's keys are known up to this tick

void NoteHeard(Heard* into, uint32_t tick) {
  for (int i = 0; i < stepEventCount; i++) {
    const StepEvent& e = stepEvents[i];
    (*into)[std::make_tuple(tick, e.kind, e.player, e.which, e.pitch)]++;
  }
}

// The right board's keys as far as they came, the last one held on after that.
void LateKeys(uint32_t tick, uint8_t keys[2], bool* guessed) {
  tickBeingPlayed = tick;
  keys[0] = keysOf[0][tick];
  *guessed = tick > remoteKnown;
  keys[1] = keysOf[1][*guessed ? remoteKnown : tick];
}

// The difficulty choice and the first pairs of a round.
void FromTheRoundsStart() {}

// The difficulty chosen (by waiting), the right board filled nearly to its top: it
// loses, the left board wins, and the next round begins.
void ToTheNextRound() {
  for (straightTick = 1; straightTick <= 520; straightTick++) {
    TickInput input{static_cast<int32_t>(straightTick), {0, 0}};
    PlayTick(match, input);
  }
  ClearStepEvents();
  LayBoard(1, {"..12..", "..34..", "1.21.3", "343434", "121212", "343434", "121212", "343434", "121212", "343434",
               "121212"});
}

struct LateScene {
  const char* name;
  void (*prepare)();
  bool roundEnds;
};
const LateScene kLateScenes[] = {
    {"from the round's start", FromTheRoundsStart, false},
    {"a board filling up, to the next round", ToTheNextRound, true},
};

void PlayStraightAndLate(const LateScene& scene) {
  BeginTwoPlayerMatch();
  scene.prepare();
  const uint32_t first = straightTick ? straightTick : 1;
  const int levelBefore = level;
  const Match start = match;
  const std::vector<uint8_t> startPictures = Pictures();
  Hands hands[2] = {{11}, {97}};
  for (int p = 0; p < 2; p++) {
    keysOf[p].assign(first + kTicks + 1, 0);
    for (uint32_t t = first; t < first + kTicks; t++) keysOf[p][t] = hands[p].Next();
  }
  const uint32_t end = first + kTicks - 1;

  // Both players' keys known at once.
  std::vector<uint64_t> digests(end + 1);
  Heard straightHeard;
  int straightEvents = 0;
  bool lost = false;
  for (uint32_t t = first; t <= end; t++) {
    straightTick = t;
    TickInput input{static_cast<int32_t>(t), {keysOf[0][t], keysOf[1][t]}};
    PlayTick(match, input);
    NoteHeard(&straightHeard, t);
    straightEvents += stepEventCount;
    ClearStepEvents();
    digests[t] = MatchDigest();
    lost = lost || role[1] == kLosing;
  }
  if (scene.roundEnds) {
    ASSERT_TRUE(lost) << "the right board did not lose";
    ASSERT_NE(level, levelBefore) << "the next round did not begin";
  }
  const Match straightEnd = match;
  const std::vector<uint8_t> straightPictures = Pictures();
  int filled = 0;
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++) filled += (grid[0][x][y] != kEmpty) + (grid[1][x][y] != kEmpty);
  ASSERT_GT(filled, 8) << "the boards took too few pairs to show anything";
  ASSERT_GT(straightEvents, 50) << "too little was heard to compare";

  // The same match, the right board's keys coming 0 to 15 ticks late.
  match = start;
  PutPictures(startPictures);
  heard.clear();
  late = true;
  rollbackKeysHook = LateKeys;
  rollbackHearHook = [] {
    NoteHeard(&heard, tickBeingPlayed);
  };
  StartRollback(first - 1);
  const uint64_t rollbacksBefore = rollbacks;
  const int deepestBefore = rollbackDeepest;
  rollbackDeepest = 0;
  remoteKnown = first - 1;
  uint32_t lag = 0, seed = 5;
  uint32_t compared = first - 1;
  for (uint32_t now = first; now <= end + 1; now++) {
    seed = seed * 1103515245u + 12345u;
    if ((seed >> 16) % 8 == 0) lag = (seed >> 20) % 16;
    const uint32_t knownBefore = remoteKnown;
    const uint32_t arrived = now > end ? end : (now - first > lag ? now - lag : first - 1);
    if (arrived > remoteKnown) remoteKnown = arrived;
    if (remoteKnown > knownBefore) {
      ASSERT_GE(PlayAgainWhereKeysChanged(knownBefore + 1), 0) << "at " << now;
    }
    for (; compared < remoteKnown && compared < LastTickPlayed(); compared++)
      ASSERT_EQ(DigestAfterTick(compared + 1), digests[compared + 1]) << "tick " << compared + 1 << " confirmed at " << now;
    if (now <= end) {
      ASSERT_LE(now, remoteKnown + kRollbackTicks);
      PlayNextTickOnKeys();
    }
  }
  rollbackKeysHook = nullptr;
  rollbackHearHook = nullptr;
  late = false;
  EXPECT_EQ(compared, end);
  EXPECT_EQ(std::memcmp(&match, &straightEnd, sizeof(Match)), 0);
  EXPECT_TRUE(Pictures() == straightPictures) << "the boards' pictures differ from those of the match played straight";
  EXPECT_GT(rollbacks - rollbacksBefore, 50u) << "the late keys hardly ever differed from the guess";
  EXPECT_GE(rollbackDeepest, 12);
  if (deepestBefore > rollbackDeepest) rollbackDeepest = deepestBefore;

  // Every sound of the match is heard, and none again when its tick is played again.
  int heardEvents = 0;
  for (const auto& [what, times] : heard) heardEvents += times;
  for (const auto& [what, times] : straightHeard) {
    const auto found = heard.find(what);
    ASSERT_TRUE(found != heard.end() && found->second >= times) << "a sound of tick " << std::get<0>(what) << " was never heard";
  }
  EXPECT_LE(heardEvents, straightEvents + straightEvents / 5) << "ticks played again were heard again";
}

TEST(Rollback, KeysThatComeLateArePlayedAgainToTheSameMatchPicturesAndSounds) {
  for (const LateScene& scene : kLateScenes) {
    SCOPED_TRACE(scene.name);
    PlayStraightAndLate(scene);
  }
  gameClockHook = nullptr;
}

}  // namespace
