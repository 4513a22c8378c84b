#include "boardscene.h"

#include <cstdlib>
#include <cstring>

#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "board/next.h"
#include "board/score.h"
#include "board/state.h"
#include "board/tweak.h"
#include "flow/level.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "support/testsupport.h"
#include "video/blitter.h"
#include "video/gworld.h"

void BoardScene::SetUpTestSuite() {
  StartHeadlessSDL();
  LoadGameResources();
}

void BoardScene::SetUp() {
  SetTickCount(12000);
  InitGameTickCount();
  std::memset(grid, 0, sizeof grid);
  std::memset(suction, 0, sizeof suction);
  std::memset(charred, 0, sizeof charred);
  std::memset(glow, 0, sizeof glow);
  for (int p = 0; p < 2; p++) {
    control[p] = kPlayerControl;
    role[p] = kIdle;
    dropping[p] = magic[p] = grenade[p] = 0;
    anim[p] = 0;
    blobSpin[p] = 0;
    speed[p] = 20;
    xTweak[p] = yTweak[p] = rTweak[p] = 0;
    animTime[p] = blobTime[p] = Now();
    score[p] = displayedScore[p] = 0;
    scoreTime[p] = 0;
    nextStage[p][0] = nextStage[p][1] = 0;
  }
  players = 1;
  level = 1;
}

int BoardScene::Now() { return GameTickCount(); }

void BoardScene::Tick(int n) { AdvanceTicks(static_cast<unsigned int>(n)); }

void BoardScene::Stack(int p, int x, const std::vector<int>& fromFloor) {
  int y = kGridDown - 1;
  for (int code : fromFloor) grid[p][x][y--] = static_cast<signed char>(code);
}

void BoardScene::PutPair(int p, int x, int y, int r, int a, int b, int half) {
  blobX[p] = static_cast<signed char>(x);
  blobY[p] = static_cast<signed char>(y);
  blobR[p] = static_cast<signed char>(r);
  halfway[p] = static_cast<signed char>(half);
  colorA[p] = static_cast<signed char>(a);
  colorB[p] = static_cast<signed char>(b);
  role[p] = kFalling;
  blobTime[p] = animTime[p] = GameTickCount();
}

int BoardScene::EffectsStartedBy(const std::function<void()>& action) {
  if (!MixerIsOpen()) return -1;
  soundOn = true;
  MixerHoldDevice(true);
  static Sint16 buffer[2 * 4096];
  for (int i = 0; i < 200 && MixerActiveVoices() > 0; i++) MixerRender(buffer, 4096);
  const int before = MixerActiveVoices();
  action();
  const int started = MixerActiveVoices() - before;
  MixerHoldDevice(false);
  return started;
}
