/*
 * Plays the live match and, when a round's end stops it, hands control to an installed hook before
 * play goes on. PlayTick learns of the end from the step's result, PlayWholeFrame from
 * roundEndAsked; each then resumes at the stopped point, not at the frame's start.
 */
#include "flow/tick.h"

#include "chains/victory.h"
#include "flow/players.h"
#include "foundation/gameticks.h"

void (*roundLostHook)(int player) = nullptr;
void (*roundWonHook)(int player) = nullptr;
void (*allStagesWonHook)() = nullptr;

static void TakeOver(int what, int board) {
  switch (what) {
    case kRoundLost:
      if (roundLostHook) roundLostHook(board);
      break;
    case kRoundWon:
      if (roundWonHook) roundWonHook(board);
      break;
    case kAllStagesWon:
      if (allStagesWonHook) allStagesWonHook();
      break;
    default: break;
  }
}

void PlayTick(Match& m, const TickInput& input) {
  StepEnd end = Step(m, input);
  while (end.what != kNoRoundEnd && &m == &match) {
    // The screens run on the clock as the caller keeps it; the tick goes on at the
    // reading they leave.
    const bool wasPinned = GameTickCountIsPinned();
    const int pinnedAt = GameTickCount();
    TakeOver(end.what, end.board);
    TickInput rest = input;
    rest.tick = GameTickCount();
    // The hook may leave the clock pinned or running, so the caller's state is put back; StepOn
    // pins rest.tick itself.
    if (wasPinned) {
      PinGameTickCount(pinnedAt);
    } else {
      UnpinGameTickCount();
    }
    end = StepOn(m, rest, end);
  }
}

bool TakeOverFromARoundsEnd() {
  const RoundEndAsk asked = roundEndAsked;
  if (asked.what == kNoRoundEnd) return false;
  // Cleared before the hook runs, so an ask made during the hook is not wiped afterwards.
  roundEndAsked = {kNoRoundEnd, 0};
  TakeOver(asked.what, asked.board);
  return true;
}

void PlayWholeFrame(const uint8_t keys[2]) {
  for (int at = PlayFrameFrom(keys, 0); at != kWholeFrame;) {
    TakeOverFromARoundsEnd();
    at = PlayFrameFrom(keys, at);
  }
}
