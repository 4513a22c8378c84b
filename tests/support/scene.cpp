/*
 * Sets up repeatable game scenes: boards written as rows of text, a falling pair put in place,
 * scripted key presses, and the main loop run from fixed seeds and a given tick. It writes the
 * game's global state directly. PlayThroughTheLoop calls its setUp after the seeds, clock and keys
 * are set, so what a scene builds there starts from the same values each time.
 */
#include "support/scene.h"

#include <cstring>

#include "app/main.h"
#include "board/settle.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "flow/level.h"
#include "flow/refresh.h"
#include "foundation/MTypes.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/cells.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "video/playerkeys.h"

void LayBoard(int player, const std::vector<std::string>& rows) {
  std::memset(grid[player], 0, sizeof grid[player]);
  std::memset(suction[player], 0, sizeof suction[player]);
  std::memset(charred[player], 0, sizeof charred[player]);
  std::memset(glow[player], 0, sizeof glow[player]);
  // The rows rest on the bottom: two rows start at kGridDown - 2. With more rows than the grid
  // has, y starts below zero and the topmost are skipped.
  int y = kGridDown - static_cast<int>(rows.size());
  for (const std::string& row : rows) {
    for (int x = 0; y >= 0 && x < kGridAcross && x < static_cast<int>(row.size()); x++) {
      const char c = row[x];
      if (c >= '1' && c <= '7') grid[player][x][y] = static_cast<signed char>(kFirstColor + (c - '1'));
      if (c == 'g') grid[player][x][y] = kGray;
    }
    y++;
  }
  if (playerSurface[player]) {
    // Paint the board layer and let it through to the screen layer, as a new board is.
    RedrawBoardContents(player);
    MRect whole = {0, 0, 312, 144};
    CleanSpriteArea(player, &whole);
  }
}

void ClearBoards() {
  for (int p = 0; p < 2; p++) LayBoard(p, {});
}

// Writes the form LayBoard reads, top row first, each row ended by a newline; a code that is
// neither empty, gray nor a color shows as #.
std::string BoardText(int player) {
  std::string text;
  for (int y = 0; y < kGridDown; y++) {
    for (int x = 0; x < kGridAcross; x++) {
      const int c = grid[player][x][y];
      text += c == kEmpty                                ? '.'
              : c == kGray                               ? 'g'
              : (c >= kFirstColor && c <= kLastColor)    ? static_cast<char>('1' + (c - kFirstColor))
                                                         : '#';
    }
    text += '\n';
  }
  return text;
}

void PlacePair(int player, int x, int y, int r, int a, int b, int half) {
  blobX[player] = static_cast<signed char>(x);
  blobY[player] = static_cast<signed char>(y);
  blobR[player] = static_cast<signed char>(r);
  halfway[player] = static_cast<signed char>(half);
  colorA[player] = static_cast<signed char>(a);
  colorB[player] = static_cast<signed char>(b);
  blobSpin[player] = 0;
  dropping[player] = 0;
  magic[player] = 0;
  grenade[player] = 0;
  role[player] = kFalling;
  // Both times start at the present tick, so a scene that sets the clock must do so before it
  // places the pair.
  blobTime[player] = animTime[player] = GameTickCount();
}

void PressScriptedHand(int player, unsigned int t) {
  // The keys depend on t alone. Each block of 40 ticks gets one number from 0 to 255: block 2 gets
  // 60, so steps is -2, left is pressed in phases 0 to 17, there is no turn, and the drop comes
  // from phase 34.
  const unsigned int phase = t % 40, move = ((t / 40) * 2654435761u) >> 24;
  const int steps = static_cast<int>(move % 6) - 2;  // -2 .. 3 columns
  const MKey* keys = playerKeys[player];
  // One column takes 6 ticks, two 18 and three 30, so moving ends before the turn at phase 30.
  // Zero is set apart because -6 would wrap to a huge unsigned count.
  const unsigned int held = steps == 0 ? 0 : 12 * (steps < 0 ? -steps : steps) - 6;
  if (phase < held) {
    SDLU_ScriptKey(keys[steps < 0 ? kLeftKey : kRightKey], true);
  } else if (phase >= 30 && phase < 33 && (move & 64)) {
    SDLU_ScriptKey(keys[kRotateKey], true);
  } else if (phase >= 34) {
    SDLU_ScriptKey(keys[kDropKey], true);
  }
}

void BeginSceneGame(SceneGame game, int startLevel) {
  switch (game) {
    case kSceneComputers: InitGame(kAIControl, kAIControl); break;
    case kSceneOnePlayer: InitGame(kPlayerControl, kAIControl); break;
    case kSceneTwoPlayers: InitGame(kPlayerControl, kPlayerControl); break;
    case kSceneOneBoard: InitGame(kPlayerControl, kNobodyControl); break;
    case kSceneTutorial: InitGame(kAutoControl, kNobodyControl); break;
  }
  level = game == kSceneTutorial ? 14 : startLevel;
  BeginRound(false);
  if (game == kSceneTutorial) InitTutorial();
}

void PlayThroughTheLoop(unsigned int startTick, void (*setUp)(), void (*pressKeys)(), void (*afterTurn)(),
                        bool sleeping) {
  internalRandomSeed = 4242;
  cosmeticRandomSeed = 77;
  SetTickCount(startTick);
  std::memcpy(playerKeys, defaultPlayerKeys, sizeof playerKeys);
  SDLU_ScriptReleaseAllKeys();
  setUp();
  RefreshAll();
  showStartMenu = false;
  finished = false;
  // Neither hook is taken out here after the loop returns.
  SDLU_SetTickHook(pressKeys);
  mainLoopFrameHook = afterTurn;
  sleepWhenIdle = sleeping;
  RunMainLoop();
}
