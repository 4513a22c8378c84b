// A tick as the game plays it: the step, and after it what a round's end leads to (the
// continue page, game over, name entry, the next stage, the last stage's victory),
// opened on the real clock before the rest of the tick is played at the clock's
// reading then.
#pragma once

#include "flow/step.h"

// What follows a round's end: the loser's board has fallen away, or the keyboard
// winner's tally is done; and the one-board game's last stage left behind. The
// start-up installs them (a replay puts its own in place of the first two).
extern void (*roundLostHook)(int player);
extern void (*roundWonHook)(int player);
extern void (*allStagesWonHook)();

// Plays a tick of `m` through to its end. A round's end of the live match opens what
// follows it; one of another match leaves it standing where it ended.
void PlayTick(Match& m, const TickInput& input);
// Opens what follows the round's end a board's step asked for, if one did, and
// forgets the ask; true when there was one.
bool TakeOverFromARoundsEnd();
// A frame of the live match with the keys held now, on the clock as it runs, through
// what any round's end leads to.
void PlayWholeFrame(const uint8_t keys[2]);
