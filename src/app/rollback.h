// Playing ahead of the other player's keys. An online match plays each tick when its
// time comes, with the other player's keys guessed when they have not come yet (the
// last ones held on). Every tick played is kept for a while: the match as it stood
// after it, its digest, the keys it was played with and what it gave to hear; before
// a tick is played on a guess, the pictures of the boards are kept with the tick
// before it. When the keys of a tick come and differ from the guess, the match and
// its pictures are put back to the tick before and the ticks since are played again,
// silently but for what was not heard the first time; the windows they may have
// changed are then painted again from the match.
#pragma once

#include <cstdint>

#include "foundation/match.h"

// The most ticks played on a guess: a third of a second ahead of the other side's keys.
constexpr int kRollbackTicks = 20;

// Where the keys of a tick come from: both boards' key bits, and whether any of them
// is a guess.
extern void (*rollbackKeysHook)(uint32_t tick, uint8_t keys[2], bool* guessed);
// Plays what a tick gave to hear, in stepEvents (the application's HearStepEvents).
extern void (*rollbackHearHook)();

// The live match is the state after `tick` (0: before the first tick), the last played.
void StartRollback(uint32_t tick = 0);
// The last tick played; while a tick is being played (again or not), that tick. The
// game clock of an online match reads it: what a tick does off the pinned clock (a
// round begun from inside it) must see the same time however often it is played.
uint32_t LastTickPlayed();
uint32_t TickInPlay();
// Plays the tick after the last one played, with the keys the hook gives now.
void PlayNextTickOnKeys();
// The ticks from `first` to the last played whose keys the hook now gives otherwise
// than they were played with are played again, from the first of them. Returns how
// many ticks were played again (0 when every guess was right); -1 when the tick
// before the first that differs is no longer kept.
int PlayAgainWhereKeysChanged(uint32_t first);
// The digest (MatchDigest) of the match after a played tick that is still kept (0
// otherwise), and that match (null otherwise).
uint64_t DigestAfterTick(uint32_t tick);
const Match* MatchAfterTick(uint32_t tick);

// How many times ticks were played again, and the deepest such time.
extern uint64_t rollbacks;
extern int rollbackDeepest;
// How many times each depth happened: depths 1..kRollbackTicks (0 unused).
extern uint64_t rollbackDepths[kRollbackTicks + 1];
