// One tick of a match from its saved state: a match saved, played on, put back and
// played on again with the same keys gives the same bytes at every tick, and a match
// played again from its seed with the keys it was played with ends the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/score.h"
#include "board/state.h"
#include "control/tutorial.h"
#include "chains/victory.h"
#include "flow/level.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

constexpr int32_t kFirstTick = 5000;

struct StepScene {
  const char* name;
  SceneGame game;
  int level;
  int hands;  // key sets pressed at random
};

const StepScene kStepScenes[] = {
    {"computer against computer", kSceneComputers, 9, 0},
    {"one player against the computer", kSceneOnePlayer, 3, 1},
    {"two players", kSceneTwoPlayers, 1, 2},
    {"the one-board game", kSceneOneBoard, 1, 1},
    {"the tutorial", kSceneTutorial, 1, 0},
};

// Keys held at random, each set for a few ticks at a time, from a stream of its own.
struct RandomHands {
  uint32_t seed;
  uint8_t held[2] = {0, 0};
  int hands;
  TickInput Next(int32_t tick) {
    TickInput input;
    input.tick = tick;
    for (int p = 0; p < 2; p++) {
      seed = seed * 1103515245u + 12345u;
      if (p < hands && ((seed >> 16) & 3) == 0) held[p] = static_cast<uint8_t>((seed >> 20) & 15);
      input.keys[p] = p < hands ? held[p] : 0;
    }
    return input;
  }
};

void BeginStepScene(const StepScene& scene) {
  StartGameScene();
  match = Match{};
  internalRandomSeed = 999;
  SetTickCount(kFirstTick);
  PinGameTickCount(kFirstTick);
  BeginSceneGame(scene.game, scene.level);
  UnpinGameTickCount();
  showStartMenu = false;
  finished = false;
}

bool EndedOrLeft() { return finished || showStartMenu; }

TEST(Step, ASavedMatchPlayedAgainGivesTheSameBytesAtEveryTick) {
  constexpr int kTicks = 900, kAhead = 8;
  for (const StepScene& scene : kStepScenes) {
    SCOPED_TRACE(scene.name);
    BeginStepScene(scene);
    RandomHands hands{77, {0, 0}, scene.hands};
    std::vector<TickInput> ahead(kAhead);
    int compared = 0;
    for (int t = 0; t < kTicks && !EndedOrLeft(); t++) {
      RandomHands branch = hands;
      for (TickInput& input : ahead) input = branch.Next(kFirstTick + t + (&input - ahead.data()));
      // Every fourth tick the match is saved and played ahead twice from the copy.
      if (t % 4 == 0) {
        const Match saved = match;
        Match first = saved, second = saved;
        for (const TickInput& input : ahead) PlayTick(first, input);
        for (const TickInput& input : ahead) PlayTick(second, input);
        ASSERT_EQ(std::memcmp(&first, &second, sizeof(Match)), 0) << "played again from tick " << t;
        ASSERT_EQ(std::memcmp(&match, &saved, sizeof(Match)), 0) << "a match played elsewhere changed this one";
        compared++;
      }
      PlayTick(match, hands.Next(kFirstTick + t));
    }
    EXPECT_GT(compared, 100) << "the game ended too soon to compare much";
    if (scene.game == kSceneTutorial) {
      EXPECT_GT(autoPattern - tutorialPattern, 5) << "the tutorial's script hardly moved";
    } else {
      int filled = 0;
      for (int x = 0; x < kGridAcross; x++)
        for (int y = 0; y < kGridDown; y++) filled += grid[0][x][y] != kEmpty;
      EXPECT_GT(filled, 4) << "the left board took no pairs";
    }
  }
}

TEST(Step, AMatchPlayedAgainFromItsSeedWithItsKeysEndsTheSame) {
  constexpr int kTicks = 1800;
  for (const StepScene& scene : kStepScenes) {
    SCOPED_TRACE(scene.name);
    BeginStepScene(scene);
    const Match start = match;
    RandomHands hands{4242, {0, 0}, scene.hands};
    std::vector<TickInput> played;
    for (int t = 0; t < kTicks && !EndedOrLeft(); t++) {
      played.push_back(hands.Next(kFirstTick + t));
      PlayTick(match, played.back());
    }
    const uint64_t end = DigestMatch(match);
    const int endScore = score[0] + score[1];

    BeginStepScene(scene);
    ASSERT_EQ(DigestMatch(match), DigestMatch(start)) << "the same seed began another match";
    for (const TickInput& input : played) PlayTick(match, input);
    EXPECT_EQ(DigestMatch(match), end);
    EXPECT_EQ(score[0] + score[1], endScore);
    if (scene.game != kSceneTutorial) EXPECT_GT(endScore, 0) << "nothing was scored to compare";
  }
}

// The screen only reads the match: a match played with each frame drawn and the same
// match played headless, with the same keys, hold the same bytes at every tick.
TEST(Step, AMatchDrawnAndTheSameMatchHeadlessAgreeAtEveryTick) {
  constexpr int kTicks = 1800;
  for (const StepScene& scene : kStepScenes) {
    SCOPED_TRACE(scene.name);
    BeginStepScene(scene);
    RandomHands hands{515, {0, 0}, scene.hands};
    std::vector<TickInput> played;
    std::vector<uint64_t> drawn;
    for (int t = 0; t < kTicks && !EndedOrLeft(); t++) {
      played.push_back(hands.Next(kFirstTick + t));
      PlayTick(match, played.back());
      drawn.push_back(DigestMatch(match));
    }
    ASSERT_GT(played.size(), 600u) << "the game ended too soon to compare much";

    BeginStepScene(scene);
    const FrameShow show = frameShow;
    frameShow = FrameShow{};
    size_t differs = played.size();
    for (size_t t = 0; t < played.size() && differs == played.size(); t++) {
      PlayTick(match, played[t]);
      if (DigestMatch(match) != drawn[t]) differs = t;
    }
    frameShow = show;
    EXPECT_EQ(differs, played.size()) << "the match played headless left the drawn one at tick " << differs;
  }
}

// What follows a lost round opens after the step has stopped, on the clock as it runs,
// and the rest of the tick plays on at the reading it leaves: the round taken back
// there begins at that reading.
struct SeenAtTheRoundsEnd {
  int calls = 0;
  bool pinned = false;
  bool stillAsked = false;
  int clock = 0;
};
SeenAtTheRoundsEnd seenAtTheRoundsEnd;

TEST(Step, WhatFollowsALostRoundOpensAfterTheStepOnTheRunningClock) {
  BeginStepScene(kStepScenes[1]);  // one player against the computer, no key pressed
  void (*const gameOnLoss)(int) = roundLostHook;
  seenAtTheRoundsEnd = SeenAtTheRoundsEnd{};
  roundLostHook = [](int player) {
    SeenAtTheRoundsEnd& seen = seenAtTheRoundsEnd;
    seen.calls++;
    seen.pinned = GameTickCountIsPinned();
    seen.stillAsked = roundEndAsked.what != kNoRoundEnd;
    AdvanceTicks(300);  // the continue page stood a while
    seen.clock = GameTickCount();
    TakeBackTheRound();
  };
  int t = 0;
  for (; t < 20000 && seenAtTheRoundsEnd.calls == 0; t++) {
    SetTickCount(kFirstTick + t);
    PlayTick(match, TickInput{kFirstTick + t, {0, 0}});
  }
  roundLostHook = gameOnLoss;
  ASSERT_EQ(seenAtTheRoundsEnd.calls, 1) << "the left board lost no round in " << t << " ticks";
  EXPECT_FALSE(seenAtTheRoundsEnd.pinned) << "the page opened inside the tick";
  EXPECT_FALSE(seenAtTheRoundsEnd.stillAsked);
  EXPECT_NE(seenAtTheRoundsEnd.clock, kFirstTick + t - 1) << "the page saw the tick's clock";
  EXPECT_EQ(startTime, seenAtTheRoundsEnd.clock) << "the round taken back began elsewhere than when the page closed";
  EXPECT_NE(role[0], kLosing);
  EXPECT_EQ(loseStage, 242) << "the lost round's end was played on after the page";
}

// The page (32-bit pointers) and the desktop (64-bit) compare the digests of one match:
// the two pointers of a match count as eight bytes each on both, so on the desktop the
// digest stays that of the match's bytes (the one its saved replays hold).
TEST(Step, TheDigestCountsAPointerAsEightBytesAndStillSeesEveryByte) {
  BeginStepScene(kStepScenes[0]);
  RandomHands hands{77, {0, 0}, kStepScenes[0].hands};
  for (int t = 0; t < 300 && !EndedOrLeft(); t++) PlayTick(match, hands.Next(kFirstTick + t));
  ASSERT_EQ(match.autoPattern, nullptr);
  ASSERT_EQ(match.balloonChar, nullptr);
  const uint64_t digest = DigestMatch(match);
  if (sizeof(void*) == 8) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&match);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof match; i++) h = (h ^ bytes[i]) * 1099511628211ull;
    EXPECT_EQ(digest, h) << "the desktop's digest is no longer the match's bytes";
  }
  // A byte before the pointers, the pointers themselves and a byte after them count.
  Match other = match;
  other.tutorialTime ^= 1;
  EXPECT_NE(DigestMatch(other), digest);
  other = match;
  other.balloonChar = other.balloonMsg;
  EXPECT_NE(DigestMatch(other), digest);
  other = match;
  other.balloonMsg[0] ^= 1;
  EXPECT_NE(DigestMatch(other), digest);
  other = match;
  other.hitKey[1][3] ^= 1;
  EXPECT_NE(DigestMatch(other), digest);
}

}  // namespace
