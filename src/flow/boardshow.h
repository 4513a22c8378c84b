// The boards on the screen: their windows' places, the keys read for them, and what
// the screen draws around each frame's board steps from the state and what the steps
// left (the frame's show of flow/step).
#pragma once

#include "foundation/MTypes.h"

extern MRect playerWindowZRect;  // a board window at the origin: 288 tall, 144 wide

void InitPlayers();
// Reads the keyboard and the gamepads and counts one frame of the hold counters.
void CheckKeys();
// The next window slides out the pair the board took in its last step, if it did.
void ShowPulledNext(int p);
// What the step's events from `firstEvent` on ask of the screen at once: the portrait
// talks while the tutorial's balloon types, and the screen fades at the tutorial's end.
void ShowFrameEvents(int firstEvent);
// Puts up the frame's show: from now on every step is drawn.
void InstallFrameShow();
