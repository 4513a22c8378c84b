// Every game the menu begins is recorded as it is played through the real main loop,
// and its replay, read back from the Replays folder, plays through Step to the very
// match the game ended with, touching no record on the way. Watched, the replay's bar
// answers clicks as its keys.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "app/main.h"
#include "app/watch.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/victory.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/playback.h"
#include "flow/recorder.h"
#include "flow/replayfolder.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"
#include "video/keys.h"

namespace {

constexpr unsigned int kStartTick = 3000;

struct RecordedGame {
  const char* name;
  uint8_t kind;
  int opponent;
  int hands;
  unsigned int ticks;
};

const RecordedGame kGames[] = {
    {"one player against the computer", kReplayOnePlayer, kAIControl, 1, 12000},
    {"two players on one keyboard", kReplayTwoPlayers, kPlayerControl, 2, 6000},
    {"the one-board game", kReplayOneBoard, kNobodyControl, 1, 12000},
};

const RecordedGame* playing = nullptr;
bool continuedOnce = false, triedToContinue = false;

// The game as the start menu begins it.
void BeginAsTheMenuDoes() {
  BeginFreshMatch();
  InitGame(kPlayerControl, playing->opponent);
  BeginRecording(playing->kind);
  BeginRound(true);
}

void PressHands() {
  const unsigned int t = MTickCount() - kStartTick;
  SDLU_ScriptReleaseAllKeys();
  SDLU_ScriptMouse(10, 10, false);
  // Once a round is lost the hands let go. The first lost round of the one-player
  // game is continued (Escape on the continue page); after that the page's count
  // runs out and clicks away from its buttons end the game over picture and the
  // credits.
  if (role[0] == kLosing || role[1] == kLosing) {
    if (loseStage < 242) return;
    if (!continuedOnce && players == 1 && control[1] == kAIControl) {
      SDLU_ScriptKey(SDLK_ESCAPE, (t & 8) != 0);
      triedToContinue = true;
    } else {
      SDLU_ScriptMouse(10, 10, (t & 8) != 0);
    }
    return;
  }
  if (triedToContinue) continuedOnce = true;
  if (playing->hands >= 1) PressScriptedHand(0, t);
  if (playing->hands >= 2) PressScriptedHand(1, t * 3 + 20);
}

void StopWhenDue() {
  if (MTickCount() - kStartTick >= playing->ticks || showStartMenu) finished = true;
}

// No score and no chain of these games reaches the records, so no name is asked for.
void MakeRecordsOutOfReach() {
  for (HighScore& s : scores) s.score = INT_MAX;
  best.value = INT_MAX;
  evenBetter.value = 0;
}

TEST(Recording, EachKindOfGamePlayedBackEndsAtTheMatchItEndedWith) {
  StartGameScene();
  MakeRecordsOutOfReach();
  std::set<int> outcomes;
  for (const RecordedGame& game : kGames) {
    SCOPED_TRACE(game.name);
    playing = &game;
    continuedOnce = triedToContinue = false;
    lastReplayPath[0] = '\0';
    PlayThroughTheLoop(kStartTick, BeginAsTheMenuDoes, PressHands, StopWhenDue, true);
    SDLU_SetTickHook(nullptr);
    mainLoopFrameHook = nullptr;
    ASSERT_FALSE(Recording());
    const uint64_t endDigest = DigestMatch(match);
    const int endScore[2] = {score[0], score[1]};
    ASSERT_NE(lastReplayPath[0], '\0') << "no replay was kept";

    Replay replay;
    std::string why;
    ASSERT_EQ(LoadReplay(lastReplayPath, &replay, &why), kReplayPlayable) << why;
    EXPECT_EQ(replay.kind, game.kind);
    EXPECT_EQ(replay.finalDigest, endDigest);
    EXPECT_EQ(replay.finalScore[0], endScore[0]);
    EXPECT_EQ(replay.finalScore[1], endScore[1]);
    EXPECT_GT(replay.keys.size(), 20u) << "the hands pressed hardly anything";
    for (const ReplayBreak& e : replay.breaks) outcomes.insert(e.outcome);

    // Played back headless with a match of another game in its place.
    const HighScore keptScores = scores[0];
    const Combo keptBest = best, keptBetter = evenBetter;
    match = Match{};
    finished = false;
    ASSERT_TRUE(BeginPlayback(replay));
    TickInput input;
    uint32_t played = 0;
    while (NextPlaybackTick(&input)) {
      PlayTick(match, input);
      played++;
    }
    EXPECT_TRUE(PlaybackEndedAsRecorded()) << "out of step after " << played << " of " << replay.TickCount();
    EXPECT_EQ(played, replay.TickCount());
    EXPECT_EQ(DigestMatch(match), endDigest);
    EXPECT_EQ(score[0], endScore[0]);
    EXPECT_EQ(score[1], endScore[1]);
    EndPlayback();
    EXPECT_EQ(std::memcmp(&keptScores, &scores[0], sizeof keptScores), 0);
    EXPECT_EQ(std::memcmp(&keptBest, &best, sizeof best), 0);
    EXPECT_EQ(std::memcmp(&keptBetter, &evenBetter, sizeof evenBetter), 0) << "a chain of the replay was submitted";
    showStartMenu = false;
    finished = false;
    // And as --check-replay plays it, through every round's end it holds.
    match = Match{};
    std::string said;
    EXPECT_TRUE(PlayReplayThrough(replay, &said)) << said;
  }
  // Between them the games went on from every kind of round's end.
  EXPECT_TRUE(outcomes.count(kReplayPlayOn)) << "no two-player round was lost and played on";
  EXPECT_TRUE(outcomes.count(kReplayNextRound)) << "no round was won";
  EXPECT_TRUE(outcomes.count(kReplayContinued)) << "no lost round was continued";
  EXPECT_TRUE(outcomes.count(kReplayGameOver)) << "no game ended in play";
}

// The one-board game played through the loop; its replay is at lastReplayPath.
void RecordTheOneBoardGame() {
  StartGameScene();
  MakeRecordsOutOfReach();
  playing = &kGames[2];
  lastReplayPath[0] = '\0';
  PlayThroughTheLoop(kStartTick, BeginAsTheMenuDoes, PressHands, StopWhenDue, true);
  SDLU_SetTickHook(nullptr);
  mainLoopFrameHook = nullptr;
}

TEST(Recording, AReplayWithOneKeyOtherwiseGoesOutOfStep) {
  RecordTheOneBoardGame();
  Replay replay;
  std::string why;
  ASSERT_EQ(LoadReplay(lastReplayPath, &replay, &why), kReplayPlayable) << why;
  ASSERT_GT(replay.keys.size(), 10u);
  // A step sideways the other way.
  size_t moved = replay.keys.size() / 2;
  while (moved < replay.keys.size() && (replay.keys[moved].keys & 3) != 1 && (replay.keys[moved].keys & 3) != 2)
    moved++;
  ASSERT_LT(moved, replay.keys.size());
  // Played through whole, as --check-replay plays the end-to-end runs' replays: the
  // replay as it was kept ends as recorded, the one with a key changed does not.
  finished = false;
  std::string said;
  EXPECT_TRUE(PlayReplayThrough(replay, &said)) << said;
  EXPECT_NE(said.find("ended as recorded"), std::string::npos) << said;
  EXPECT_FALSE(PlayingBack());
  replay.keys[moved].keys ^= 3;
  ASSERT_TRUE(BeginPlayback(replay));
  TickInput input;
  while (NextPlaybackTick(&input)) PlayTick(match, input);
  EXPECT_TRUE(PlaybackOutOfStep());
  EXPECT_FALSE(PlaybackEndedAsRecorded());
  EndPlayback();
  showStartMenu = false;
  finished = false;
  EXPECT_FALSE(PlayReplayThrough(replay, &said));
  EXPECT_NE(said.find("went out of step"), std::string::npos) << said;
}


// The bar's buttons, clicked one after another while the replay is watched, each at a
// tick of the clock counted from the start of the watching; what was played is noted
// on the way.
struct Click {
  unsigned int at;
  int button;
};
const Click kClicks[] = {{30, kBarSpeed4}, {100, kBarPause}, {170, kBarJump}, {200, kBarSpeed1}, {260, kBarBack}};
unsigned int watchStart = 0;
uint32_t playedAt[400] = {};
bool leftByItself = false;

void ClickTheBar() {
  const unsigned int t = MTickCount() - watchStart;
  if (t < 400) playedAt[t] = PlaybackTicksPlayed();
  if (t >= 400 && !leftByItself) {
    leftByItself = true;  // the Back button did not work: the watching is ended here
    finished = true;
  }
  for (const Click& c : kClicks) {
    if (t < c.at || t > c.at + 6) continue;
    const MRect r = ReplayButtonArea(c.button);
    SDLU_ScriptMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2, t < c.at + 3);
    return;
  }
  SDLU_ScriptMouse(600, 20, false);
}

TEST(Watching, EachButtonOfTheBarDoesWhatItsKeyDoes) {
  RecordTheOneBoardGame();
  ASSERT_NE(lastReplayPath[0], '\0');
  finished = false;
  showStartMenu = false;

  // The buttons stand in a row on the bar, apart, below the boards' score windows.
  for (int i = 0; i < kBarButtons; i++) {
    const MRect r = ReplayButtonArea(i);
    EXPECT_GE(r.top, 436);
    EXPECT_LE(r.bottom, 480);
    EXPECT_LE(r.right, 470) << "a button over the stage's name";
    if (i > 0) EXPECT_GT(r.left, ReplayButtonArea(i - 1).right);
  }

  SDLU_ScriptReleaseAllKeys();
  SDLU_ScriptMouse(600, 20, false);
  watchStart = MTickCount();
  std::memset(playedAt, 0, sizeof playedAt);
  leftByItself = false;
  SDLU_SetTickHook(ClickTheBar);
  EXPECT_TRUE(WatchReplay(lastReplayPath));
  SDLU_SetTickHook(nullptr);
  EXPECT_FALSE(leftByItself) << "a click on the Back button did not go back";
  finished = false;
  showStartMenu = false;

  const auto played = [](unsigned int from, unsigned int to) { return playedAt[to] - playedAt[from]; };
  EXPECT_NEAR(played(50, 90), 160u, 12u) << "4x after its button";
  EXPECT_EQ(played(120, 160), 0u) << "paused after its button";
  EXPECT_GE(played(160, 190), kReplayJumpTicks) << "+10 s after its button";
  EXPECT_LE(played(160, 190), kReplayJumpTicks + 4 * 30);
  EXPECT_NEAR(played(215, 250), 35u, 4u) << "1x after its button";
}

// A game left from inside a tick (the pause dialog opened part way through its frames,
// then a quit) never played that tick to its end: the replay ends with the tick before
// and plays back to the match it holds.
TEST(Recording, AGameLeftInsideATickEndsItsReplayWithTheTickBefore) {
  StartGameScene();
  MakeRecordsOutOfReach();
  recordsKept = false;
  match = Match{};
  PinGameTickCount(kStartTick);
  BeginFreshMatch();
  InitGame(kPlayerControl, kAIControl);
  BeginRecording(kReplayOnePlayer);
  BeginRound(false);
  showStartMenu = false;
  finished = false;
  TickInput input;
  for (int t = 0; t < 300; t++) {
    input.tick = static_cast<int32_t>(kStartTick) + t;
    input.keys[0] = static_cast<uint8_t>((t / 7) % 3 == 0 ? 1 : (t % 40 > 34 ? 4 : 0));
    input.keys[1] = 0;
    RecordTick(input);
    PlayTick(match, input);
    RecordTickPlayed();
    ClearStepEvents();
  }
  input.tick++;
  input.keys[0] = 2;  // a key of the tick that is left part way
  lastReplayPath[0] = '\0';
  RecordTick(input);
  UnpinGameTickCount();
  FinishRecording(kReplayEndedFromPause);
  ASSERT_NE(lastReplayPath[0], '\0') << "no replay was kept";
  Replay replay;
  std::string why;
  ASSERT_EQ(LoadReplay(lastReplayPath, &replay, &why), kReplayPlayable) << why;
  EXPECT_EQ(replay.TickCount(), 300u);
  match = Match{};
  std::string said;
  EXPECT_TRUE(PlayReplayThrough(replay, &said)) << said;
}

}  // namespace
