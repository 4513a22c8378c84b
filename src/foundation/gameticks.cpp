#include "foundation/gameticks.h"

int baseTickCount = 0;
int freezeTickCount = 0;
int freezeLevel = 0;
int (*gameClockHook)() = nullptr;

static uint32_t (*s_millisecondClock)() = nullptr;
static bool s_pinned = false;
static int s_pinnedTick = 0;

// The clock as last read. The game reads it many times a second while it runs; a
// longer silence means the process was stopped or the machine slept, and the game
// clock stands still over it, as it does while the game is in the background: the
// falling pairs go on where they were rather than landing all at once.
constexpr uint32_t kClockGapMilliseconds = 500;
static bool s_clockRead = false;
static uint32_t s_lastMilliseconds = 0;

static uint32_t ReadMilliseconds() {
  const uint32_t ms = s_millisecondClock ? s_millisecondClock() : 0;
  if (s_clockRead && ms > s_lastMilliseconds && ms - s_lastMilliseconds > kClockGapMilliseconds && freezeLevel == 0)
    baseTickCount += static_cast<int>(MillisecondsToTicks(ms) - MillisecondsToTicks(s_lastMilliseconds));
  s_clockRead = true;
  s_lastMilliseconds = ms;
  return ms;
}

void SetMillisecondClock(uint32_t (*clock)()) {
  s_millisecondClock = clock;
  s_clockRead = false;
}

unsigned int MillisecondsToTicks(uint32_t ms) {
  // The factor is a single-precision constant, a hair below 0.06: 1000 ms is 59 ticks.
  const float kTicksPerMillisecond = 0.06f;
  return static_cast<unsigned int>(static_cast<double>(ms) * kTicksPerMillisecond);
}

unsigned int MTickCount() { return MillisecondsToTicks(ReadMilliseconds()); }

void InitGameTickCount() {
  baseTickCount = 0;
  freezeTickCount = 0;
  freezeLevel = 0;
}

int GameTickCount() {
  if (s_pinned) return s_pinnedTick;
  if (gameClockHook) return gameClockHook();
  if (freezeLevel < 0) return freezeTickCount - baseTickCount;
  const int now = static_cast<int>(MTickCount());  // first: a gap it finds moves the base
  return now - baseTickCount;
}

void FreezeGameTickCount() {
  // Only the outermost freeze records the tick; a nested one would move the moment the clock
  // stands at.
  if (freezeLevel == 0) freezeTickCount = static_cast<int>(MTickCount());
  freezeLevel--;
}

void UnfreezeGameTickCount() {
  const int now = static_cast<int>(MTickCount());  // read while still frozen: a gap is not counted twice
  freezeLevel++;
  if (freezeLevel >= 0) {
    freezeLevel = 0;
    baseTickCount += now - freezeTickCount;
  }
}

void PinGameTickCount(int tick) {
  s_pinned = true;
  s_pinnedTick = tick;
}

void UnpinGameTickCount() { s_pinned = false; }

bool GameTickCountIsPinned() { return s_pinned; }
