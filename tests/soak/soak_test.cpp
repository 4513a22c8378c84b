// The game left running: round after round on the virtual clock, every kind of game,
// with the board's rules checked after every frame.
//
// The everyday run plays a short soak. The long one:
//   QUARVEL_SOAK_ROUNDS=2000 QUARVEL_SOAK_OTHER=500 build/tests/soak_test
// (QUARVEL_SOAK_ROUNDS computer-against-computer rounds spread over all twelve
// levels, QUARVEL_SOAK_OTHER rounds of each other kind of game). QUARVEL_SOAK_START=n
// starts the round count at n, so several processes can share a long soak.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/grays.h"
#include "control/keyselect.h"
#include "flow/level.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUSeams.h"
#include "video/playerkeys.h"

namespace {

constexpr int kRoundTickLimit = 60 * 60 * 15;     // fifteen minutes of play
constexpr int kOneBoardTickLimit = 60 * 60 * 40;  // the one-board game climbs slowly
constexpr int kTimerReach = 60 * 60 * 5;       // no board waits five minutes for a step

int Setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct Soak {
  std::string kind;
  int round = 0;
  int lastScore[2] = {0, 0};
  int framesPlayed = 0;
  std::string fault;  // the first rule broken, with where

  bool Fail(const std::string& what, int p) {
    fault = kind + " round " + std::to_string(round) + ", level " + std::to_string(level) + ", board " +
            std::to_string(p) + ", frame " + std::to_string(framesPlayed) + ": " + what;
    return false;
  }

  // The rules that hold between any two frames of any game.
  bool Check() {
    if (SDLU_AcquireDepth() != 0) return Fail("a drawing surface was left acquired", 0);
    const int now = GameTickCount();
    for (int p = 0; p < 2; p++) {
      if (control[p] == kNobodyControl) continue;
      for (int x = 0; x < kGridAcross; x++) {
        for (int y = 0; y < kGridDown; y++) {
          const int cell = grid[p][x][y];
          if (!((cell >= kEmpty && cell <= kLastColor) || cell == kGray))
            return Fail("cell " + std::to_string(x) + "," + std::to_string(y) + " holds code " + std::to_string(cell), p);
        }
        // While a pair falls the board has settled: nothing hangs over a gap.
        if (role[p] == kFalling) {
          for (int y = 0; y + 1 < kGridDown; y++)
            if (grid[p][x][y] != kEmpty && grid[p][x][y + 1] == kEmpty)
              return Fail("column " + std::to_string(x) + " row " + std::to_string(y) + " hangs over a gap", p);
        }
      }
      if (score[p] < lastScore[p]) return Fail("the score went down", p);
      lastScore[p] = score[p];
      if (unallocatedGrays[p] < 0 || lockGrays[p] < 0) return Fail("owed grays below zero", p);
      for (int x = 0; x < kGridAcross; x++)
        if (grays[p][x] < 0) return Fail("a column owes fewer than no grays", p);
      for (int s = 0; s < kKeySlots; s++)
        if (hitKey[p][s] < 0 || hitKey[p][s] > framesPlayed + 1) return Fail("a key held longer than the game ran", p);
      if (role[p] < kFalling || role[p] > kWaitForRetrieve) return Fail("no such board state", p);
      if (role[p] != kIdle && role[p] != kLosing && role[p] != kWinning &&
          (blobTime[p] > now + kTimerReach || blobTime[p] < now - kTimerReach))
        return Fail("the board's timer is " + std::to_string(blobTime[p] - now) + " ticks off the clock", p);
    }
    return true;
  }
};

// Random presses of the bound keys, each key changing now and then; never Escape.
void PressRandomKeys(int playersAtKeys) {
  for (int p = 0; p < playersAtKeys; p++)
    for (int s = 0; s < kKeySlots; s++)
      if (RandomBefore(8) == 0) SDLU_ScriptKey(playerKeys[p][s], RandomBefore(3) == 0);
}

struct RoundEnd {
  bool ok;
  int loser;  // -1 when the round ran out of time
};

// Plays one round already set up, until a board is losing or the time is up.
RoundEnd PlayRound(Soak& soak, int playersAtKeys, bool untilTotalVictory = false) {
  const int limit = untilTotalVictory ? kOneBoardTickLimit : kRoundTickLimit;
  soak.lastScore[0] = score[0];
  soak.lastScore[1] = score[1];
  showStartMenu = false;
  finished = false;
  for (int t = 0; t < limit && !finished && !showStartMenu; t++) {
    if (playersAtKeys) PressRandomKeys(playersAtKeys);
    RunOneFrame();
    soak.framesPlayed++;
    if (!soak.Check()) return {false, -1};
    if (!untilTotalVictory) {
      if (role[0] == kLosing) return {true, 0};
      if (role[1] == kLosing) return {true, 1};
    } else if (role[0] == kLosing) {
      return {true, 0};
    }
    AdvanceTicks(1);
  }
  return {true, -1};
}

void BeginGame(int control0, int control1, int startLevel) {
  SDLU_ScriptReleaseAllKeys();
  CheckKeys();  // the keys' counters see the release, so a game begins with none held
  InitGame(control0, control1);
  level = startLevel;
  BeginRound(false);
  showStartMenu = false;
}

class SoakTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LoadGameResources();
    SDLU_SetTickHook(nullptr);
  }
  void TearDown() override {
    SDLU_ScriptReleaseAllKeys();
    showStartMenu = true;
    finished = false;
  }
};

TEST_F(SoakTest, ComputerAgainstComputerAtEveryLevel) {
  const int first = Setting("QUARVEL_SOAK_START", 0), rounds = first + Setting("QUARVEL_SOAK_ROUNDS", 12);
  Soak soak{"computer against computer"};
  int decided = 0, wins[2] = {0, 0};
  for (soak.round = first; soak.round < rounds; soak.round++) {
    const int right = 1 + soak.round % 12, left = 1 + (soak.round / 12 + soak.round) % 12;
    BeginGame(kAIControl, kAIControl, right);
    InitCharacter(0, left);
    const RoundEnd end = PlayRound(soak, 0);
    ASSERT_TRUE(end.ok) << soak.fault;
    if ((soak.round - first + 1) % 50 == 0) std::printf("soak: %d computer rounds so far\n", soak.round - first + 1);
    if (end.loser >= 0) {
      decided++;
      wins[1 - end.loser]++;
    }
  }
  std::printf("soak: %d computer rounds, %d decided (left %d, right %d), %d frames, no fault\n", rounds - first, decided,
              wins[0], wins[1], soak.framesPlayed);
  EXPECT_GT(decided, 0);
}

TEST_F(SoakTest, PlayerWithRandomKeysAgainstTheComputer) {
  const int first = Setting("QUARVEL_SOAK_START", 0), rounds = first + Setting("QUARVEL_SOAK_OTHER", 2);
  Soak soak{"one player"};
  for (soak.round = first; soak.round < rounds; soak.round++) {
    BeginGame(kPlayerControl, kAIControl, 1 + soak.round % 12);
    ASSERT_TRUE(PlayRound(soak, 2).ok) << soak.fault;
  }
  std::printf("soak: %d one-player rounds, %d frames, no fault\n", rounds - first, soak.framesPlayed);
}

TEST_F(SoakTest, TwoPlayersWithRandomKeys) {
  const int first = Setting("QUARVEL_SOAK_START", 0), rounds = first + Setting("QUARVEL_SOAK_OTHER", 2);
  Soak soak{"two players"};
  int chose = 0;
  for (soak.round = first; soak.round < rounds; soak.round++) {
    BeginGame(kPlayerControl, kPlayerControl, 1);
    ASSERT_TRUE(PlayRound(soak, 2).ok) << soak.fault;
    if (difficulty[0] >= 50 && difficulty[1] >= 50) chose++;
  }
  std::printf("soak: %d two-player rounds, %d frames, no fault\n", rounds - first, soak.framesPlayed);
  EXPECT_EQ(chose, rounds - first);  // every round got past the difficulty choice
}

TEST_F(SoakTest, OneBoardGameThroughItsLevels) {
  const int first = Setting("QUARVEL_SOAK_START", 0), rounds = first + Setting("QUARVEL_SOAK_OTHER", 1);
  Soak soak{"one board"};
  int climbs = 0;         // games in which the score lifted the level
  bool played[13] = {};  // levels played at
  for (soak.round = first; soak.round < rounds; soak.round++) {
    // Each game starts at the next level, so a long soak plays them all.
    const int start = 1 + soak.round % 12;
    BeginGame(kAIControl, kNobodyControl, start);
    ASSERT_TRUE(PlayRound(soak, 0, true).ok) << soak.fault;
    for (int l = start; l <= level && l <= 12; l++) played[l] = true;
    if (level > start) climbs++;
  }
  int levels = 0;
  for (bool p : played) levels += p;
  std::printf("soak: %d one-board games, %d levels played, %d climbed a level, %d frames, no fault\n", rounds - first,
              levels, climbs, soak.framesPlayed);
  EXPECT_GT(climbs, 0);  // the computer's score lifts the level
}

}  // namespace
