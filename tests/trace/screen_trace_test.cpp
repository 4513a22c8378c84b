// The screen trace: seeded games of every kind played through the real main loop
// (computer against computer on several stages and levels, one player against the
// computer and two players from scripted keys, the one-board game, the tutorial).
// At the end of every tick the whole screen and the rules' state are hashed, and the
// hashes are held, tick by tick, against the trace kept beside this file. The first
// tick whose screen differs is written out as a picture, with the last tick that
// still agreed, so the change can be looked at.
//
// QUARVEL_RECORD_TRACE=1 writes the trace afresh (only for a change of the game's
// looks that was meant).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/main.h"
#include "board/pieces.h"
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
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"

namespace {

constexpr unsigned int kStartTick = 30000;

struct TickTrace {
  uint32_t tick;    // ticks since the game began
  uint32_t screen;  // the game's whole screen
  uint32_t rules;   // the boards, the pairs, the scores and the random sources
};

uint64_t Mix(uint64_t h, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

uint32_t Fold(uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 32)); }

uint32_t HashScreen() {
  uint64_t h = 1469598103934665603ull;
  const SDL_Surface* s = frontSurface;
  for (int y = 0; y < s->h; y++) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x + 8 <= s->w * 2; x += 8) {
      uint64_t word;
      std::memcpy(&word, row + x, 8);
      h = (h ^ word) * 1099511628211ull;
    }
  }
  return Fold(h);
}

// What the rules hold, read through the names every module uses.
uint32_t HashRules() {
  uint64_t h = 1469598103934665603ull;
  h = Mix(h, grid, sizeof grid);
  h = Mix(h, suction, sizeof suction);
  h = Mix(h, charred, sizeof charred);
  h = Mix(h, glow, sizeof glow);
  const signed char* perPlayer[] = {colorA, colorB, blobX, blobY, blobR, halfway, blobSpin, speed,
                                    dropping, magic, grenade, anim, role, control, nextA, nextB};
  for (const signed char* a : perPlayer) h = Mix(h, a, 2);
  h = Mix(h, blobTime, sizeof blobTime);
  h = Mix(h, chain, sizeof chain);
  h = Mix(h, score, sizeof score);
  h = Mix(h, unallocatedGrays, sizeof unallocatedGrays);
  h = Mix(h, lockGrays, sizeof lockGrays);
  h = Mix(h, grays, sizeof grays);
  h = Mix(h, randomSeed, sizeof randomSeed);
  h = Mix(h, &internalRandomSeed, sizeof internalRandomSeed);
  h = Mix(h, &level, sizeof level);
  return Fold(h);
}

// The games traced: what each sets up, as the start menu would, how many players'
// hands press keys, and how long it is followed.
struct Scene {
  const char* name;
  void (*setUp)();
  int hands;
  unsigned int ticks;
};

const Scene kScenes[] = {
    {"computers-level-2", [] { BeginSceneGame(kSceneComputers, 2); }, 0, 2400},
    {"computers-level-6", [] { BeginSceneGame(kSceneComputers, 6); }, 0, 2400},
    {"computers-level-11", [] { BeginSceneGame(kSceneComputers, 11); }, 0, 2400},
    // The computer's board all but full: its round is lost at once, the player wins,
    // and the next stage begins.
    {"round-won", [] {
       BeginSceneGame(kSceneOnePlayer, 4);
       std::vector<std::string> rows;
       for (int r = 0; r < 11; r++) rows.push_back(r % 2 ? "231231" : "123123");
       LayBoard(1, rows);
     }, 1, 2400},
    {"one-player", [] { BeginSceneGame(kSceneOnePlayer); }, 1, 2400},
    {"two-players", [] { BeginSceneGame(kSceneTwoPlayers); }, 2, 2400},
    {"one-board", [] { BeginSceneGame(kSceneOneBoard); }, 1, 2400},
    {"tutorial", [] { BeginSceneGame(kSceneTutorial); }, 0, 2400},
};

int handsPlaying = 0;

void PressHands() {
  const unsigned int t = MTickCount() - kStartTick;
  SDLU_ScriptReleaseAllKeys();
  if (handsPlaying >= 1) PressScriptedHand(0, t);
  if (handsPlaying >= 2) PressScriptedHand(1, t + 20);
}

// The run being traced, in the child: the last frame of each tick stands for it.
const Scene* tracing = nullptr;
std::map<uint32_t, TickTrace> traced;
std::vector<uint8_t> lastScreen, screenBefore;
uint32_t lastTick = 0;
// When a tick is given, the screens at it and at the tick traced before it are written.
uint32_t writeTick = UINT32_MAX;
std::string writePrefix;

void SaveScreenPixels(std::vector<uint8_t>* into) {
  const SDL_Surface* s = frontSurface;
  into->resize(static_cast<size_t>(s->h) * s->pitch);
  std::memcpy(into->data(), s->pixels, into->size());
}

void WriteScreenPixels(const std::vector<uint8_t>& pixels, const std::string& path) {
  SDL_Surface* s = frontSurface;
  std::vector<uint8_t> now;
  SaveScreenPixels(&now);
  std::memcpy(s->pixels, pixels.data(), pixels.size());
  SDL_SaveBMP(s, path.c_str());
  std::memcpy(s->pixels, now.data(), now.size());
}

void AfterFrame() {
  const uint32_t t = MTickCount() - kStartTick;
  if (t >= tracing->ticks || showStartMenu) {
    finished = true;
    return;
  }
  if (writeTick != UINT32_MAX) {
    if (t != lastTick) screenBefore.swap(lastScreen);
    SaveScreenPixels(&lastScreen);
    if (t == writeTick) {
      if (!screenBefore.empty()) WriteScreenPixels(screenBefore, writePrefix + "-agreed.bmp");
      WriteScreenPixels(lastScreen, writePrefix + "-differs.bmp");
    }
  }
  lastTick = t;
  traced[t] = TickTrace{t, HashScreen(), HashRules()};
}

void TraceInThisProcess(const Scene& scene) {
  tracing = &scene;
  handsPlaying = scene.hands;
  PlayThroughTheLoop(kStartTick, scene.setUp, PressHands, AfterFrame, true);
}

// Each scene plays in a child forked from the same loaded game, so every scene starts
// from the same state, down to every module's private timers.
std::vector<TickTrace> TraceScene(const Scene& scene, uint32_t pictureTick, const std::string& prefix) {
  setenv("SDL_AUDIODRIVER", "none", 1);
  LoadGameResources();
  std::vector<TickTrace> trace;
  FILE* out = std::tmpfile();
  if (!out) return trace;
  const pid_t child = fork();
  if (child == 0) {
    writeTick = pictureTick;
    writePrefix = prefix;
    TraceInThisProcess(scene);
    for (const auto& entry : traced) std::fwrite(&entry.second, sizeof entry.second, 1, out);
    std::fflush(out);
    _exit(0);
  }
  int status = 0;
  const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ended) {
    std::rewind(out);
    TickTrace entry;
    while (std::fread(&entry, sizeof entry, 1, out) == 1) trace.push_back(entry);
  }
  std::fclose(out);
  return trace;
}

// Pictures of a difference go to screen-trace/ in the folder the test runs in,
// which outlives the test's scratch folder.
std::string TraceFolder() {
  mkdir("screen-trace", 0755);
  char here[4096];
  if (!getcwd(here, sizeof here)) return "";
  return std::string(here) + "/screen-trace/";
}

// The kept trace: a line "= scene" opens each scene, then one line a tick,
// "tick screen rules", the hashes in hex.
std::map<std::string, std::vector<TickTrace>> ReadKeptTrace() {
  std::map<std::string, std::vector<TickTrace>> kept;
  FILE* in = std::fopen(QUARVEL_TRACE_FILE, "r");
  if (!in) return kept;
  char line[128];
  std::vector<TickTrace>* scene = nullptr;
  while (std::fgets(line, sizeof line, in)) {
    char name[64];
    TickTrace entry;
    if (std::sscanf(line, "= %63s", name) == 1) {
      scene = &kept[name];
    } else if (scene && std::sscanf(line, "%" SCNu32 " %" SCNx32 " %" SCNx32, &entry.tick, &entry.screen,
                                    &entry.rules) == 3) {
      scene->push_back(entry);
    }
  }
  std::fclose(in);
  return kept;
}

void WriteKeptTrace(const std::map<std::string, std::vector<TickTrace>>& traces) {
  FILE* out = std::fopen(QUARVEL_TRACE_FILE, "w");
  ASSERT_NE(out, nullptr);
  for (const Scene& scene : kScenes) {
    std::fprintf(out, "= %s\n", scene.name);
    for (const TickTrace& e : traces.at(scene.name))
      std::fprintf(out, "%" PRIu32 " %08" PRIx32 " %08" PRIx32 "\n", e.tick, e.screen, e.rules);
  }
  std::fclose(out);
}

TEST(ScreenTrace, EveryTickOfEveryKindOfGameShowsTheKeptScreen) {
  const char* record = std::getenv("QUARVEL_RECORD_TRACE");
  if (record && record[0] == '1') {
    std::map<std::string, std::vector<TickTrace>> traces;
    for (const Scene& scene : kScenes) traces[scene.name] = TraceScene(scene, UINT32_MAX, "");
    WriteKeptTrace(traces);
    GTEST_SKIP() << "the trace was written afresh to " << QUARVEL_TRACE_FILE;
  }
  const auto kept = ReadKeptTrace();
  ASSERT_FALSE(kept.empty()) << "no trace could be read from " << QUARVEL_TRACE_FILE;
  size_t ticksCompared = 0;
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    ASSERT_EQ(kept.count(scene.name), 1u);
    const std::vector<TickTrace>& want = kept.at(scene.name);
    const std::vector<TickTrace> got = TraceScene(scene, UINT32_MAX, "");
    ASSERT_GE(got.size(), scene.ticks / 2) << "the game ended too soon";
    size_t i = 0;
    for (; i < want.size() && i < got.size(); i++) {
      if (want[i].tick == got[i].tick && want[i].screen == got[i].screen && want[i].rules == got[i].rules) continue;
      const std::string prefix = TraceFolder() + scene.name + "-tick" + std::to_string(got[i].tick);
      TraceScene(scene, got[i].tick, prefix);
      ADD_FAILURE() << "tick " << got[i].tick << " (kept: tick " << want[i].tick << "): "
                    << (want[i].tick != got[i].tick ? "a tick was played that the kept game did not play"
                        : want[i].rules != got[i].rules ? "the rules' state differs"
                                                        : "the screen differs, the rules agree")
                    << "; the screen is in " << prefix << "-differs.bmp, the tick before it in " << prefix
                    << "-agreed.bmp";
      break;
    }
    ticksCompared += i;
    if (i == want.size() || i == got.size()) {
      EXPECT_EQ(got.size(), want.size()) << "the games ended at other ticks";
    }
  }
  std::printf("%zu ticks compared\n", ticksCompared);
}

}  // namespace
