// The lockstep queue of an online match: both players' key states by tick, and the
// digests both sides take of the game. Tick t is played only when both inputs for
// t are known; the local input is given for t + delay while t is played, so the
// first `delay` ticks have empty inputs on both sides.
#pragma once

#include <cstdint>

constexpr int kLockstepWindow = 256;  // ticks of inputs and digests kept

extern int lockstepDelay;            // the input delay D, in ticks
extern uint32_t lockstepPlayed;      // the last tick played (0 before the first)
extern uint32_t lockstepLocalNext;   // the next tick the local input is given for
extern uint32_t lockstepRemoteNext;  // the next tick the remote input must be for

void StartLockstep(int delay);
// The local input of tick lockstepLocalNext; false when that tick is further ahead
// of the played one than the delay allows.
bool PutLocalInput(uint8_t bits);
// A remote input: false unless it is for lockstepRemoteNext and within the window
// (a peer that sends anything else breaks the protocol).
bool PutRemoteInput(uint32_t tick, uint8_t bits);
// True when both inputs of the next tick to play are known.
bool NextTickIsReady();
// Marks the next tick played and returns it (call only when it is ready).
uint32_t PlayNextTick();
// The inputs of a tick within the window (0 for a tick outside it).
uint8_t LocalInputOf(uint32_t tick);
uint8_t RemoteInputOf(uint32_t tick);

// Digests: the local one of a played tick, the remote one as it arrives, compared
// when both of a tick are in. A remote digest must be for a tick not yet compared
// and within the window of the played tick; at most a few may wait.
enum DigestCheck { kDigestFine = 0, kDigestDiffers, kDigestRefused };
DigestCheck PutLocalDigest(uint32_t tick, uint64_t digest);
DigestCheck PutRemoteDigest(uint32_t tick, uint64_t digest);
uint32_t DigestsCompared();  // how many ticks' digests both sides agreed on
