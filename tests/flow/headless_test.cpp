// The rules alone: this binary links the rules' library and nothing of the platform,
// so a call from the rules into the screen, the sound or the data fails its link.
// Matches begun and played headless go on as the game's do: pairs land, chains
// score, rounds end, the difficulty pickers close on the column picked, and the same
// seed plays the same match.
#include <gtest/gtest.h>

#include <cstring>

#include "board/score.h"
#include "board/state.h"
#include "chains/victory.h"
#include "flow/rounds.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/keyslots.h"
#include "foundation/match.h"
#include "foundation/run.h"
#include "foundation/random.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

namespace {

constexpr int32_t kFirstTick = 5000;

void BeginHeadless(int control0, int control1, int startLevel, uint32_t seed) {
  ConnectRules();
  match = Match{};
  internalRandomSeed = seed;
  PinGameTickCount(kFirstTick);
  SetUpGame(control0, control1);
  level = startLevel;
  ASSERT_TRUE(DealRound());
  if (players == 2) SetUpDifficultyPickers();
  UnpinGameTickCount();
  showStartMenu = false;  // a game in play: the tick plays every frame that is due
  finished = false;
}

struct Played {
  int ticks;      // until a board began to lose, or the limit
  int placed;     // pairs that touched down, as heard
  bool lost;
};

Played PlayComputers(int limit) {
  Played played{0, 0, false};
  TickInput input = {kFirstTick, {0, 0}};
  for (; played.ticks < limit && !played.lost; played.ticks++, input.tick++) {
    ClearStepEvents();
    (void)Step(match, input);
    for (int i = 0; i < stepEventCount; i++)
      played.placed += stepEvents[i].kind == kStepSound && stepEvents[i].which == kPlaceSound;
    played.lost = role[0] == kLosing || role[1] == kLosing;
  }
  ClearStepEvents();
  return played;
}

TEST(Headless, ComputersPlayARoundToItsEndWithNothingDrawn) {
  for (int startLevel : {2, 7, 12}) {
    SCOPED_TRACE(startLevel);
    BeginHeadless(kAIControl, kAIControl, startLevel, 31 + startLevel);
    const Played played = PlayComputers(60000);
    EXPECT_TRUE(played.lost) << "no board filled up in " << played.ticks << " ticks";
    EXPECT_GT(played.placed, 40);
    EXPECT_GT(score[0] + score[1], 1000) << "the computers scored next to nothing";
  }
}

TEST(Headless, TheSameSeedPlaysTheSameMatchAndAnotherSeedAnother) {
  BeginHeadless(kAIControl, kAIControl, 5, 2026);
  PlayComputers(3000);
  const Match first = match;
  BeginHeadless(kAIControl, kAIControl, 5, 2026);
  PlayComputers(3000);
  EXPECT_EQ(std::memcmp(&first, &match, sizeof(Match)), 0);
  BeginHeadless(kAIControl, kAIControl, 5, 2027);
  PlayComputers(3000);
  EXPECT_NE(std::memcmp(&first, &match, sizeof(Match)), 0);
}

// The two-player round opens with the pickers: each candy starts over the column of
// its player's last difficulty and is moved by the keys until the time is up.
TEST(Headless, TheDifficultyPickersCloseOnTheColumnsPicked) {
  struct Case {
    uint8_t keys[2];
    int difficulty[2];
  };
  const Case cases[] = {
      {{0, 0}, {90, 90}},                                   // untouched: column 3
      {{1 << kRightKey, 1 << kLeftKey}, {110, 50}},          // held to the blocks
  };
  for (const Case& c : cases) {
    BeginHeadless(kPlayerControl, kPlayerControl, 1, 7);
    ASSERT_EQ(role[0], kChooseDifficulty);
    TickInput input = {kFirstTick, {c.keys[0], c.keys[1]}};
    int ticks = 0;
    for (; ticks < 600 && role[0] == kChooseDifficulty; ticks++, input.tick++) (void)Step(match, input);
    EXPECT_GE(ticks, 480) << "the pickers closed before their time";
    for (int p = 0; p < 2; p++) {
      EXPECT_EQ(difficulty[p], c.difficulty[p]) << "board " << p;
      EXPECT_EQ(grid[p][0][5], kEmpty) << "the picker's gray blocks stayed on board " << p;
    }
    ClearStepEvents();
  }
}

// A round's end stops the tick where the losing board's step asked for what follows
// it, once; the rest of the tick plays on from there.
TEST(Headless, ALostRoundStopsTheTickOnceWhereItsBoardAskedAndTheTickPlaysOn) {
  BeginHeadless(kAIControl, kAIControl, 3, 44);
  TickInput input = {kFirstTick, {0, 0}};
  StepEnd end = {kNoRoundEnd, 0, 0, 0};
  int ticks = 0;
  for (; ticks < 60000 && end.what == kNoRoundEnd; ticks++, input.tick++) {
    end = Step(match, input);
    ClearStepEvents();
  }
  ASSERT_EQ(end.what, kRoundLost) << "no round was lost in " << ticks << " ticks";
  EXPECT_EQ(role[end.board], kLosing);
  EXPECT_EQ(loseStage, 242);
  EXPECT_EQ(end.at, 2 * end.board + 1) << "the tick stopped elsewhere than after the losing board's step";

  const int otherRole = role[1 - end.board];
  const Match stopped = match;
  const StepEnd rest = StepOn(match, input, end);
  EXPECT_EQ(rest.what, kNoRoundEnd);
  EXPECT_GE(rest.frames, end.frames + 1) << "the stopped frame was not played to its end";
  EXPECT_EQ(role[1 - end.board], otherRole);
  EXPECT_NE(std::memcmp(&stopped, &match, sizeof(Match)), 0) << "the rest of the tick played nothing";

  for (int t = 0; t < 600; t++) {
    input.tick++;
    EXPECT_EQ(Step(match, input).what, kNoRoundEnd) << "the lost round was reported again " << t << " ticks on";
    ClearStepEvents();
  }
}

}  // namespace
