/*
 * Keeps two rings of key states, one per side, and the counters that say how far each is filled,
 * played and acknowledged. StartLockstep must come first, since it resets all of them together.
 * After that, local inputs go in through PutLocalInput and out through UnacknowledgedInputs until
 * an acknowledgement covers them, while remote ones are taken strictly in tick order. Digests take
 * a separate path: whichever side's comes first waits in a small table until its partner arrives.
 */
#include "net/lockstep.h"

#include <cstring>

int lockstepDelay = 3;
uint32_t lockstepPlayed = 0;
uint32_t lockstepLocalNext = 1;
uint32_t lockstepRemoteNext = 1;
uint32_t lockstepAcked = 0;

static uint8_t localInputs[kLockstepWindow];
static uint8_t remoteInputs[kLockstepWindow];

// Digests waiting for the other side's, by tick.
struct PendingDigest {
  bool used;
  uint32_t tick;
  uint64_t digest;
};
constexpr int kPendingDigests = 16;
static PendingDigest localDigests[kPendingDigests];
static PendingDigest remoteDigests[kPendingDigests];
static uint32_t lastComparedTick = 0;
static uint32_t digestsCompared = 0;
static uint32_t newestRemoteDigest = 0;
// The local digests given last, to send again when a connection is made again.
static PendingDigest sentDigests[kPendingDigests];
static int sentDigestCount = 0;

// Tick 300 lands in slot 44, over tick 44, so a slot is good for one tick out of 256 and callers
// must check the range first.
static int Slot(uint32_t tick) { return static_cast<int>(tick % kLockstepWindow); }

void StartLockstep(int delay) {
  if (delay < 1) delay = 1;
  if (delay > kLockstepWindow / 2) delay = kLockstepWindow / 2;
  lockstepDelay = delay;
  lockstepPlayed = 0;
  std::memset(localInputs, 0, sizeof localInputs);
  std::memset(remoteInputs, 0, sizeof remoteInputs);
  std::memset(localDigests, 0, sizeof localDigests);
  std::memset(remoteDigests, 0, sizeof remoteDigests);
  lastComparedTick = 0;
  digestsCompared = 0;
  newestRemoteDigest = 0;
  std::memset(sentDigests, 0, sizeof sentDigests);
  sentDigestCount = 0;
  // Ticks 1..delay are played with nobody's key down.
  lockstepLocalNext = lockstepRemoteNext = static_cast<uint32_t>(delay) + 1;
  lockstepAcked = static_cast<uint32_t>(delay);  // nobody sends the empty ticks
}

bool PutLocalInput(uint8_t bits) {
  // With delay 3 and nothing played, tick 4 is accepted and tick 5 refused until PlayNextTick has
  // run once.
  if (lockstepLocalNext > lockstepPlayed + static_cast<uint32_t>(lockstepDelay) + 1) return false;
  // At most 255 inputs stay unacknowledged, so a resend does not read a slot that a newer tick has
  // overwritten.
  if (lockstepLocalNext - lockstepAcked >= kLockstepWindow) return false;
  localInputs[Slot(lockstepLocalNext)] = bits;
  lockstepLocalNext++;
  return true;
}

int PutRemoteInputs(uint32_t first, const uint8_t* bits, int count) {
  if (count < 0 || first <= static_cast<uint32_t>(lockstepDelay)) return -1;
  int taken = 0;
  // Expecting tick 10, a packet of ticks 8 to 11 has 8 and 9 compared with the ring, 10 and 11
  // stored, and returns 2.
  for (int i = 0; i < count; i++) {
    const uint32_t tick = first + static_cast<uint32_t>(i);
    if (tick < lockstepRemoteNext) {
      // Sent again: it must say what it said before, as far as the window remembers.
      if (lockstepRemoteNext - tick < kLockstepWindow && remoteInputs[Slot(tick)] != bits[i]) return -1;
      continue;
    }
    if (tick > lockstepRemoteNext) break;  // after a gap: the lost ones come again first
    // An honest peer is never further ahead than its delay; the window is a generous bound.
    if (tick > lockstepPlayed + kLockstepWindow / 2) return -1;
    remoteInputs[Slot(tick)] = bits[i];
    lockstepRemoteNext++;
    taken++;
  }
  return taken;
}

// False covers a repeat, a gap and a refusal alike; PutRemoteInputs tells the refusal apart with
// -1.
bool PutRemoteInput(uint32_t tick, uint8_t bits) { return PutRemoteInputs(tick, &bits, 1) == 1; }

bool PutRemoteAck(uint32_t tick) {
  if (tick >= lockstepLocalNext) return false;
  if (tick > lockstepAcked) lockstepAcked = tick;
  return true;
}

// Unlike PutRemoteAck this may move the acknowledgement backwards, so the distance check makes
// sure that the inputs to be sent again are still in the ring.
bool RewindRemoteAck(uint32_t tick) {
  if (tick < static_cast<uint32_t>(lockstepDelay) || tick >= lockstepLocalNext) return false;
  if (lockstepLocalNext - tick >= kLockstepWindow) return false;
  lockstepAcked = tick;
  return true;
}

int UnacknowledgedInputs(uint32_t* first, uint8_t* bits, int most) {
  *first = lockstepAcked + 1;
  int count = 0;
  // Reading does not advance lockstepAcked, so repeated calls return the same inputs until
  // PutRemoteAck moves it.
  for (uint32_t t = lockstepAcked + 1; t < lockstepLocalNext && count < most; t++) bits[count++] = localInputs[Slot(t)];
  return count;
}

bool NextTickIsReady() {
  const uint32_t next = lockstepPlayed + 1;
  return next < lockstepLocalNext && next < lockstepRemoteNext;
}

// Does not check readiness itself. Each call also lets PutLocalInput reach one tick further.
uint32_t PlayNextTick() { return ++lockstepPlayed; }

uint32_t ConfirmedTick() {
  // With local next 10 and remote next 8 the answer is 7. Right after StartLockstep it is the
  // delay, because the empty ticks count as known.
  const uint32_t next = lockstepLocalNext < lockstepRemoteNext ? lockstepLocalNext : lockstepRemoteNext;
  return next - 1;
}

static bool InWindow(uint32_t tick) {
  const uint32_t newest = lockstepLocalNext > lockstepRemoteNext ? lockstepLocalNext : lockstepRemoteNext;
  // If the further side's next tick is 300, ticks 44 to 299 pass; tick 43 shares its slot with
  // 299.
  return tick >= 1 && tick < newest && newest - tick <= kLockstepWindow;
}

uint8_t LocalInputOf(uint32_t tick) { return InWindow(tick) ? localInputs[Slot(tick)] : 0; }
uint8_t RemoteInputOf(uint32_t tick) { return InWindow(tick) ? remoteInputs[Slot(tick)] : 0; }

uint8_t GuessedRemoteInputOf(uint32_t tick) {
  if (tick < lockstepRemoteNext) return RemoteInputOf(tick);
  return lockstepRemoteNext > 1 ? RemoteInputOf(lockstepRemoteNext - 1) : 0;
}

// Puts a digest into `mine`, or compares it with the other side's of the same tick.
static DigestCheck PutDigest(PendingDigest* mine, PendingDigest* theirs, uint32_t tick, uint64_t digest) {
  // Comparisons only move forward: once tick 20 is compared, a digest for tick 10 is refused.
  if (tick <= lastComparedTick) return kDigestRefused;
  for (int i = 0; i < kPendingDigests; i++) {
    if (theirs[i].used && theirs[i].tick == tick) {
      // The callers pass the two tables in opposite order, so this one search serves both sides.
      // The entry is freed and the tick marked compared before the values are checked, so a
      // mismatch cannot be submitted a second time.
      theirs[i].used = false;
      lastComparedTick = tick;
      if (theirs[i].digest != digest) return kDigestDiffers;
      digestsCompared++;
      return kDigestFine;
    }
  }
  for (int i = 0; i < kPendingDigests; i++) {
    if (mine[i].used && mine[i].tick == tick) return kDigestRefused;  // one digest per tick
  }
  for (int i = 0; i < kPendingDigests; i++) {
    if (!mine[i].used) {
      mine[i] = PendingDigest{true, tick, digest};
      return kDigestFine;
    }
  }
  return kDigestRefused;  // more waiting than an honest peer can leave
}

DigestCheck PutLocalDigest(uint32_t tick, uint64_t digest) {
  // Recorded before the comparison, whatever its result; from the seventeenth digest on, each one
  // replaces the oldest.
  sentDigests[sentDigestCount++ % kPendingDigests] = PendingDigest{true, tick, digest};
  return PutDigest(localDigests, remoteDigests, tick, digest);
}

DigestCheck PutRemoteDigest(uint32_t tick, uint64_t digest) {
  if (tick > lockstepPlayed + kLockstepWindow) return kDigestRefused;
  const DigestCheck check = PutDigest(remoteDigests, localDigests, tick, digest);
  if (check != kDigestRefused && tick > newestRemoteDigest) newestRemoteDigest = tick;
  return check;
}

uint32_t NewestRemoteDigestTick() { return newestRemoteDigest; }

int LocalDigestsAfter(uint32_t tick, uint32_t* ticks, uint64_t* digests, int most) {
  // After 20 digests 16 are kept, and the walk starts at slot 4, runs to 15 and wraps through 0 to
  // 3.
  const int kept = sentDigestCount < kPendingDigests ? sentDigestCount : kPendingDigests;
  int count = 0;
  // Oldest first: the ring's slots from the one the next digest will take.
  for (int i = 0; i < kept && count < most; i++) {
    const PendingDigest& d = sentDigests[(sentDigestCount - kept + i) % kPendingDigests];
    if (d.used && d.tick > tick) {
      ticks[count] = d.tick;
      digests[count] = d.digest;
      count++;
    }
  }
  return count;
}

uint32_t DigestsCompared() { return digestsCompared; }
