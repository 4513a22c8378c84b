// Two replays held against each other name the first tick at which they part, and
// what differs there; two copies of one replay agree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/replaycompare.h"
#include "foundation/version.h"

namespace {

// Two rounds of a two-player game: the right board wins at tick 300, the next round
// begins, and the game goes on to tick 599 (600 ticks).
Replay Sample() {
  Replay r;
  r.gameVersion = kQuarvelVersion;
  r.kind = kReplayTwoPlayers;
  r.control[1] = 0;
  r.rulesSeed = 99;
  r.rounds = {{11, 1000, 3, {3, 5}}, {12, 1400, 7, {7, 2}}};
  r.firstTick = 1000;
  r.clock = {{300, 1}, {1, 90}, {298, 1}};
  r.keys = {{10, 0, 1}, {20, 0, 0}, {25, 1, 12}, {40, 1, 0}, {400, 0, 4}, {420, 0, 0}};
  r.breaks = {{300, kReplayRoundWon, 1, kReplayNextRound, 1390}};
  r.finalDigest = 0xABCDEF;
  return r;
}

TEST(CompareReplays, TheFirstTickTheyPartAtIsNamedWithWhatDiffers) {
  struct Case {
    const char* what;
    std::function<void(Replay&)> change;
    const char* said;  // a part of the sentence
  };
  const std::vector<Case> cases = {
      {"a key held a tick later", [](Replay& r) { r.keys[2].tick = 26; },
       "tick 25 (0:00.4 into the match): the right player's keys hold drop+rotate in the first and none"},
      {"another key", [](Replay& r) { r.keys[4].keys = 8; }, "tick 400 (0:06.6 into the match): the left player's keys hold drop in the first and rotate"},
      {"the clock stood still a tick", [](Replay& r) { r.clock = {{150, 1}, {1, 0}, {149, 1}, {1, 90}, {298, 1}}; },
       "tick 151 (0:02.5 into the match): the game clock reads 1151 in the first and 1150"},
      {"no round's end", [](Replay& r) { r.breaks.clear(); }, "tick 300 (0:05.0 into the match): in the first the round was won by the right board and the next round began, in the second no round ended"},
      {"another seed of the second round", [](Replay& r) { r.rounds[1].pieceSeed = 13; }, "tick 300 (0:05.0 into the match): the round that began there began otherwise"},
      {"a shorter game", [](Replay& r) { r.clock.back().count = 100; }, "agree through tick 401, where the second ends; the first goes on to tick 599"},
      {"another end", [](Replay& r) { r.finalDigest = 1; }, "Every one of their 600 ticks had the same keys and clock, but the matches they ended with differ"},
      {"another seed", [](Replay& r) { r.rulesSeed = 100; }, "They are not replays of one match"},
  };
  const Replay a = Sample();
  std::string sentence;
  EXPECT_TRUE(CompareReplays(a, a, &sentence));
  EXPECT_EQ(sentence, "The two replays agree at every one of their 600 ticks.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay b = Sample();
    c.change(b);
    EXPECT_FALSE(CompareReplays(a, b, &sentence));
    EXPECT_NE(sentence.find(c.said), std::string::npos) << sentence;
  }
}

}  // namespace
