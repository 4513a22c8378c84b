// The inputs of an online match: both players' key states by tick, and the digests
// both sides take of the game. The local input is given for t + delay while t is
// played, so the first `delay` ticks have empty inputs on both sides. A tick may be
// played before the other side's input for it has come, on a guess (its last input
// held on); a tick is confirmed once both inputs of it and of every tick before are
// known. The inputs travel on a link that may lose them: each side sends again every
// input the other has not acknowledged, and acknowledges the inputs it holds.
#pragma once

#include <cstdint>

constexpr int kLockstepWindow = 256;  // ticks of inputs and digests kept

extern int lockstepDelay;            // the input delay D, in ticks
extern uint32_t lockstepPlayed;      // the furthest tick played (0 before the first)
extern uint32_t lockstepLocalNext;   // the next tick the local input is given for
extern uint32_t lockstepRemoteNext;  // the next tick the remote input must be for
extern uint32_t lockstepAcked;       // the last local tick the other side holds

void StartLockstep(int delay);
// The local input of tick lockstepLocalNext; false when that tick is further ahead
// of the played one than the delay allows, or when the other side has left so many
// unacknowledged that the window could not keep them.
bool PutLocalInput(uint8_t bits);
// Remote inputs of `count` ticks from `first`, sent again and again until
// acknowledged: the ticks already held are checked against what came before, a
// tick beyond a gap waits to come again. Returns how many ticks were new, or -1
// when the peer broke the protocol (a tick of the delay, an input that changed, a
// tick further ahead than the window allows).
int PutRemoteInputs(uint32_t first, const uint8_t* bits, int count);
// One remote input (tests): true when it was new.
bool PutRemoteInput(uint32_t tick, uint8_t bits);
// The other side holds the local inputs up to `tick`; false when that tick was never
// sent. An older acknowledgement than one already had changes nothing.
bool PutRemoteAck(uint32_t tick);
// After a connection made again, the other side says how far it holds the local
// inputs: they go again from there. False when the other side claims ticks never sent,
// or fewer than the window still keeps.
bool RewindRemoteAck(uint32_t tick);
// The local inputs the other side has not acknowledged, oldest first: the first
// tick and how many, at most `most`.
int UnacknowledgedInputs(uint32_t* first, uint8_t* bits, int most);
// True when both inputs of the next tick to play are known.
bool NextTickIsReady();
// Marks the next tick played and returns it: when it is ready, or on a guess of
// the remote input.
uint32_t PlayNextTick();
// The last tick whose inputs, and those of every tick before, are all known.
uint32_t ConfirmedTick();
// The remote input of a tick as far as this side knows it: the one that came, or for
// a tick it has not come for yet, the last one that came (held on).
uint8_t GuessedRemoteInputOf(uint32_t tick);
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
// The newest tick of the other side's digests that came (compared or waiting), 0 before any.
uint32_t NewestRemoteDigestTick();
// The local digests of the last few ticks given, after `tick`, oldest first (to send
// again over a connection made again): how many, at most `most`.
int LocalDigestsAfter(uint32_t tick, uint32_t* ticks, uint64_t* digests, int most);
