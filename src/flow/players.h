// The per-board state machine driven once a frame, fetching each new pair, the
// falling state and the three landed states.
#pragma once

#include "foundation/MTypes.h"

extern MRect playerWindowZRect;  // a board window at the origin: 288 tall, 144 wide

void InitPlayers();
void HandlePlayers();
// Reads the keyboard and the gamepads and counts one frame of the hold counters.
void CheckKeys();

// State handlers, called from HandlePlayers.
void RetrieveBlobs(int p);
void Falling(int p);
void JiggleBlobs(int p);
void FastJiggleBlobs(int p);
void LockdownBlobs(int p);
