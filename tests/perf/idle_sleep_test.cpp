// The main loop sleeps until the next tick when a frame found nothing due. Every
// handler waits for its own time stamp, so the game must go exactly as it does when
// the loop spins through frames as fast as it can: the same scripted game is played
// through the real loop both ways and compared tick by tick, boards, pairs, scores,
// the random source and the picture on the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main.h"
#include "board/score.h"
#include "board/state.h"
#include "chains/grays.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "flow/level.h"
#include "flow/refresh.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/opponent.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"

namespace {

constexpr unsigned int kStartTick = 20000;
constexpr unsigned int kGameTicks = 60 * 60;   // a minute of play at most
constexpr unsigned int kLeastTicks = 60 * 30;  // and half a minute at least

struct Snapshot {
  signed char grid[2][kGridAcross][kGridDown];
  signed char suction[2][kGridAcross][kGridDown];
  signed char charred[2][kGridAcross][kGridDown];
  signed char glow[2][kGridAcross][kGridDown];
  signed char pair[2][10];
  int blobTime[2], animTime[2], chain[2], score[2], grays[2];
  int script[4];  // the tutorial's step and wait, the balloon's next character and time
  int portrait[3];
  int levelAndDifficulty[3];
  uint32_t seed;
  uint64_t screen;  // a hash of the game's screen
};

const char* const kFieldNames[] = {"grid", "suction", "charred", "glow", "pair", "timers, chain, score or grays",
                                   "tutorial script or balloon", "portrait", "level or difficulty", "random source",
                                   "screen"};

uint64_t HashScreen() {
  uint64_t h = 1469598103934665603ull;
  SDL_Surface* s = frontSurface;
  for (int y = 0; y < s->h; y++) {
    uint64_t word;
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x + 8 <= s->w * 2; x += 8) {
      std::memcpy(&word, row + x, 8);
      h = (h ^ word) * 1099511628211ull;
    }
  }
  return h;
}

Snapshot Take() {
  Snapshot s;
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.grid, grid, sizeof grid);
  std::memcpy(s.suction, suction, sizeof suction);
  std::memcpy(s.charred, charred, sizeof charred);
  std::memcpy(s.glow, ::glow, sizeof ::glow);
  for (int p = 0; p < 2; p++) {
    const signed char pair[10] = {colorA[p], colorB[p], blobX[p], blobY[p], blobR[p],
                                  halfway[p], blobSpin[p], role[p], magic[p], grenade[p]};
    std::memcpy(s.pair[p], pair, sizeof pair);
    s.blobTime[p] = ::blobTime[p];
    s.animTime[p] = ::animTime[p];
    s.chain[p] = ::chain[p];
    s.score[p] = ::score[p];
    s.grays[p] = unallocatedGrays[p] + lockGrays[p];
  }
  s.script[0] = autoPattern ? static_cast<int>(autoPattern - tutorialPattern) : -1;
  s.script[1] = tutorialTime;
  s.script[2] = balloonChar ? static_cast<int>(balloonChar - balloonMsg) : -1;
  s.script[3] = balloonTime;
  s.portrait[0] = opponentMood;
  s.portrait[1] = opponentFrame;
  s.portrait[2] = opponentTime;
  s.levelAndDifficulty[0] = level;
  s.levelAndDifficulty[1] = difficulty[0];
  s.levelAndDifficulty[2] = difficulty[1];
  s.seed = internalRandomSeed;
  s.screen = HashScreen();
  return s;
}

// The first field in which two snapshots differ, or "" when they agree.
std::string Difference(const Snapshot& a, const Snapshot& b) {
  const size_t offsets[] = {offsetof(Snapshot, grid),     offsetof(Snapshot, suction),
                            offsetof(Snapshot, charred),  offsetof(Snapshot, glow),
                            offsetof(Snapshot, pair),     offsetof(Snapshot, blobTime),
                            offsetof(Snapshot, script),   offsetof(Snapshot, portrait),
                            offsetof(Snapshot, levelAndDifficulty), offsetof(Snapshot, seed),
                            offsetof(Snapshot, screen),   sizeof(Snapshot)};
  const char* pa = reinterpret_cast<const char*>(&a);
  const char* pb = reinterpret_cast<const char*>(&b);
  for (int i = 0; i < 11; i++)
    if (std::memcmp(pa + offsets[i], pb + offsets[i], offsets[i + 1] - offsets[i]) != 0) return kFieldNames[i];
  return "";
}

std::string PairText(const Snapshot& s) {
  std::string text;
  for (int p = 0; p < 2; p++) {
    text += " [";
    for (signed char v : s.pair[p]) text += std::to_string(v) + " ";
    text += "]";
  }
  return text;
}

int handsPlaying = 1;

void ScriptKeys() {
  const unsigned int t = MTickCount() - kStartTick;
  SDLU_ScriptReleaseAllKeys();
  if (handsPlaying >= 1) PressScriptedHand(0, t);
  if (handsPlaying >= 2) PressScriptedHand(1, t + 20);
}

// The games compared: what each sets up, as the start menu would, and how many
// players' hands press keys.
struct Scene {
  const char* name;
  void (*setUp)();
  int hands;
  int boards;  // boards in play, from the left
} const kScenes[] = {
    {"a round against the computer", [] {
       InitGame(kPlayerControl, kAIControl);
       BeginRound(false);
     }, 1, 2},
    {"the tutorial", [] {
       InitGame(kAutoControl, kNobodyControl);
       level = 14;
       BeginRound(false);
       InitTutorial();
     }, 0, 1},
    {"a two-player round, from the difficulty choice on", [] {
       InitGame(kPlayerControl, kPlayerControl);
       BeginRound(false);
     }, 2, 2},
    {"the one-board game", [] {
       InitGame(kPlayerControl, kNobodyControl);
       BeginRound(false);
     }, 1, 1},
};

// The run being recorded: a snapshot after the last frame of every tick.
struct LoopRun {
  std::vector<Snapshot> ticks;
  unsigned int frames = 0;
  unsigned int framesPerMs = 0;  // frames a millisecond while the loop spins; 0 = sleeping loop
} *current;

void AfterFrame() {
  LoopRun& run = *current;
  run.frames++;
  const unsigned int t = MTickCount() - kStartTick;
  // The comparison ends before a lost round's dialogs, which wait for a player.
  if (t >= kGameTicks || showStartMenu || role[0] == kLosing || role[1] == kLosing) {
    // The frame that ended the comparison is its last tick.
    if (t < kGameTicks) {
      if (run.ticks.size() <= t) run.ticks.resize(t + 1);
      run.ticks[t] = Take();
    }
    finished = true;
    return;
  }
  // A spinning loop runs `framesPerMs` frames each millisecond; a sleeping one sleeps
  // into the next tick once a frame found nothing due.
  const Uint32 cost = run.framesPerMs && run.frames % run.framesPerMs == 0 ? 1 : 0;
  if (!run.framesPerMs || MillisecondsToTicks(SDLU_GetTicks() + cost) != MTickCount()) {
    if (run.ticks.size() <= t) run.ticks.resize(t + 1);
    run.ticks[t] = Take();
  }
  SDLU_AdvanceVirtualClock(cost);
}

void PlayInThisProcess(LoopRun& run, const Scene& scene) {
  current = &run;
  handsPlaying = scene.hands;
  PlayThroughTheLoop(kStartTick, scene.setUp, ScriptKeys, AfterFrame, run.framesPerMs == 0);
}

// Each run plays in a child process forked from the same loaded game, so the two
// start from exactly the same state, down to every module's private timers.
LoopRun PlayScriptedGame(const Scene& scene, unsigned int framesPerMs) {
  // No audio device: the game runs silent, and no mixer thread can hold a lock
  // across the fork. The boards do not depend on the sound.
  setenv("SDL_AUDIODRIVER", "none", 1);
  LoadGameResources();
  LoopRun run;
  run.framesPerMs = framesPerMs;
  FILE* out = std::tmpfile();
  if (!out) return run;
  const pid_t child = fork();
  if (child == 0) {
    PlayInThisProcess(run, scene);
    const size_t count = run.ticks.size();
    std::fwrite(&run.frames, sizeof run.frames, 1, out);
    std::fwrite(&count, sizeof count, 1, out);
    if (count) std::fwrite(run.ticks.data(), sizeof(Snapshot), count, out);
    std::fflush(out);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fclose(out);
    return run;
  }
  std::rewind(out);
  size_t count = 0;
  if (std::fread(&run.frames, sizeof run.frames, 1, out) == 1 && std::fread(&count, sizeof count, 1, out) == 1) {
    run.ticks.resize(count);
    if (count && std::fread(run.ticks.data(), sizeof(Snapshot), count, out) != count) run.ticks.clear();
  }
  std::fclose(out);
  return run;
}

TEST(IdleSleep, TheSleepingLoopPlaysTickForTickAsTheSpinningLoop) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const LoopRun sleeping = PlayScriptedGame(scene, 0);
    const size_t played = sleeping.ticks.size();
    ASSERT_GE(played, kLeastTicks) << "the game ended too soon to compare much";
    // Sleeping, the loop runs a frame a tick, and one more for each step that made
    // the next one due at once: a few, never a spin.
    EXPECT_LE(sleeping.frames, 3 * played);

    // The game was a real one: the boards in play took pairs and candies vaporized
    // (the players' keys or the script moved them), and the tutorial spoke.
    const Snapshot& last = sleeping.ticks.back();
    for (int p = 0; p < scene.boards; p++) {
      int filled = 0;
      for (int x = 0; x < kGridAcross; x++)
        for (int y = 0; y < kGridDown; y++) filled += last.grid[p][x][y] != kEmpty;
      EXPECT_GT(filled, 6) << "board " << p;
    }
    EXPECT_GT(last.score[0] + last.score[1], 0);
    if (scene.hands == 0) EXPECT_GT(last.script[0], 20) << "the tutorial's script hardly moved";
    if (scene.hands == 2) EXPECT_NE(last.pair[1][7], kChooseDifficulty) << "the difficulty was never chosen";

    // A loop that spins a frame a millisecond, and one that spins eight.
    for (unsigned int framesPerMs : {1u, 8u}) {
      SCOPED_TRACE(std::to_string(framesPerMs) + " frames a millisecond");
      const LoopRun spinning = PlayScriptedGame(scene, framesPerMs);
      EXPECT_GT(spinning.frames, 10 * played) << "the loop without its sleep should spin many frames a tick";
      for (size_t t = 0; t < sleeping.ticks.size() && t < spinning.ticks.size(); t++) {
        const std::string field = Difference(sleeping.ticks[t], spinning.ticks[t]);
        ASSERT_EQ(field, "") << "the games part at tick " << t << PairText(sleeping.ticks[t]) << " sleeping,"
                             << PairText(spinning.ticks[t]) << " spinning";
      }
      EXPECT_EQ(spinning.ticks.size(), sleeping.ticks.size()) << "the games ended at different ticks";
    }
  }
}

}  // namespace
