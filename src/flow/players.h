// The per-board state machine driven once a frame, fetching each new pair, the
// falling state and the three landed states, and the one-board game's stages.
#pragma once

#include "board/state.h"

void HandlePlayers();

// State handlers, called from HandlePlayers.
void RetrieveBlobs(int p);
void Falling(int p);
void JiggleBlobs(int p);
void FastJiggleBlobs(int p);
void LockdownBlobs(int p);

// What a board's idle effects changed of its look before its step, for the screen to
// draw: the grays' blink and the hints' glow moved on, and the cells of bored
// blinks and of fading scorch.
struct IdleStep {
  bool graysBlinked;
  bool glowed;
  CellMask bored;
  CellMask faded;
};
extern IdleStep idleToShow[2];

// The next pair a board took in its step, for the next window to slide out and then
// forget.
struct NextPull {
  bool pulled;
  signed char a, b;
};
extern NextPull nextPulledToShow[2];

// The one-board game left its last stage behind; the start-up installs the victory.
extern void (*allStagesWonHook)();
