/*
 * Starts SDL and loads the resources once per suite, then resets the shared board globals before
 * each test. Tests may call SetUp again between cases to start over.
 */
#include "boardscene.h"

#include <cstdlib>
#include <cstring>

#include "app/main.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "board/score.h"
#include "board/state.h"
#include "board/tweak.h"
#include "flow/level.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/stepevents.h"
#include "show/nextwindow.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/blitter.h"
#include "video/gworld.h"

void BoardScene::SetUpTestSuite() {
  StartHeadlessSDL();
  LoadGameResources();
}

// The clock is set first because animTime and blobTime are stamped from Now() in the loop.
void BoardScene::SetUp() {
  SetTickCount(12000);
  InitGameTickCount();
  ClearBoards();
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
  // Both boards have kPlayerControl here, so a scenario wanting another opponent sets control[1]
  // afterwards, as CycleTest does.
  players = 1;
  level = 1;
}

int BoardScene::Now() { return GameTickCount(); }

// Counts the rise in active voices: 2 still sounding before the action and 3 after it give 1. Up
// to 200 renders let older sounds finish first. soundOn stays true afterwards.
int BoardScene::EffectsStartedBy(const std::function<void()>& action) {
  if (!MixerIsOpen()) return -1;
  soundOn = true;
  MixerHoldDevice(true);
  static Sint16 buffer[2 * 4096];
  for (int i = 0; i < 200 && MixerActiveVoices() > 0; i++) MixerRender(buffer, 4096);
  const int before = MixerActiveVoices();
  ClearStepEvents();  // what earlier scenes asked to hear is not this action's
  action();
  HearStepEvents();  // what the rules asked to hear, played as a tick's end plays it
  const int started = MixerActiveVoices() - before;
  MixerHoldDevice(false);
  return started;
}
