// The application: start-up, the frame loop with its pause path, and the whole
// program that the entry point runs.
#pragma once

#include <cstdint>

void Initialize();
void ReserveMonitor();
void ReleaseMonitor();
int QuarvelMain(int argc, char* argv[]);  // the whole program; the entry point calls it
void RunMainLoop();                        // the frame loop until `finished`
void RunOneFrame();                        // one pass of the frame loop (scenario tests drive it)
// The pause path: the clock frozen, the pause dialog, the boards shown again.
void PauseGame();

// The loop sleeps until the next tick when a frame found nothing due; off, it spins
// through frames as fast as it can (the tests compare the two, tick by tick).
extern bool sleepWhenIdle;
// A full repaint asked for during a frame (DoFullRepaint points at NeedRefresh while
// the frame runs), made once at its end.
extern bool needsRefresh;
void NeedRefresh();
// Called after every frame of RunMainLoop when set (tests watch the loop with it).
extern void (*mainLoopFrameHook)();
