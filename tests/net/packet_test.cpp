// The packets of an online match: every kind survives writing and reading, and
// reading refuses whatever a game of ours never sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/lockstep.h"
#include "net/room.h"
#include "net/netpacket.h"
#include "net/transport.h"
#include "app/online.h"

#include <string>

#include <unistd.h>

#include "foundation/fileio.h"
#include "foundation/files.h"

namespace {

// Checks an online match from the bytes of its packets up to its command line. Small builders make
// packets that pass through EncodeNetPacket and DecodeNetPacket and are compared field by field,
// while rows of hand-written bytes stand for what must be refused. The lockstep tests share one
// state kept in globals such as lockstepRemoteNext and lockstepAcked, so each begins with
// StartLockstep and depends on the order of its calls. The address readers run through tables, and
// the choices of server and port go through a real file in a temporary folder that
// PreferenceResource points to.
NetPacket Hello(uint16_t protocol, const char* version) {
  NetPacket p;
  p.kind = kNetHello;
  p.protocol = protocol;
  std::snprintf(p.version, sizeof p.version, "%s", version);
  return p;
}

// The bits at index i belong to tick + i. The count is taken from the vector even where copying
// stops at kNetMaxInputs, so a longer vector gives a packet whose count is over the limit but
// never writes past the inputs array.
NetPacket Input(uint32_t tick, std::vector<uint8_t> bits, uint32_t ack = 0) {
  NetPacket p;
  p.kind = kNetInput;
  p.tick = tick;
  p.ack = ack;
  p.count = static_cast<uint8_t>(bits.size());
  for (size_t i = 0; i < bits.size() && i < kNetMaxInputs; i++) p.inputs[i] = bits[i];
  return p;
}

// Enough for kinds that carry at most a tick or a reason. A start or a rejoin also needs a token,
// and a start a delay, which the caller sets afterwards; without them the packet is refused on
// writing.
NetPacket Of(uint8_t kind, uint32_t tick = 0, uint8_t reason = 0) {
  NetPacket p;
  p.kind = kind;
  p.tick = tick;
  p.reason = reason;
  return p;
}

// EncodeNetPacket returns 0 for a packet it refuses, so an empty vector here means "not written".
// The tests of refusal rely on that.
std::vector<uint8_t> Bytes(const NetPacket& p) {
  uint8_t out[kNetMaxPacket];
  const size_t n = EncodeNetPacket(p, out, sizeof out);
  return std::vector<uint8_t>(out, out + n);
}

// Fields that a kind does not carry are compared too: they agree because both packets start from
// the same defaults, and reading must leave them so.
bool Same(const NetPacket& a, const NetPacket& b) {
  if (a.kind != b.kind || a.protocol != b.protocol || std::strcmp(a.version, b.version) != 0 ||
      a.reason != b.reason || a.seed != b.seed || a.delay != b.delay || a.tick != b.tick ||
      a.count != b.count || a.ack != b.ack || a.digest != b.digest || a.token != b.token || a.match != b.match)
    return false;
  // Only the first count inputs carry meaning. The counts were found equal above, so one of them
  // serves for both packets.
  return std::memcmp(a.inputs, b.inputs, a.count) == 0;
}

TEST(NetPacket, EveryKindReadsBackAsWritten) {
  NetPacket start = Of(kNetStart);
  start.seed = 0xDEADBEEF;
  start.delay = kNetMaxDelay;
  start.token = 0xFEDCBA9876543210ull;
  start.match = 255;
  // The rejoin sets tick and ack to different values, so a reader that swapped the two would be
  // caught by Same.
  NetPacket rejoin = Of(kNetRejoin, kNetMaxTick);
  rejoin.token = 1;
  rejoin.match = 2;
  rejoin.ack = 77;
  NetPacket laterMatch = Input(40, {1, 2}, 39);
  laterMatch.match = 7;
  NetPacket digest = Of(kNetDigest, 600);
  digest.digest = 0x0123456789ABCDEFull;
  // Many rows sit on a limit. An input starting at kNetMaxTick - 7 with eight entries ends exactly
  // on kNetMaxTick, 0x0F has all four key bits set, and a version of sixteen characters fills its
  // field. An input without entries is still valid: it carries only an acknowledgement, here of
  // tick 8.
  const NetPacket cases[] = {
      Hello(1, "1.0.0"), Hello(65535, "0123456789abcdef"), Hello(7, ""),
      Of(kNetRefuse, 0, kNetRefusedVersion), Of(kNetRefuse, 0, kNetRefusedBusy),
      start, Input(1, {0x0F}), Input(kNetMaxTick - 7, {1, 2, 4, 8, 0, 3, 5, 15}, kNetMaxTick),
      Input(9, {}, 8), Input(100, std::vector<uint8_t>(kNetMaxInputs, 6), 140),
      digest, Of(kNetPause), Of(kNetResume), Of(kNetPing, 0xFFFFFFFF), Of(kNetPong, 12),
      Of(kNetBye, 0, kNetByeEnded), Of(kNetBye, 0, kNetByeOutOfStep), rejoin, laterMatch, Of(kNetMatchOver),
      Of(kNetAgain)};
  for (const NetPacket& p : cases) {
    const std::vector<uint8_t> bytes = Bytes(p);
    ASSERT_FALSE(bytes.empty()) << "kind " << int(p.kind);
    NetPacket back;
    ASSERT_TRUE(DecodeNetPacket(bytes.data(), bytes.size(), &back)) << "kind " << int(p.kind);
    EXPECT_TRUE(Same(p, back)) << "kind " << int(p.kind);
    // One byte more or less is never the same packet.
    std::vector<uint8_t> longer = bytes;
    // A kind fixes the exact length of its packet, an input together with its count. Trailing
    // bytes are therefore refused rather than ignored, even a single zero.
    longer.push_back(0);
    EXPECT_FALSE(DecodeNetPacket(longer.data(), longer.size(), &back)) << "kind " << int(p.kind);
    EXPECT_FALSE(DecodeNetPacket(bytes.data(), bytes.size() - 1, &back)) << "kind " << int(p.kind);
  }
}

TEST(NetPacket, ReadingRefusesWhatNoGameSends) {
  // Written by the encoder and read at the very end, so that a reader refusing everything could
  // not pass this test.
  const std::vector<uint8_t> good = Bytes(Input(5, {1, 2}));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // An input row is the kind, four bytes of acknowledgement, four of tick, the count, one byte for
  // each tick and a closing byte, with low bytes first. The tick bytes 0, 0, 0, 0x40 make
  // 0x40000000, so with a count of 2 the second entry would belong to 0x40000001, past the end.
  // Most rows have the right length and break one rule, so that the rule itself is tested and not
  // the length check.
  std::vector<Case> cases = {
      {"nothing", {}},
      {"unknown kind 0", {0}},
      {"unknown kind 14", {14, 0}},
      {"kind 255", {255}},
      {"input cut before its count", {kNetInput, 0, 0, 0, 0, 5, 0, 0, 1}},
      {"acknowledgement alone for tick 0", {kNetInput, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"input count beyond its bytes", {kNetInput, 0, 0, 0, 0, 5, 0, 0, 0, 3, 1, 2, 1}},
      {"input with a fifth key", {kNetInput, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0x10, 1}},
      {"input for tick 0", {kNetInput, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"input running past the last tick", {kNetInput, 0, 0, 0, 0, 0, 0, 0, 0x40, 2, 1, 1, 1}},
      {"input far past the last tick", {kNetInput, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 1}},
      {"acknowledgement past the last tick", {kNetInput, 1, 0, 0, 0x40, 5, 0, 0, 0, 0, 1}},
      {"digest for tick 0", {kNetDigest, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"delay 0", {kNetStart, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"delay past the largest", {kNetStart, 1, 2, 3, 4, kNetMaxDelay + 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"start of no token", {kNetStart, 1, 2, 3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"rejoin of no token", {kNetRejoin, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0}},
      {"rejoin holding digests past the last tick", {kNetRejoin, 1, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0x41}},
      {"refusal of no reason", {kNetRefuse, 0}},
      {"farewell of an unknown reason", {kNetBye, 3}},
      {"longer than any packet", std::vector<uint8_t>(kNetMaxPacket + 1, kNetPause)},
  };
  // Ten bytes come before the entries, then kNetMaxInputs + 1 entries and the closing byte. The
  // length agrees with the count, so only the limit on the count can refuse this packet. Byte 5
  // gives it the valid tick 5.
  std::vector<uint8_t> tooMany(10 + kNetMaxInputs + 2, 0);
  tooMany[0] = kNetInput;
  tooMany[5] = 5;
  tooMany[9] = kNetMaxInputs + 1;
  cases.push_back({"input of more ticks than a packet carries", tooMany});
  std::vector<uint8_t> hello = Bytes(Hello(1, "abc"));
  std::vector<uint8_t> controlChar = hello;
  // Index 4 falls inside the text "abc" of the version.
  controlChar[4] = '\n';
  cases.push_back({"version with a control character", controlChar});
  std::vector<uint8_t> afterNul = hello;
  // Index 10 lies behind the end of "abc", where the rest of the field has to stay zero. Otherwise
  // two different packets would read as the same version.
  afterNul[10] = 'x';
  cases.push_back({"version with bytes after its end", afterNul});
  for (const Case& c : cases) {
    NetPacket p;
    EXPECT_FALSE(DecodeNetPacket(c.bytes.data(), c.bytes.size(), &p)) << c.what;
  }
  NetPacket p;
  EXPECT_TRUE(DecodeNetPacket(good.data(), good.size(), &p));
}

TEST(NetPacket, WritingRefusesPacketsThatCouldNotBeRead) {
  NetPacket badDelay = Of(kNetStart);
  // The token is set so that the delay of 0 is the only thing wrong; noToken below does the
  // reverse with a good delay.
  badDelay.delay = 0;
  badDelay.token = 1;
  NetPacket noToken = Of(kNetStart);
  noToken.delay = 1;
  NetPacket tooMany = Input(3, {1});
  // Raised after building, since the entries themselves fit. The encoder must refuse by the count
  // before it copies any entries.
  tooMany.count = kNetMaxInputs + 1;
  const NetPacket cases[] = {Of(0), Of(99), Input(0, {1}), Input(3, {0x20}), Input(0, {}), tooMany,
                             Input(3, {1}, kNetMaxTick + 1), badDelay, noToken, Of(kNetRejoin), Of(kNetBye, 0, 0)};
  // The writer keeps the same rules as the reader: no unknown kind, no tick 0 even without
  // entries, no key above the low four bits, no acknowledgement past kNetMaxTick, and no farewell
  // without a reason.
  for (const NetPacket& p : cases) EXPECT_TRUE(Bytes(p).empty()) << "kind " << int(p.kind);
  // Nor does a packet go past the end of a buffer too small for it.
  uint8_t small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // The size given is 3 while the array has 4 bytes, so the last one is a guard that shows a write
  // past the stated end.
  EXPECT_EQ(EncodeNetPacket(Hello(1, "x"), small, 3), 0u);
  EXPECT_EQ(small[3], 0xAA);
}

// With a delay of 3 the ticks 1 to 3 need no input from either side, which lets play begin before
// anything has arrived. The first local input therefore lands on tick 4, and PutLocalInput takes
// no tick number because it fills the next one in order.
TEST(Lockstep, TheFirstTicksOfTheDelayAreEmptyAndATickWaitsForBothInputs) {
  StartLockstep(3);
  for (int t = 1; t <= 3; t++) {
    ASSERT_TRUE(NextTickIsReady());
    EXPECT_EQ(PlayNextTick(), static_cast<uint32_t>(t));
    EXPECT_EQ(LocalInputOf(t), 0);
    EXPECT_EQ(RemoteInputOf(t), 0);
  }
  EXPECT_FALSE(NextTickIsReady());
  ASSERT_TRUE(PutLocalInput(5));
  EXPECT_FALSE(NextTickIsReady()) << "the remote input of tick 4 is still missing";
  ASSERT_TRUE(PutRemoteInput(4, 9));
  ASSERT_TRUE(NextTickIsReady());
  EXPECT_EQ(PlayNextTick(), 4u);
  EXPECT_EQ(LocalInputOf(4), 5);
  EXPECT_EQ(RemoteInputOf(4), 9);
}

// With a delay of 2 the newest tick that may be given is the next tick to play plus 2: 3 while
// tick 1 is next, then 4 once tick 1 is played. A refused input is not stored, so the same call
// succeeds after the next tick.
TEST(Lockstep, LocalInputRunsNoFurtherAheadThanTheDelay) {
  StartLockstep(2);
  // Ticks 1 and 2 are empty; while tick 1 is next, the input of 3 may be given, not 4.
  EXPECT_TRUE(PutLocalInput(1));
  EXPECT_FALSE(PutLocalInput(1));
  PlayNextTick();
  EXPECT_TRUE(PutLocalInput(1));
  EXPECT_FALSE(PutLocalInput(1));
}

// PutRemoteInputs returns how many ticks were new, 0 when the packet starts beyond a gap, and -1
// when the peer broke a rule. A gap is no offence, since packets can be lost and the peer sends
// its unacknowledged inputs again.
TEST(Lockstep, RemoteInputsSentAgainAreTakenOnceAndMustNotChange) {
  StartLockstep(3);
  const uint8_t first[] = {1, 2, 3};
  EXPECT_EQ(PutRemoteInputs(3, first, 1), -1) << "a tick of the delay";
  EXPECT_EQ(PutRemoteInputs(5, first, 3), 0) << "beyond a gap: waits to come again";
  EXPECT_EQ(lockstepRemoteNext, 4u);
  // Ticks 4 and 5 now hold 1 and 2. Sending 4 to 6 next adds only tick 6, which moves
  // lockstepRemoteNext to 7.
  EXPECT_EQ(PutRemoteInputs(4, first, 2), 2);
  // The same ticks again with one more: only the new one counts.
  EXPECT_EQ(PutRemoteInputs(4, first, 3), 1);
  EXPECT_EQ(lockstepRemoteNext, 7u);
  const uint8_t changed[] = {1, 9};
  // Tick 5 was taken as 2 and now comes as 9. The first value has to stand, because the tick may
  // already have been played with it.
  EXPECT_EQ(PutRemoteInputs(4, changed, 2), -1) << "a tick sent again with other keys";
  EXPECT_EQ(RemoteInputOf(5), 2);
  uint32_t tick = 7;
  while (PutRemoteInput(tick, 2)) tick++;
  // Nothing has been played yet, so the last tick accepted is kLockstepWindow / 2.
  EXPECT_EQ(tick, static_cast<uint32_t>(kLockstepWindow / 2 + 1)) << "a peer may not run far ahead";
  const uint8_t two = 2;
  EXPECT_EQ(PutRemoteInputs(tick, &two, 1), -1);
  // Old inputs stay readable within the window; outside it they read as nothing.
  EXPECT_EQ(RemoteInputOf(4), 1);
  EXPECT_EQ(RemoteInputOf(tick + 10), 0);
}

// The first tick reported is the one after the newest acknowledged. With a delay of 2 that is tick
// 3 from the start, as the empty ticks 1 and 2 count as held by both sides.
TEST(Lockstep, LocalInputsGoAgainUntilAcknowledged) {
  StartLockstep(2);
  uint8_t bits[kNetMaxInputs];
  uint32_t first = 0;
  EXPECT_EQ(UnacknowledgedInputs(&first, bits, kNetMaxInputs), 0) << "the empty ticks are never sent";
  EXPECT_EQ(first, 3u);
  ASSERT_TRUE(PutLocalInput(5));
  // Playing tick 1 makes room for the input of tick 4; without it the delay would refuse the
  // second PutLocalInput.
  PlayNextTick();
  ASSERT_TRUE(PutLocalInput(6));
  ASSERT_EQ(UnacknowledgedInputs(&first, bits, kNetMaxInputs), 2);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(bits[0], 5);
  EXPECT_EQ(bits[1], 6);
  EXPECT_FALSE(PutRemoteAck(5)) << "tick 5 was never sent";
  EXPECT_TRUE(PutRemoteAck(3));
  ASSERT_EQ(UnacknowledgedInputs(&first, bits, kNetMaxInputs), 1);
  EXPECT_EQ(first, 4u);
  EXPECT_EQ(bits[0], 6);
  // Packets can overtake each other, so an old acknowledgement is accepted but does not move
  // lockstepAcked back from 3.
  EXPECT_TRUE(PutRemoteAck(2)) << "an older acknowledgement, overtaken";
  EXPECT_EQ(lockstepAcked, 3u);
  EXPECT_EQ(UnacknowledgedInputs(&first, bits, 1), 1);
}

// Local inputs must stay stored until the peer confirms them, as they may have to go again. Once
// the store has no room, PutLocalInput refuses and play stops for lack of a local input, instead
// of an unconfirmed one being overwritten.
TEST(Lockstep, APeerThatNeverAcknowledgesHoldsTheLocalInputsBack) {
  StartLockstep(3);
  const uint8_t none = 0;
  int given = 0;
  // The other side's inputs keep coming, its acknowledgements never do.
  for (int t = 0; t < 2 * kLockstepWindow; t++) {
    if (PutLocalInput(1)) given++;
    PutRemoteInputs(lockstepRemoteNext, &none, 1);
    if (NextTickIsReady()) PlayNextTick();
  }
  EXPECT_LT(given, kLockstepWindow) << "unacknowledged inputs beyond what the window keeps";
  uint8_t bits[kLockstepWindow];
  uint32_t first = 0;
  // Every input accepted can still be sent again, none having been dropped.
  EXPECT_EQ(UnacknowledgedInputs(&first, bits, kLockstepWindow), given);
  for (int i = 0; i < given; i++) ASSERT_EQ(bits[i], 1) << i;
}

// Whichever digest of a tick comes second triggers the comparison, and its call returns the
// result. The remote digest of tick 180 arrives when only 130 ticks are played, so it is held
// until the local one follows.
TEST(Lockstep, DigestsOfATickAreComparedWhicheverArrivesFirst) {
  StartLockstep(3);
  for (int t = 0; t < 130; t++) {
    PutLocalInput(0);
    PutRemoteInput(lockstepRemoteNext, 0);
    PlayNextTick();
  }
  EXPECT_EQ(PutLocalDigest(60, 111), kDigestFine);
  EXPECT_EQ(PutRemoteDigest(60, 111), kDigestFine);
  EXPECT_EQ(PutRemoteDigest(120, 222), kDigestFine);
  EXPECT_EQ(PutLocalDigest(120, 222), kDigestFine);
  // Ticks 60 and 120 were each compared once, in opposite orders of arrival.
  EXPECT_EQ(DigestsCompared(), 2u);
  EXPECT_EQ(PutRemoteDigest(120, 222), kDigestRefused) << "a tick already compared";
  EXPECT_EQ(PutRemoteDigest(180, 1), kDigestFine);
  EXPECT_EQ(PutRemoteDigest(180, 1), kDigestRefused) << "two digests of one tick";
  EXPECT_EQ(PutLocalDigest(180, 2), kDigestDiffers);
  EXPECT_EQ(PutRemoteDigest(lockstepPlayed + kLockstepWindow + 1, 1), kDigestRefused) << "far ahead";
}

// Over a connection made again, each side says how far it holds the other's keys and
// digests; what it lacks goes again, from there.
TEST(Lockstep, AfterAConnectionMadeAgainWhatTheOtherLacksGoesAgain) {
  StartLockstep(1);
  for (int t = 0; t < 300; t++) {
    ASSERT_TRUE(PutLocalInput(static_cast<uint8_t>(t % 16)));
    PutRemoteInput(lockstepRemoteNext, 0);
    PlayNextTick();
    // Acknowledgements trail 50 ticks behind the next local tick, so the window never fills while
    // some inputs stay unconfirmed.
    if (lockstepLocalNext > 60) ASSERT_TRUE(PutRemoteAck(lockstepLocalNext - 50));
  }
  // The local inputs begin at tick 2, so after 300 turns lockstepLocalNext is 302, newest is 301
  // and acked is 252.
  const uint32_t acked = lockstepAcked, newest = lockstepLocalNext - 1;
  // The acknowledgements of the last ticks were lost: the other side holds fewer.
  ASSERT_TRUE(RewindRemoteAck(acked - 20));
  uint8_t bits[kLockstepWindow];
  uint32_t first = 0;
  const int count = UnacknowledgedInputs(&first, bits, kLockstepWindow);
  EXPECT_EQ(first, acked - 19);
  EXPECT_EQ(count, static_cast<int>(newest - (acked - 20)));
  for (int i = 0; i < count; i++) EXPECT_EQ(bits[i], LocalInputOf(first + i)) << i;
  // A claim has to lie between what was sent and what is still stored; outside that the missing
  // inputs could not be supplied.
  EXPECT_FALSE(RewindRemoteAck(newest + 1)) << "a tick never sent";
  EXPECT_FALSE(RewindRemoteAck(0)) << "before the first tick";
  EXPECT_FALSE(RewindRemoteAck(newest - kLockstepWindow)) << "older than the window keeps";
  EXPECT_EQ(lockstepAcked, acked - 20) << "a refused claim changes nothing";

  // The digests given last are kept to go again, oldest first, the last 16 of them.
  for (uint32_t t = 60; t <= 20 * 60; t += 60) PutLocalDigest(t, t * 7);
  uint32_t ticks[32];
  uint64_t digests[32];
  ASSERT_EQ(LocalDigestsAfter(18 * 60, ticks, digests, 32), 2);
  EXPECT_EQ(ticks[0], 19u * 60);
  EXPECT_EQ(digests[0], 19u * 60 * 7);
  EXPECT_EQ(ticks[1], 20u * 60);
  EXPECT_EQ(LocalDigestsAfter(20 * 60, ticks, digests, 32), 0);
  // Twenty digests were given, for ticks 60 to 1200. The sixteen kept start at tick 300, and the
  // four older ones are gone.
  ASSERT_EQ(LocalDigestsAfter(0, ticks, digests, 32), 16);
  EXPECT_EQ(ticks[0], 5u * 60);
  EXPECT_EQ(ticks[15], 20u * 60);
  EXPECT_EQ(LocalDigestsAfter(0, ticks, digests, 3), 3) << "no more than asked for";
  // How far this side holds the other's digests: refused ones do not count.
  EXPECT_EQ(NewestRemoteDigestTick(), 0u);
  // The value matches the local digest of tick 300, which is 300 * 7, so the comparison finds no
  // difference.
  EXPECT_EQ(PutRemoteDigest(5 * 60, 5 * 60 * 7), kDigestFine);
  EXPECT_EQ(PutRemoteDigest(lockstepPlayed + kLockstepWindow + 1, 1), kDigestRefused);
  EXPECT_EQ(NewestRemoteDigestTick(), 5u * 60);
}

// No local digest is given, so none of the remote ones can be paired off. Their number has to be
// limited, and the loop stops at the first refusal.
TEST(Lockstep, APeerCannotPileUpDigests) {
  StartLockstep(3);
  DigestCheck last = kDigestFine;
  int taken = 0;
  for (uint32_t t = 1; t <= 100 && last == kDigestFine; t++) {
    last = PutRemoteDigest(t, t);
    if (last == kDigestFine) taken++;
  }
  EXPECT_EQ(last, kDigestRefused);
  EXPECT_LT(taken, 100);
}

// Host and port are compared only where ok is true; in the refused rows they are fillers.
struct AddressCase {
  const char* text;
  bool ok;
  const char* host;
  uint16_t port;
};

// A table of addresses through one reader, and a host longer than the room for it,
// which is refused, not cut.
void ExpectAddressesRead(bool (*read)(const char*, char*, size_t, uint16_t*), const std::vector<AddressCase>& cases) {
  for (const AddressCase& c : cases) {
    char host[64] = "";
    uint16_t port = 0;
    EXPECT_EQ(read(c.text, host, sizeof host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_STREQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  // Four bytes hold three characters and the closing zero, so "abc" just fits and "abcd" does not.
  char tiny[4];
  uint16_t port = 0;
  EXPECT_FALSE(read("abcd:1", tiny, sizeof tiny, &port));
  EXPECT_TRUE(read("abc:1", tiny, sizeof tiny, &port));
}

// Without a colon the default port applies, but a colon with nothing after it is an error. More
// than one colon is refused, and a number too long for any integer must not wrap round into a
// valid port.
TEST(PeerAddress, HostAndPortAreReadStrictly) {
  ExpectAddressesRead(ParsePeerAddress, {
      {"example.org", true, "example.org", kNetDefaultPort},
      {"10.0.0.2:5000", true, "10.0.0.2", 5000},
      {"localhost:65535", true, "localhost", 65535},
      {"h:1", true, "h", 1},
      {"", false, "", 0},
      {":5000", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:99999999999999999999", false, "", 0},
      {"host:12a", false, "", 0},
      {"a b:1", false, "", 0},
      {"::1", false, "", 0},
      {"host:1:2", false, "", 0},
  });
}

// The match server's address, as players type it or paste a link.
TEST(PeerAddress, ServerAddressesAreReadAsPlayersTypeThem) {
  ExpectAddressesRead(ParseServerAddress, {
      {"play.example.org", true, "play.example.org", kServerDefaultPort},
      {"play.example.org:5000", true, "play.example.org", 5000},
      {"10.0.0.7:47624", true, "10.0.0.7", 47624},
      {"[::1]:6000", true, "::1", 6000},
      {"[2001:db8::5]", true, "2001:db8::5", kServerDefaultPort},
      {"http://play.example.org", true, "play.example.org", 80},
      {"https://play.example.org/", true, "play.example.org", 443},
      {"https://play.example.org:8443/#BKXMTRQP", true, "play.example.org", 8443},
      {"http://[::1]:47624/", true, "::1", 47624},
      {"ws://play.example.org", true, "play.example.org", 80},
      {"ws://127.0.0.1:47624/", true, "127.0.0.1", 47624},
      {"", false, "", 0},
      {"http://", false, "", 0},
      {"ftp://play.example.org", false, "", 0},
      {"play.example.org/path", false, "", 0},  // a path belongs to a link
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:", false, "", 0},
      {"host:12ab", false, "", 0},
      {"2001:db8::5", false, "", 0},  // an IPv6 address takes its brackets
      {"[::1", false, "", 0},
      {"a b", false, "", 0},
      {"user@host", false, "", 0},
  });
}

}  // namespace

namespace {


// The player's choice of match server is kept between runs. (Before the command-line
// test: --server there makes the choice of its run, which no file then changes.)
TEST(OnlineServerChoice, IsKeptInTheConfigurationFolderAndReadBack) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/quarvel-server-choice-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, path = dir + "/Online.ini";
  // The folder is given with its closing slash, and the file name Online.ini follows it directly.
  PreferenceResource = dir + "/";
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs("server: play.example.org:5000\n", f);
    std::fclose(f);
  }
  KnowOnlineServer();
  EXPECT_STREQ(onlineServer, "play.example.org:5000");
  // A new choice changes both the file and onlineServer, and the text is kept as typed, scheme and
  // slash included, not taken apart into host and port.
  ASSERT_TRUE(SetOnlineServer("https://quarvel.example.org/"));
  FileBytes kept;
  ASSERT_EQ(ReadBoundedFile(path.c_str(), 4096, &kept), kFileRead);
  EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), "server: https://quarvel.example.org/\n");
  EXPECT_STREQ(onlineServer, "https://quarvel.example.org/");
  // rmdir removes only an empty folder, so the file goes first.
  std::remove(path.c_str());
  rmdir(pattern);
}

// "Host a game" listens on the port the same file names, else on the game's own; a
// new choice of server keeps it.
TEST(OnlineServerChoice, TheFileMayNameThePortToHostOn) {
  char pattern[] = "/tmp/quarvel-host-port-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, path = dir + "/Online.ini";
  PreferenceResource = dir + "/";
  // Opening with "w" empties the file, so nothing of the previous case is left over.
  const auto write = [&](const char* text) {
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  };
  struct Case {
    const char* file;
    uint16_t port;
  };
  // A last line without a line break still counts. A port that is zero, too large or followed by
  // letters falls back to the default instead of failing, and "sport:" shows that the key must
  // match from the start of the line.
  const Case cases[] = {
      {"", kNetDefaultPort},
      {"server: a.example:1\nport: 50123\n", 50123},
      {"port: 50123", 50123},
      {"port: 0\n", kNetDefaultPort},
      {"port: 70000\n", kNetDefaultPort},
      {"port: 12ab\n", kNetDefaultPort},
      {"sport: 5000\n", kNetDefaultPort},
  };
  for (const Case& c : cases) {
    write(c.file);
    // The port is read from the file anew at each call, which is why rewriting the file is enough
    // to change the answer.
    EXPECT_EQ(OnlineHostPort(), c.port) << c.file;
  }
  write("port: 50124\nserver: old.example\n");
  ASSERT_TRUE(SetOnlineServer("new.example:7"));
  FileBytes kept;
  ASSERT_EQ(ReadBoundedFile(path.c_str(), 4096, &kept), kFileRead);
  // The file is written out again with the server first, though the port stood first before. The
  // old server line is replaced, not added to.
  EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), "server: new.example:7\nport: 50124\n");
  EXPECT_EQ(OnlineHostPort(), 50124);
  std::remove(path.c_str());
  rmdir(pattern);
}

TEST(OnlineCommandLine, HostAndJoinAreReadStrictly) {
  struct Case {
    std::vector<const char*> args;
    int mode;  // 1 host, 2 join, 3 a room, 0 none, -1 refused
    uint16_t port;
    const char* address;
  } cases[] = {
      {{}, 0, kNetDefaultPort, ""},
      {{"--host"}, 1, kNetDefaultPort, ""},
      {{"--host", "5000"}, 1, 5000, ""},
      {{"--host", "0"}, -1, 0, ""},
      {{"--host", "65536"}, -1, 0, ""},
      {{"--host", "12ab"}, -1, 0, ""},
      {{"--host", "5000", "extra"}, -1, 0, ""},
      {{"--join", "example.org"}, 2, kNetDefaultPort, "example.org"},
      {{"--join", "10.1.2.3:4000"}, 2, 4000, "10.1.2.3:4000"},
      {{"--join"}, -1, 0, ""},
      {{"--join", "host:0"}, -1, 0, ""},
      {{"--join", ""}, -1, 0, ""},
      {{"--host", "--join", "h"}, -1, 0, ""},
      {{"--join", "h", "--host"}, -1, 0, ""},
      {{"--server", "play.example.org"}, 0, kNetDefaultPort, ""},
      {{"--server", "http://play.example.org:8080/", "--join", "h:5"}, 2, 5, "h:5"},
      {{"--server"}, -1, 0, ""},
      {{"--server", "ftp://play.example.org"}, -1, 0, ""},
      {{"--server", "host:0"}, -1, 0, ""},
      // A room's code as a link brings it: read as a code is typed, kept in capitals.
      {{"--room", "BKXMTRQP"}, 3, kNetDefaultPort, "BKXMTRQP"},
      {{"--server", "http://127.0.0.1:8000", "--room", "bkxm-trqp"}, 3, kNetDefaultPort, "BKXMTRQP"},
      {{"--room"}, -1, 0, ""},
      {{"--room", "BKXMTRQ"}, -1, 0, ""},
      {{"--room", "BKXMTRQA"}, -1, 0, ""},
      {{"--room", "BKXMTRQP", "--join", "h"}, -1, 0, ""},
      {{"--join", "h", "--room", "BKXMTRQP"}, -1, 0, ""},
  };
  for (const Case& c : cases) {
    // The program's own name takes the first place, as in a real argv, so the options begin at
    // index 1.
    std::vector<char*> argv = {const_cast<char*>("quarvel")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    uint16_t port = 0;
    char address[64];
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ReadOnlineCommandLine(static_cast<int>(argv.size()), argv.data(), &port, address, sizeof address), c.mode)
        << line;
    // For 0 and -1 the port and address are not compared, so the values in those rows carry no
    // meaning.
    if (c.mode > 0) {
      EXPECT_EQ(port, c.port) << line;
      EXPECT_STREQ(address, c.address) << line;
    }
  }
  // The server named is the one "Play online" goes to.
  const char* server[] = {"quarvel", "--server", "https://quarvel.example.org/"};
  uint16_t port = 0;
  char address[64];
  ASSERT_EQ(ReadOnlineCommandLine(3, const_cast<char**>(server), &port, address, sizeof address), 0);
  EXPECT_STREQ(onlineServer, "https://quarvel.example.org/");
}

}  // namespace
