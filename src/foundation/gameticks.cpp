#include "foundation/gameticks.h"

int baseTickCount = 0;
int freezeTickCount = 0;
int freezeLevel = 0;
int (*gameClockHook)() = nullptr;

static uint32_t (*s_millisecondClock)() = nullptr;
static bool s_pinned = false;
static int s_pinnedTick = 0;

void SetMillisecondClock(uint32_t (*clock)()) { s_millisecondClock = clock; }

unsigned int MillisecondsToTicks(uint32_t ms) {
  // The factor is a single-precision constant, a hair below 0.06: 1000 ms is 59 ticks.
  const float kTicksPerMillisecond = 0.06f;
  return static_cast<unsigned int>(static_cast<double>(ms) * kTicksPerMillisecond);
}

unsigned int MTickCount() { return MillisecondsToTicks(s_millisecondClock ? s_millisecondClock() : 0); }

void InitGameTickCount() {
  baseTickCount = 0;
  freezeTickCount = 0;
  freezeLevel = 0;
}

int GameTickCount() {
  if (s_pinned) return s_pinnedTick;
  if (gameClockHook) return gameClockHook();
  if (freezeLevel < 0) return freezeTickCount - baseTickCount;
  return static_cast<int>(MTickCount()) - baseTickCount;
}

void FreezeGameTickCount() {
  if (freezeLevel == 0) freezeTickCount = static_cast<int>(MTickCount());
  freezeLevel--;
}

void UnfreezeGameTickCount() {
  freezeLevel++;
  if (freezeLevel >= 0) {
    freezeLevel = 0;
    baseTickCount += static_cast<int>(MTickCount()) - freezeTickCount;
  }
}

void PinGameTickCount(int tick) {
  s_pinned = true;
  s_pinnedTick = tick;
}

void UnpinGameTickCount() { s_pinned = false; }

bool GameTickCountIsPinned() { return s_pinned; }
