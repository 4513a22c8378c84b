/*
 * Puts both players into the same known state before each chain test, with the clock set first
 * because later steps read it, and can save a board's sprite layer as a picture.
 */
#include "boardfixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/score.h"
#include "board/settle.h"
#include "board/state.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "show/graymonitor.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"

void ChainsTest::SetUp() {
  LoadGameResources();
  SetTickCount(10000);
  for (int p = 0; p < 2; p++) {
    LayBoard(p, {});
    std::memset(death[p], 0, sizeof death[p]);
    chain[p] = 1;
    zapIteration[p] = 0;
    zapScoreFrame[p] = 36;
    grenadeFrame[p] = 15;
    score[p] = 0;
    difficulty[p] = 90;
    // Starting in the zap role lets a test lay a board and call ZapBlobs straight away.
    role[p] = kZapBlobs;
    control[p] = kAIControl;
    magic[p] = grenade[p] = 0;
    halfway[p] = 0;
    std::memset(&potentialCombo[p], 0, sizeof potentialCombo[p]);
    lockGrays[p] = 0;
    // The two overrides below change this player's copy, leaving the table entry intact.
    character[p] = characterTable[1];
    character[p].hints = 0;
    character[p].zapStyle = 0;
    grayMonitorVisible[p] = true;
    blobTime[p] = GameTickCount();
  }
  // Needs the clock already set: the second board's shimmer starts 60 ticks on, at 10060.
  InitGrays();
  players = 2;
  level = 1;
}

void ChainsTest::Shot(int player, const char* name) {
  const char* folder = std::getenv("QUARVEL_SHOT_DIR");
  if (!folder) return;
  std::string path = std::string(folder) + "/" + name + ".bmp";
  SDL_SaveBMP(playerSpriteSurface[player], path.c_str());
}
