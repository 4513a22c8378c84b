// The 60-per-second tick counter and the freezable game clock.
#pragma once

#include <cstdint>

extern int baseTickCount;    // ticks during which the game clock stood still
extern int freezeTickCount;  // tick count when the clock was frozen
extern int freezeLevel;      // 0 running, -1 frozen once, -2 frozen twice ...

// The millisecond source the tick counter reads: the platform installs its clock at
// start (the tests, their virtual one). Until then the counter stands at 0.
void SetMillisecondClock(uint32_t (*clock)());
unsigned int MTickCount();  // milliseconds x 0.06f, truncated
unsigned int MillisecondsToTicks(uint32_t ms);  // the same conversion for any millisecond count
// While set, the game clock reads this instead (an online match counts its own ticks).
extern int (*gameClockHook)();

void InitGameTickCount();
// The game clock: the tick counter less the ticks it stood still, frozen or not read
// for more than half a second (the process was stopped, the machine slept).
int GameTickCount();
// While a tick of the match is played the game clock reads that tick, whatever the
// real clock does meanwhile; a screen that opens from inside the tick lifts the pin
// while it shows.
void PinGameTickCount(int tick);
void UnpinGameTickCount();
bool GameTickCountIsPinned();
void FreezeGameTickCount();
void UnfreezeGameTickCount();
