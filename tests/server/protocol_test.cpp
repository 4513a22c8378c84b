// The match server's messages: what reads, what does not, and what no answer may be.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "net/netpacket.h"
#include "net/transport.h"
#include "protocol.h"

using Bytes = std::vector<uint8_t>;

// The game's packet limits and the server's relay limit are separate constants, so raising either
// of the game's past the server's fails here and not in a match.
TEST(ServerProtocol, TheRelayCarriesEveryPacketTheGameSendsOrTakes) {
  EXPECT_GE(kMaxRelayPayload, kNetMaxPacket);
  EXPECT_GE(kMaxRelayPayload, kNetReceiveLimit);
}

TEST(ServerProtocol, CodesUseLettersThatCannotBeConfusedAndAreHardToGuess) {
  // Looping over a std::string leaves out the closing NUL, which strchr would find at the end of
  // the alphabet.
  for (char c : std::string("AEIOUY01")) EXPECT_EQ(std::strchr(kRoomCodeLetters, c), nullptr) << c;
  double codes = 1;
  // Counting starts at 1 because the first letter is the process's own and adds no chance. With
  // eight-letter codes seven are free: 19 letters would give about 0.89e9 codes and fail, 20 give
  // 1.28e9.
  for (size_t i = 1; i < kRoomCodeLength; i++) codes *= kRoomCodeLetterCount;
  EXPECT_GE(codes, 1e9) << "codes behind one process letter";
  std::set<std::string> seen;
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 2000; i++) {
    // A xorshift step from a fixed seed: every run tries the same numbers, and a state that starts
    // nonzero never becomes zero.
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    char code[kRoomCodeLength + 1];
    MakeRoomCode('K', x, code);
    EXPECT_EQ(code[0], 'K');
    EXPECT_TRUE(IsRoomCode(code, std::strlen(code)));
    seen.insert(code);
  }
  // At most nine of the 2000 codes may repeat an earlier one.
  EXPECT_GT(seen.size(), 1990u);
  char code[kRoomCodeLength + 1];
  MakeRoomCode('a', 0, code);
  EXPECT_EQ(code[0], kRoomCodeLetters[0]) << "a process letter outside the alphabet";
}

TEST(ServerProtocol, MessagesReadOnlyInTheirExactShape) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool reads;
  } cases[] = {
      {"make", {kMsgMake, 1}, true},
      {"make of another protocol (answered, not refused unread)", {kMsgMake, 9}, true},
      {"make short", {kMsgMake}, false},
      {"make long", {kMsgMake, 1, 0}, false},
      {"join", {kMsgJoin, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K'}, true},
      {"join short code", {kMsgJoin, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J'}, false},
      {"join NUL in code", {kMsgJoin, 1, 'B', 'C', 'D', 'F', 0, 'H', 'J', 'K'}, false},
      {"join vowel", {kMsgJoin, 1, 'B', 'C', 'D', 'F', 'E', 'H', 'J', 'K'}, false},
      {"retake", {kMsgRetake, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K', 1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"retake short token", {kMsgRetake, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K', 1, 2, 3, 4, 5, 6, 7}, false},
      {"retake long", {kMsgRetake, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K', 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {"retake vowel", {kMsgRetake, 1, 'B', 'C', 'D', 'F', 'A', 'H', 'J', 'K', 1, 2, 3, 4, 5, 6, 7, 8}, false},
      {"relay one byte", {kMsgRelay, 0}, true},
      {"relay empty", {kMsgRelay}, false},
      {"leave", {kMsgLeave}, true},
      {"leave long", {kMsgLeave, 0}, false},
      {"ping", {kMsgPing, 1, 2, 3, 4}, true},
      {"ping short", {kMsgPing, 1, 2, 3}, false},
      {"server kind", {kMsgRoom, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K'}, false},
      {"zero kind", {0}, false},
      {"empty", {}, false},
  };
  // The label is printed on failure, and EXPECT lets the remaining cases run. The empty case has
  // no first byte at all, so the size has to be checked before the kind is read.
  for (const Case& c : cases) {
    ClientMessage m;
    EXPECT_EQ(ReadClientMessage(c.bytes.data(), c.bytes.size(), &m), c.reads) << c.what;
  }
  Bytes longest(1 + kMaxRelayPayload, 7);
  longest[0] = kMsgRelay;
  ClientMessage m;
  // The payload points into the caller's buffer and is no copy, so it is good only while those
  // bytes stay put; the push_back below may move them.
  ASSERT_TRUE(ReadClientMessage(longest.data(), longest.size(), &m));
  EXPECT_EQ(m.payloadSize, kMaxRelayPayload);
  EXPECT_EQ(m.payload, longest.data() + 1);
  longest.push_back(7);
  EXPECT_FALSE(ReadClientMessage(longest.data(), longest.size(), &m));
  // Numbers travel low byte first: 78 56 34 12 reads as 0x12345678.
  const Bytes ping = {kMsgPing, 0x78, 0x56, 0x34, 0x12};
  ASSERT_TRUE(ReadClientMessage(ping.data(), ping.size(), &m));
  EXPECT_EQ(m.stamp, 0x12345678u);
  // The token starts at byte 10, after kind, protocol and eight letters. Its last byte, 0x81, is
  // the highest and has its top bit set, so a lost or sign-extended byte would show. No NUL
  // follows the X here, so the reader must end the code itself.
  const Bytes retake = {kMsgRetake, 1, 'Z', 'C', 'D', 'F', 'G', 'H', 'J', 'X', 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81};
  ASSERT_TRUE(ReadClientMessage(retake.data(), retake.size(), &m));
  EXPECT_EQ(m.seatToken, 0x8102030405060708ull);
  EXPECT_STREQ(m.code, "ZCDFGHJX");
  uint8_t seat[1 + kSeatTokenSize];
  ASSERT_EQ(WriteSeatMessage(0x8102030405060708ull, seat, sizeof seat), sizeof seat);
  EXPECT_EQ(Bytes(seat, seat + sizeof seat), (Bytes{kMsgSeat, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81}));
  // One byte too little room gives 0, not a shortened message.
  EXPECT_EQ(WriteSeatMessage(1, seat, sizeof seat - 1), 0u);
}

// Puts the token in front, low byte first, then the body, then zeros up to padTo. A datagram
// already that long is never cut.
static Bytes Datagram(uint64_t token, Bytes body, size_t padTo = 0) {
  Bytes d;
  for (size_t i = 0; i < kUdpTokenSize; i++) d.push_back(uint8_t(token >> (8 * i)));
  d.insert(d.end(), body.begin(), body.end());
  if (d.size() < padTo) d.resize(padTo, 0);
  return d;
}

TEST(ServerProtocol, DatagramsCarryATokenAndRequestsArePaddedSoNoAnswerOutgrowsThem) {
  uint64_t token = 0;
  ClientMessage m;
  struct Case {
    const char* what;
    Bytes bytes;
    bool reads;
  } cases[] = {
      {"make padded", Datagram(5, {kMsgMake, 1}, kUdpMinRequest), true},
      {"make unpadded", Datagram(5, {kMsgMake, 1}), false},
      {"make padded with junk", [] { Bytes d = Datagram(5, {kMsgMake, 1}, kUdpMinRequest); d.back() = 1; return d; }(), false},
      {"join padded", Datagram(5, {kMsgJoin, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K'}, kUdpMinRequest), true},
      {"retake padded", Datagram(5, {kMsgRetake, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K', 1, 2, 3, 4, 5, 6, 7, 8}, kUdpMinRequest), true},
      {"retake unpadded", Datagram(5, {kMsgRetake, 1, 'B', 'C', 'D', 'F', 'G', 'H', 'J', 'K', 1, 2, 3, 4, 5, 6, 7, 8}), false},
      {"token zero", Datagram(0, {kMsgMake, 1}, kUdpMinRequest), false},
      {"relay", Datagram(5, {kMsgRelay, 1, 2, 3}), true},
      {"ping", Datagram(5, {kMsgPing, 1, 2, 3, 4}), true},
      {"token alone", Datagram(5, {}), false},
      {"relay too long", Datagram(5, Bytes(2 + kMaxRelayPayload, kMsgRelay)), false},
  };
  // Make and retake are refused without their padding, while relay and ping read at their own
  // length. In the last case the first filler byte serves as the kind, leaving a payload one byte
  // over the limit.
  for (const Case& c : cases)
    EXPECT_EQ(ReadClientDatagram(c.bytes.data(), c.bytes.size(), &token, &m), c.reads) << c.what;
  const Bytes relay = Datagram(0x0102030405060708ull, {kMsgRelay, 9});
  ASSERT_TRUE(ReadClientDatagram(relay.data(), relay.size(), &token, &m));
  EXPECT_EQ(token, 0x0102030405060708ull);
  // Neither the token nor the kind byte counts as payload, so only the 9 is left.
  EXPECT_EQ(m.payloadSize, 1u);
  // Every answer to a request (with the token in front) fits in the request's size.
  uint8_t out[kMaxServerMessage];
  const size_t answers[] = {WriteRoomMessage("BCDFGHJK", out, sizeof out), WritePairedMessage(1, out, sizeof out),
                            WriteClosedMessage(kCloseLimit, out, sizeof out), WritePongMessage(1, out, sizeof out)};
  for (size_t n : answers) {
    // A writer that failed would return 0 and slip through the upper bound alone.
    EXPECT_GT(n, 0u);
    EXPECT_LE(kUdpTokenSize + n, kUdpMinRequest);
  }
  // A request is answered with the seat's token and then the room or the pairing: both fit.
  const size_t seat = WriteSeatMessage(1, out, sizeof out);
  // The two answers go out as two datagrams, each with its own token, hence twice the token size.
  // Only the lengths matter, so the second may overwrite the first in out.
  EXPECT_LE(2 * kUdpTokenSize + seat + WriteRoomMessage("BCDFGHJK", out, sizeof out), kUdpMinRequest);
  // A ping is not padded, so its answer is held to the ping's own five bytes: the kind and a
  // four-byte stamp.
  EXPECT_LE(kUdpTokenSize + WritePongMessage(1, out, sizeof out), kUdpTokenSize + 5) << "a pong is as long as its ping";
  EXPECT_EQ(WriteClosedMessage(kCloseNone, out, sizeof out), 0u);
  // One byte past the longest payload must be refused before any copying, as source and target are
  // the same buffer here.
  EXPECT_EQ(WriteRelayedMessage(out, kMaxRelayPayload + 1, out, sizeof out), 0u);
}
