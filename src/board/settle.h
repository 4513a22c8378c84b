// Landing and settling: writing a landed pair into the board, letting loose
// candies and grays fall half a cell a tick, and joining same-coloured neighbours.
// What changed is marked for the screen (board/state.h).
#pragma once

// What a landing bonus pair asks of the layers above the board: the colour a magic
// candy turns into at (x, y), the computer's judgement; and the bomb's blast. The
// start-up installs both.
extern int (*magicColorHook)(int player, int x, int y);
extern void (*grenadeLandedHook)(int player);

void PlaceBlobs(int p);
void DropBlobs(int p);
void ResolveSuction(int p);
