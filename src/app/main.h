// The application: start-up, the frame loop with its pause path, and the whole
// program that the entry point runs.
#pragma once

#include <cstdint>

void Initialize();
void ReserveMonitor();
void ReleaseMonitor();
int QuarvelMain(int argc, char* argv[]);  // the whole program; the entry point calls it
void RunMainLoop();                        // the loop, a tick at a time, until `finished`
void RunOneFrame();                        // one frame of play (scenario tests drive it)
struct TickInput;
// One tick of the match with the given keys; then what it asked to be heard, and the
// full repaint it asked for.
void PlayMatchTick(const TickInput& input);
// Plays the effects and songs the ticks asked for, in order, and empties their list.
void HearStepEvents();
// The pause path: the clock frozen, the pause dialog, the boards shown again.
void PauseGame();

// The loop plays each tick once and sleeps until the next; off, it spins, playing
// the tick again as fast as it can (the tests compare the two, tick by tick).
extern bool sleepWhenIdle;
// A full repaint asked for during a frame (DoFullRepaint points at NeedRefresh while
// the frame runs), made once at its end.
extern bool needsRefresh;
void NeedRefresh();
// Called after every tick of RunMainLoop when set (tests watch the loop with it).
extern void (*mainLoopFrameHook)();
