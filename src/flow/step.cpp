#include "flow/step.h"

#include "board/settle.h"
#include "chains/bonus.h"
#include "control/control.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "foundation/stepevents.h"

uint64_t framesPlayed = 0;
FrameShow frameShow = {};

void ConnectRules() {
  magicColorHook = BestColor;
  grenadeLandedHook = PlaceGrenade;
}

void PlayFrame(const uint8_t keys[2]) {
  const int firstEvent = stepEventCount;
  CountHeldKeys(keys);
  HandlePlayers();
  UpdateBalloon();
  if (frameShow.afterFrame) frameShow.afterFrame(firstEvent);
}

void Step(Match& m, const TickInput& input) {
  // The modules play the match through their names for its fields, which are bound
  // to `match`; another match is played there and copied back, and the live one put
  // back in its place.
  const bool elsewhere = &m != &match;
  Match live;
  const int eventsBefore = stepEventCount;
  if (elsewhere) {
    live = match;
    match = m;
  }
  const bool wasPinned = GameTickCountIsPinned();
  const int pinnedBefore = GameTickCount();
  PinGameTickCount(input.tick);
  // A frame that changed nothing but the keys' hold counters found nothing due.
  Match before;
  for (int frame = 0; frame < kFramesPerTickLimit; frame++) {
    before = match;
    PlayFrame(input.keys);
    framesPlayed++;
    // A game that ended, or went back to the menu, plays no more of it.
    if (finished || showStartMenu || SameMatchButKeys(match, before)) break;
  }
  if (wasPinned) {
    PinGameTickCount(pinnedBefore);
  } else {
    UnpinGameTickCount();
  }
  if (elsewhere) {
    m = match;
    match = live;
    stepEventCount = eventsBefore;
  }
}
