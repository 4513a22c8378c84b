// The per-board state machine driven once a frame, fetching each new pair, the
// falling state and the three landed states, and the one-board game's stages.
#pragma once

#include "board/state.h"

// Both boards' part of a frame, through any round's end.
void HandlePlayers();
// Where a frame stands: 0 its start, 2p + 1 just after board p's state machine took its
// step (the screen has not drawn it yet), kWholeFrame its end.
constexpr int kWholeFrame = 4;
// Plays both boards' part of a frame from `from` on; stops, and returns where, as a
// board's step asks for a round's end (chains/victory.h), else returns kWholeFrame.
int HandlePlayersFrom(int from);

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
