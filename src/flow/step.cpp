#include "flow/step.h"

#include "board/settle.h"
#include "chains/bonus.h"
#include "chains/victory.h"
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

// The first of the events of the frame being played.
static int frameFirstEvent = 0;
// The match as the frame a round's end stopped began, to tell whether it found
// anything due once it is played to its end.
static Match stoppedFrameBefore;

int PlayFrameFrom(const uint8_t keys[2], int from) {
  if (from == 0) {
    frameFirstEvent = stepEventCount;
    CountHeldKeys(keys);
  }
  const int at = HandlePlayersFrom(from);
  if (at != kWholeFrame) return at;
  UpdateBalloon();
  if (frameShow.afterFrame) frameShow.afterFrame(frameFirstEvent);
  return kWholeFrame;
}

static StepEnd PlayTheTick(Match& m, const TickInput& input, int from, int frames) {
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
  StepEnd end = {kNoRoundEnd, 0, kWholeFrame, frames};
  // A frame that changed nothing but the keys' hold counters found nothing due.
  Match before;
  if (from != 0) before = stoppedFrameBefore;
  while (end.frames < kFramesPerTickLimit) {
    if (from == 0) before = match;
    const int at = PlayFrameFrom(input.keys, from);
    if (at != kWholeFrame) {
      end.what = roundEndAsked.what;
      end.board = roundEndAsked.board;
      end.at = at;
      roundEndAsked = {kNoRoundEnd, 0};
      stoppedFrameBefore = before;
      break;
    }
    from = 0;
    end.frames++;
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
  return end;
}

StepEnd Step(Match& m, const TickInput& input) { return PlayTheTick(m, input, 0, 0); }

StepEnd StepOn(Match& m, const TickInput& input, const StepEnd& from) {
  if (from.what == kNoRoundEnd) return from;
  return PlayTheTick(m, input, from.at, from.frames);
}
