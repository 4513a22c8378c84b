/*
 * Gathers what a tick wants heard or shown into one fixed list, in posting order. Until
 * ClearStepEvents runs, old events stay in front of new ones.
 */
#include "foundation/stepevents.h"

StepEvent stepEvents[kStepEventLimit];
int stepEventCount = 0;

void ClearStepEvents() { stepEventCount = 0; }

static void Post(short kind, int player, int which, int pitch) {
  // The check comes before the write, so a full list keeps its earliest events.
  if (stepEventCount >= kStepEventLimit) return;
  stepEvents[stepEventCount++] =
      StepEvent{kind, static_cast<short>(player), static_cast<short>(which), static_cast<short>(pitch)};
}

void PostSoundEvent(int player, int which, int pitch) { Post(kStepSound, player, which, pitch); }

void PostMusicEvent(int which) { Post(kStepMusic, -1, which, 0); }

void PostMusicSpeedEvent(bool fast) { Post(kStepMusicSpeed, -1, fast ? 1 : 0, 0); }

void PostChatterEvent(bool talking) { Post(kStepChatter, -1, talking ? 1 : 0, 0); }

void PostTutorialEndedEvent() { Post(kStepTutorialEnded, -1, 0, 0); }
