// The rooms on their own, on a clock the test moves: making and joining, the relay
// both ways, the way a room ends, and what one address may do.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "protocol.h"
#include "rooms.h"

using Bytes = std::vector<uint8_t>;

// What the server sent, by player id in order of sending. The entries stay after a player is
// removed, so a test can still read the last words sent to a connection that was cut.
static std::map<PlayerId, std::vector<Bytes>> sent;
// One reason per player: a second drop would overwrite the first, so count(p) tells whether a
// player was dropped, not how often.
static std::map<PlayerId, uint8_t> dropped;
static std::vector<std::string> logged;
// Milliseconds. SetUp does not put it back, so across the tests of one run the clock moves forward
// and does not jump behind times the server has already seen.
static uint64_t now = 1000000;

// Copies the bytes, since a test compares them long after the hook has returned.
static void RecordSend(PlayerId p, const uint8_t* data, size_t size) { sent[p].emplace_back(data, data + size); }
static void RecordDrop(PlayerId p, uint8_t reason) { dropped[p] = reason; }
static void RecordLog(const char* line) { logged.emplace_back(line); }

// An IPv4 address in its IPv6-mapped form: ff ff in bytes 10 and 11, then the four IPv4 bytes.
// Address(2) stands for 127.0.0.2. Tests give players different last bytes when their limits must
// be counted apart.
static AddressKey Address(uint8_t last) {
  AddressKey a;
  a.bytes[10] = a.bytes[11] = 0xff;
  a.bytes[12] = 127;
  a.bytes[15] = last;
  return a;
}

// Drives the rooms without sockets: a test connects players, feeds them raw messages through Take
// and reads what the hooks recorded. The server's state is global, so SetUp resets limits,
// counters and records, while TearDown empties the rooms. A successful Connect must be matched by
// one ForgetConnection of the same address before the test ends.
class Rooms : public ::testing::Test {
 protected:
  // Fresh limits matter as much as fresh records: many tests lower a limit, and that would
  // otherwise carry over into the next one.
  void SetUp() override {
    serverLimits = ServerLimits();
    serverHooks = ServerHooks{RecordSend, RecordDrop, RecordLog};
    serverCounters = ServerCounters();
    sent.clear();
    dropped.clear();
    logged.clear();
  }
  void TearDown() override {
    CloseEveryRoom(kCloseShutdown, now);
    // An hour lets the per-address allowances fill up again, after which the sweep can let the
    // addresses go. An address still there points to a ForgetConnection that did not happen.
    now += 3600000;
    SweepRooms(now);
    EXPECT_EQ(AddressCount(), 0u) << "an address outlived its players";
  }
  // A player on a counted connection.
  PlayerId Connect(uint8_t address, Transport transport = kOverWebSocket) {
    // Returns 0 when the address may hold no more connections, and then no player is added. The
    // count belongs to the connection and not to the player: it stays up after the player is cut,
    // until ForgetConnection.
    if (!CountConnection(Address(address), now)) return 0;
    return AddPlayer(transport, Address(address), now);
  }
  // Takes the path of a received message: read first, then handed on. Unreadable bytes are passed
  // on as null together with their size, so the code under test decides what becomes of the
  // sender.
  void Take(PlayerId p, const Bytes& bytes) {
    ClientMessage m;
    const bool ok = ReadClientMessage(bytes.data(), bytes.size(), &m);
    TakeClientMessage(p, ok ? &m : nullptr, bytes.size(), now);
  }
  static Bytes Make() { return {kMsgMake, kServerProtocol}; }
  // Kind, protocol, then the letters of the code with no length or terminator. The code is not
  // checked here, so a test may pass a wrong one.
  static Bytes Join(const std::string& code) {
    Bytes m = {kMsgJoin, kServerProtocol};
    m.insert(m.end(), code.begin(), code.end());
    return m;
  }
  // Unlike Make, Join and Retake, a relay carries no protocol byte: the payload starts right after
  // the kind.
  static Bytes Relay(const Bytes& payload) {
    Bytes m = {kMsgRelay};
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
  }
  // The code the player was given.
  static std::string CodeSentTo(PlayerId p) {
    // Takes the first room message of the right size and returns the code behind its kind byte. A
    // player that was given no code, such as a refused one, yields an empty string.
    for (const Bytes& m : sent[p])
      if (m.size() == 1 + kRoomCodeLength && m[0] == kMsgRoom) return std::string(m.begin() + 1, m.end());
    return "";
  }
  static Bytes Retake(const std::string& code, uint64_t token) {
    Bytes m = {kMsgRetake, kServerProtocol};
    m.insert(m.end(), code.begin(), code.end());
    // The token goes out low byte first: 0x0102 becomes 02 01 and then zeros. SeatTokenSentTo puts
    // it together in the same order.
    for (size_t i = 0; i < kSeatTokenSize; i++) m.push_back(uint8_t(token >> (8 * i)));
    return m;
  }
  // The seat token the player was given last (0 for none).
  static uint64_t SeatTokenSentTo(PlayerId p) {
    uint64_t token = 0;
    // Reads on to the end instead of stopping at the first match, so a later token replaces an
    // earlier one.
    for (const Bytes& m : sent[p]) {
      if (m.size() != 1 + kSeatTokenSize || m[0] != kMsgSeat) continue;
      // The bytes are ORed in, so the bits of an earlier token must be cleared first.
      token = 0;
      for (size_t i = 0; i < kSeatTokenSize; i++) token |= uint64_t(m[1 + i]) << (8 * i);
    }
    return token;
  }
  // Empty when nothing was sent. Looking up sent[p] adds an empty entry for an unknown player, so
  // a test that checks sent.count(p) must not have asked for that player before.
  static Bytes Last(PlayerId p) { return sent[p].empty() ? Bytes() : sent[p].back(); }
  static Bytes Closed(uint8_t reason) { return {kMsgClosed, reason}; }
  // A match: a maker and a joiner, paired.
  void Pair(uint8_t makerAddress, uint8_t joinerAddress, PlayerId* maker, PlayerId* joiner) {
    *maker = Connect(makerAddress);
    // The maker goes first, because the joiner needs the code that the answer to this Make brings.
    Take(*maker, Make());
    *joiner = Connect(joinerAddress);
    Take(*joiner, Join(CodeSentTo(*maker)));
  }
};

// Follows one match from Make to Leave and checks the answers, the counts and the log at each
// stage.
TEST_F(Rooms, AMatchRelaysEachPacketUnchangedBothWaysAndEndsWhenOneLeaves) {
  const PlayerId maker = Connect(1);
  Take(maker, Make());
  const std::string code = CodeSentTo(maker);
  ASSERT_TRUE(IsRoomCode(code.c_str(), code.size()));
  // The first letter names the server process and not the room. Tests that alter a code to get a
  // wrong one therefore change a later letter.
  EXPECT_EQ(code[0], serverProcessLetter);
  EXPECT_EQ(WaitingRoomCount(), 1u);
  const PlayerId joiner = Connect(2);
  Take(joiner, Join(code));
  // The byte after kMsgPaired is the seat: 0 for the maker, 1 for the joiner.
  EXPECT_EQ(Last(maker), (Bytes{kMsgPaired, 0}));
  EXPECT_EQ(Last(joiner), (Bytes{kMsgPaired, 1}));
  EXPECT_EQ(PlayingRoomCount(), 1u);
  const Bytes hello = {1, 1, 0, '1', '.', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Take(joiner, Relay(hello));
  // The relay replaces the kind byte and leaves the rest as it came, so the expected message is
  // kMsgRelayed followed by the same payload.
  Bytes expected = {kMsgRelayed};
  expected.insert(expected.end(), hello.begin(), hello.end());
  EXPECT_EQ(Last(maker), expected);
  Take(maker, Relay({4, 0, 0, 0, 0, 1, 0x0f}));
  EXPECT_EQ(Last(joiner), (Bytes{kMsgRelayed, 4, 0, 0, 0, 0, 1, 0x0f}));
  // The longest packet passes; the server reads none of it.
  const Bytes longest(kMaxRelayPayload, 0xAB);
  Take(maker, Relay(longest));
  // One kind byte on top of the longest payload.
  EXPECT_EQ(Last(joiner).size(), 1 + kMaxRelayPayload);
  // Three packets so far: hello, the seven-byte one and the longest.
  EXPECT_EQ(serverCounters.relayedMessages[kOverWebSocket], 3u);

  // The one who leaves is dropped with kCloseNone and the partner with kCloseLeft, so only the
  // partner has something to be told.
  Take(joiner, {kMsgLeave});
  EXPECT_EQ(Last(maker), Closed(kCloseLeft));
  EXPECT_EQ(dropped.at(maker), kCloseLeft);
  EXPECT_EQ(dropped.at(joiner), kCloseNone);
  EXPECT_EQ(WaitingRoomCount() + PlayingRoomCount(), 0u);
  EXPECT_FALSE(PlayerExists(maker));
  // Stops the test here if a line is missing, since the next checks index both.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].find("room " + code + " opened"), std::string::npos);
  EXPECT_NE(logged[1].find("room " + code + " closed: left"), std::string::npos);
  EXPECT_NE(logged[1].find("3 packets"), std::string::npos);
  // A closed room's code leads nowhere.
  const PlayerId late = Connect(3);
  Take(late, Join(code));
  EXPECT_EQ(Last(late), Closed(kCloseNoRoom));
  // The players are gone by now, but their connections still count against their addresses.
  ForgetConnection(Address(1));
  ForgetConnection(Address(2));
  ForgetConnection(Address(3));
}

// Plays through a kept seat: a drop, wrong tries, the right token, the same request repeated, and
// a second drop that runs out.
TEST_F(Rooms, ALostConnectionsSeatWaitsTenSecondsForItsTokenAndThenTheRoomCloses) {
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  const std::string code = CodeSentTo(maker);
  const uint64_t makerToken = SeatTokenSentTo(maker), joinerToken = SeatTokenSentTo(joiner);
  ASSERT_NE(joinerToken, 0u);
  ASSERT_NE(makerToken, 0u);
  EXPECT_NE(makerToken, joinerToken);
  EXPECT_EQ(sent[joiner].size(), 2u) << "the joiner hears its seat's token, then that it is paired";
  EXPECT_EQ(Last(joiner), (Bytes{kMsgPaired, 1}));

  // The joiner's WebSocket drops: the maker is told nothing and its packets go nowhere.
  RemovePlayer(joiner, kCloseNone, now);
  EXPECT_EQ(dropped.at(joiner), kCloseNone);
  EXPECT_FALSE(PlayerExists(joiner));
  EXPECT_EQ(Last(maker), (Bytes{kMsgPaired, 0}));
  EXPECT_EQ(PlayingRoomCount(), 1u);
  EXPECT_EQ(KeptSeatCount(), 1u);
  const size_t toMaker = sent[maker].size();
  Take(maker, Relay({4, 1}));
  // An empty seat has no player, and a send to it would show up under id 0, which this test has
  // not looked up before.
  EXPECT_EQ(sent.count(0), 0u) << "nothing is sent to an empty seat";
  EXPECT_TRUE(PlayerExists(maker));

  // Only the seat's own token takes it back; every wrong try costs the address one of its codes.
  now += 3000;
  // Three ways to miss: wrong token, wrong code, wrong kind of request. The other code is BBBBBBBB
  // unless that is the room's own, so it cannot match by chance.
  struct Try {
    const char* what;
    Bytes message;
  } wrong[] = {
      {"a token one bit off", Retake(code, joinerToken ^ 1)},
      {"the right token for another code", Retake(code == "BBBBBBBB" ? "CCCCCCCC" : "BBBBBBBB", joinerToken)},
      {"a Join of the code: a kept seat is not free", Join(code)},
  };
  for (const Try& t : wrong) {
    const PlayerId stranger = Connect(3);
    Take(stranger, t.message);
    EXPECT_EQ(Last(stranger), Closed(kCloseNoRoom)) << t.what;
    EXPECT_FALSE(PlayerExists(stranger)) << t.what;
  }
  // Wrong Retakes are counted together with wrong Joins: two of one and one of the other.
  EXPECT_EQ(serverCounters.joinsRefused, 3u);
  EXPECT_EQ(sent[maker].size(), toMaker) << "the maker heard nothing of the tries";

  const PlayerId back = Connect(2);
  Take(back, Retake(code, joinerToken));
  // The token stays the same after a retake, so the same seat can be taken back again after a
  // later drop.
  EXPECT_EQ(SeatTokenSentTo(back), joinerToken);
  EXPECT_EQ(Last(back), (Bytes{kMsgPaired, 1}));
  EXPECT_EQ(serverCounters.seatsRetaken, 1u);
  EXPECT_EQ(KeptSeatCount(), 0u);
  Take(maker, Relay({4, 2}));
  EXPECT_EQ(Last(back), (Bytes{kMsgRelayed, 4, 2})) << "relayed to the seat's new connection";
  Take(back, Relay({5}));
  EXPECT_EQ(Last(maker), (Bytes{kMsgRelayed, 5}));
  // Asked again on the connection that holds the seat: the same answer.
  Take(back, Retake(code, joinerToken));
  EXPECT_EQ(Last(back), (Bytes{kMsgPaired, 1}));
  EXPECT_TRUE(PlayerExists(back));

  // Gone again, and not back within ten seconds: the room closes as it did before seats were kept.
  RemovePlayer(back, kCloseNone, now);
  // Tries both sides of the limit: one millisecond before it the room is still there, exactly on
  // it the room closes. The time runs from this second drop, not from the first.
  now += serverLimits.seatKeptMs - 1;
  SweepRooms(now);
  EXPECT_TRUE(PlayerExists(maker));
  now += 1;
  SweepRooms(now);
  EXPECT_EQ(Last(maker), Closed(kCloseLeft));
  EXPECT_EQ(dropped.at(maker), kCloseLeft);
  EXPECT_EQ(WaitingRoomCount() + PlayingRoomCount() + KeptSeatCount(), 0u);
  EXPECT_NE(logged.back().find("room " + code + " closed: left"), std::string::npos);
  const PlayerId late = Connect(2);
  Take(late, Retake(code, joinerToken));
  EXPECT_EQ(Last(late), Closed(kCloseNoRoom)) << "a closed room keeps no seat";
  // One entry per Connect: address 1 for the maker, address 2 for the joiner, back and late,
  // address 3 for the three strangers.
  for (uint8_t a : {1, 2, 2, 2, 3, 3, 3}) ForgetConnection(Address(a));
}

// A valid token wins over a connection that still holds the seat, while a player cut by the server
// and a maker still waiting alone leave no seat behind.
TEST_F(Rooms, ASeatIsTakenFromAConnectionTheServerHasNotSeenGoAndNoSeatIsKeptForWhatIsNoDrop) {
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  const std::string code = CodeSentTo(maker);
  // The maker's network went away without a word; its game comes back on a new connection.
  const PlayerId again = Connect(1);
  Take(again, Retake(code, SeatTokenSentTo(maker)));
  EXPECT_EQ(Last(again), (Bytes{kMsgPaired, 0}));
  EXPECT_EQ(dropped.at(maker), kCloseNone) << "the old connection is let go without a word";
  EXPECT_FALSE(PlayerExists(maker));
  Take(joiner, Relay({7}));
  EXPECT_EQ(Last(again), (Bytes{kMsgRelayed, 7}));
  // A player cut off by the server keeps no seat: the room closes at once.
  RemovePlayer(joiner, kCloseTooSlow, now);
  // The partner hears kCloseLeft, not the kCloseTooSlow the joiner was cut for.
  EXPECT_EQ(Last(again), Closed(kCloseLeft));
  EXPECT_EQ(PlayingRoomCount(), 0u);
  // Nor does the maker of a room nobody joined yet.
  const PlayerId waiting = Connect(3);
  Take(waiting, Make());
  const std::string waitingCode = CodeSentTo(waiting);
  const uint64_t waitingToken = SeatTokenSentTo(waiting);
  RemovePlayer(waiting, kCloseNone, now);
  EXPECT_EQ(WaitingRoomCount(), 0u);
  const PlayerId back = Connect(3);
  Take(back, Retake(waitingCode, waitingToken));
  EXPECT_EQ(Last(back), Closed(kCloseNoRoom));
  for (uint8_t a : {1, 1, 2, 3, 3}) ForgetConnection(Address(a));
}

// Wrong tokens use up the same per-minute tries as wrong codes, and the limit is looked at before
// the token.
TEST_F(Rooms, SeatTokensGuessedInBulkAreRefusedEvenTheRightOne) {
  serverLimits.codesPerMinute = 3;
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  const std::string code = CodeSentTo(maker);
  const uint64_t token = SeatTokenSentTo(joiner);
  RemovePlayer(joiner, kCloseNone, now);
  for (uint64_t guess = 1; guess <= 3; guess++) {
    const PlayerId p = Connect(9);
    // Adding 1 to 3 gives another token each time, and not the right one, even if the sum wraps
    // around.
    Take(p, Retake(code, token + guess));
    EXPECT_EQ(Last(p), Closed(kCloseNoRoom));
  }
  const PlayerId p = Connect(9);
  Take(p, Retake(code, token));
  EXPECT_EQ(Last(p), Closed(kCloseLimit)) << "out of tries, even the right token";
  EXPECT_TRUE(PlayerExists(maker));
  // Another address's player is not touched by the guesser's limit.
  const PlayerId back = Connect(2);
  Take(back, Retake(code, token));
  EXPECT_EQ(Last(back), (Bytes{kMsgPaired, 1}));
  for (uint8_t a : {1, 2, 2, 9, 9, 9, 9}) ForgetConnection(Address(a));
}

// Runs each bad message from a fresh player beside a live match, and checks after each that the
// match still relays.
TEST_F(Rooms, OutOfTurnAndUnreadableMessagesCutTheSenderOffAlone) {
  // One bad message and the reason it must earn. The relay too long is one byte over the limit:
  // the kind and the longest payload make 1 + kMaxRelayPayload, and this one has 2 +
  // kMaxRelayPayload. It is filled with kMsgRelay so that its first byte is the right kind.
  struct Case {
    const char* what;
    Bytes before;   // sent by the player first (empty: nothing)
    Bytes message;  // then this
    uint8_t reason;
  } cases[] = {
      {"relay before any room", {}, {kMsgRelay, 1, 2}, kCloseBadMessage},
      {"relay while the room waits", {kMsgMake, kServerProtocol}, {kMsgRelay, 1}, kCloseBadMessage},
      {"a join after making a room", {kMsgMake, kServerProtocol}, {kMsgJoin, kServerProtocol, 'B', 'C', 'D', 'F',
                                                                   'G', 'H', 'J', 'K'}, kCloseBadMessage},
      {"an unknown kind", {}, {0x42}, kCloseBadMessage},
      {"a server's kind", {}, {kMsgRelayed, 1}, kCloseBadMessage},
      {"an empty relay", {}, {kMsgRelay}, kCloseBadMessage},
      {"a relay too long", {}, Bytes(2 + kMaxRelayPayload, kMsgRelay), kCloseBadMessage},
      {"a make too long", {}, {kMsgMake, kServerProtocol, 0}, kCloseBadMessage},
      {"a code with a vowel", {}, {kMsgJoin, kServerProtocol, 'B', 'A', 'D', 'F', 'G', 'H', 'J', 'K'},
       kCloseBadMessage},
      {"a code in small letters", {}, {kMsgJoin, kServerProtocol, 'b', 'c', 'd', 'f', 'g', 'h', 'j', 'k'},
       kCloseBadMessage},
      {"another protocol", {}, {kMsgMake, kServerProtocol + 1}, kCloseProtocol},
  };
  // A match beside them goes on undisturbed.
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlayerId p = Connect(9);
    ASSERT_NE(p, 0u);
    if (!c.before.empty()) Take(p, c.before);
    Take(p, c.message);
    EXPECT_EQ(Last(p), Closed(c.reason));
    EXPECT_EQ(dropped.count(p), 1u);
    EXPECT_FALSE(PlayerExists(p));
    ForgetConnection(Address(9));
    Take(maker, Relay({7}));
    EXPECT_EQ(Last(joiner), (Bytes{kMsgRelayed, 7}));
  }
  EXPECT_EQ(PlayingRoomCount(), 1u);
  // Two of the cases made a room first, and those rooms went with their makers.
  EXPECT_EQ(WaitingRoomCount(), 0u);
  ForgetConnection(Address(1));
  ForgetConnection(Address(2));
}

TEST_F(Rooms, AJoinerWhoLeavesAWaitingRoomLeavesTheMakerToldAndAFullRoomTakesNoThird) {
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  const std::string code = CodeSentTo(maker);
  const PlayerId third = Connect(3);
  Take(third, Join(code));
  // A full room answers like one that does not exist, so the answer does not tell a stranger that
  // the code is in use.
  EXPECT_EQ(Last(third), Closed(kCloseNoRoom));
  EXPECT_EQ(PlayingRoomCount(), 1u);
  // The same request again, as over UDP when an answer is lost: the same answer.
  Take(joiner, Join(code));
  EXPECT_EQ(Last(joiner), (Bytes{kMsgPaired, 1}));
  // A repeated Make in a running match opens no new room. It is answered with the maker's present
  // state, which is paired in seat 0.
  Take(maker, Make());
  EXPECT_EQ(Last(maker), (Bytes{kMsgPaired, 0}));
  const PlayerId waiting = Connect(4);
  Take(waiting, Make());
  const std::string other = CodeSentTo(waiting);
  // Repeated while still waiting, it brings the same code again, and the count below stays at one
  // room.
  Take(waiting, Make());
  Bytes again = {kMsgRoom};
  again.insert(again.end(), other.begin(), other.end());
  EXPECT_EQ(Last(waiting), again);
  EXPECT_EQ(WaitingRoomCount(), 1u);
  for (uint8_t a : {1, 2, 3, 4}) ForgetConnection(Address(a));
}

TEST_F(Rooms, CodesGuessedInBulkAreRefusedEvenTheRightOneUntilTheAddressWaits) {
  serverLimits.codesPerMinute = 5;
  const PlayerId maker = Connect(1);
  Take(maker, Make());
  const std::string code = CodeSentTo(maker);
  // Wrong guesses from one address: NoRoom five times, then Limit, and then the right
  // code is refused as well.
  std::string guess = code;
  // Changes the last letter to another one that codes may use: B becomes C, anything else becomes
  // B. The guess is thus readable but wrong, and is refused with NoRoom and not as a bad message.
  guess[7] = guess[7] == 'B' ? 'C' : 'B';
  for (int i = 0; i < 8; i++) {
    const PlayerId p = Connect(7);
    Take(p, Join(guess));
    EXPECT_EQ(Last(p), Closed(i < 5 ? kCloseNoRoom : kCloseLimit)) << "guess " << i;
    // Closing the connection does not give the tries back: the next guess comes from a new player,
    // yet the count goes on with the address.
    ForgetConnection(Address(7));
  }
  PlayerId p = Connect(7);
  Take(p, Join(code));
  EXPECT_EQ(Last(p), Closed(kCloseLimit));
  ForgetConnection(Address(7));
  EXPECT_EQ(WaitingRoomCount(), 1u) << "the room waits on, undisturbed";
  // Another address joins at once.
  const PlayerId friendly = Connect(8);
  Take(friendly, Join(code));
  EXPECT_EQ(Last(friendly), (Bytes{kMsgPaired, 1}));
  // A minute later the guesser has its tries back.
  now += 60000;
  p = Connect(7);
  Take(p, Join(guess));
  EXPECT_EQ(Last(p), Closed(kCloseNoRoom));
  for (uint8_t a : {1, 7, 8}) ForgetConnection(Address(a));
}

// Two limits at once. Address 1 gets three rooms and is refused twice, address 2 adds two, which
// makes five, and address 3 then meets the full server.
TEST_F(Rooms, OneAddressMakesSoManyRoomsAMinuteAndTheServerSoManyInAll) {
  serverLimits.roomsPerMinute = 3;
  serverLimits.maxRooms = 5;
  std::vector<uint8_t> reasons;
  for (int i = 0; i < 5; i++) {
    const PlayerId p = Connect(1);
    Take(p, Make());
    // Gives 0 for a player that got a code, otherwise the reason byte that follows kMsgClosed.
    reasons.push_back(CodeSentTo(p).empty() ? Last(p)[1] : 0);
  }
  EXPECT_EQ(reasons, (std::vector<uint8_t>{0, 0, 0, kCloseLimit, kCloseLimit}));
  for (int i = 0; i < 2; i++) Take(Connect(2), Make());
  const PlayerId over = Connect(3);
  Take(over, Make());
  EXPECT_EQ(Last(over), Closed(kCloseServerFull));
  EXPECT_EQ(WaitingRoomCount(), 5u);
  // Five, though two were refused a room: the refused players' connections were counted as well.
  for (int i = 0; i < 5; i++) ForgetConnection(Address(1));
  for (int i = 0; i < 2; i++) ForgetConnection(Address(2));
  ForgetConnection(Address(3));
}

TEST_F(Rooms, AnAddressHoldsSoManyConnections) {
  serverLimits.connectionsPerAddress = 4;
  for (int i = 0; i < 4; i++) EXPECT_TRUE(CountConnection(Address(1), now));
  // A refused connection is not counted. Address 1 goes from four to three and back to four, so
  // four ForgetConnection calls below clear it.
  EXPECT_FALSE(CountConnection(Address(1), now));
  EXPECT_TRUE(CountConnection(Address(2), now));
  ForgetConnection(Address(1));
  EXPECT_TRUE(CountConnection(Address(1), now));
  for (int i = 0; i < 4; i++) ForgetConnection(Address(1));
  ForgetConnection(Address(2));
}

TEST_F(Rooms, AFloodCutsTheFlooderAndTheMatchesOfOtherAddressesPlayOn) {
  serverLimits.messagesPerSecond = 100;
  PlayerId maker, joiner, otherMaker, otherJoiner;
  Pair(1, 2, &maker, &joiner);
  Pair(3, 4, &otherMaker, &otherJoiner);
  // A match's own pace (70 a second each way) is well inside the limit, for a minute.
  for (int tick = 0; tick < 60 * 70; tick++) {
    // The clock moves once per 70 messages, so each second's messages arrive in one burst at the
    // same instant, which is harder on the limit than an even pace.
    if (tick % 70 == 0) now += 1000;
    Take(otherMaker, Relay({4, 1}));
    Take(otherJoiner, Relay({4, 2}));
  }
  EXPECT_EQ(Last(otherMaker), (Bytes{kMsgRelayed, 4, 2}));
  // The flooder sends a thousand at once: two seconds' worth get through, then it is cut.
  int passed = 0;
  // The clock stands still here, so nothing is refilled: at 100 a second the allowance holds two
  // seconds' worth, 200 messages.
  for (int i = 0; i < 1000 && PlayerExists(maker); i++) {
    Take(maker, Relay({9}));
    // Asked after the message was taken, so the one that gets the player cut is not counted as
    // passed.
    passed += PlayerExists(maker);
  }
  EXPECT_FALSE(PlayerExists(maker));
  EXPECT_GE(passed, 190);
  EXPECT_LE(passed, 200);
  EXPECT_EQ(dropped.at(maker), kCloseLimit);
  EXPECT_EQ(Last(joiner), Closed(kCloseLeft));
  Take(otherMaker, Relay({5}));
  EXPECT_EQ(Last(otherJoiner), (Bytes{kMsgRelayed, 5}));
  EXPECT_EQ(PlayingRoomCount(), 1u);
  EXPECT_EQ(serverCounters.playersCut[kCloseLimit], 1u);
  for (uint8_t a : {1, 2, 3, 4}) ForgetConnection(Address(a));
}

// A relay of 999 bytes is 1000 with its kind byte. After the Make 19,998 bytes are left: nineteen
// packets take 19,000, and the 998 that remain do not cover the twentieth.
TEST_F(Rooms, BytesAreLimitedAsWellAsMessages) {
  serverLimits.bytesPerSecond = 10000;
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  int passed = 0;
  for (int i = 0; i < 100 && PlayerExists(maker); i++) {
    Take(maker, Relay(Bytes(999, 1)));
    passed += PlayerExists(maker);
  }
  EXPECT_EQ(passed, 19);  // two seconds' worth is 20,000 bytes, less the 2 of its Make
  EXPECT_EQ(dropped.at(maker), kCloseLimit);
  for (uint8_t a : {1, 2}) ForgetConnection(Address(a));
}

// Five time limits run side by side on one clock, moved and swept second by second. The lengths
// are chosen so that each player meets a different limit first.
TEST_F(Rooms, RoomsNeverPlayedSilentMatchesAndQuietConnectionsAreSweptAway) {
  serverLimits.waitingRoomMs = 60000;
  serverLimits.silentRoomMs = 10000;
  serverLimits.firstMessageMs = 5000;
  serverLimits.udpSilentMs = 8000;
  // One second, so the UDP match ends as left at 15 s. Its last packet passes at 6 s, and with a
  // longer wait the silence limit would close it at 16 s with another reason.
  serverLimits.seatKeptMs = 1000;
  const PlayerId lonely = Connect(1);
  Take(lonely, Make());
  PlayerId maker, joiner;
  Pair(2, 3, &maker, &joiner);
  const PlayerId idle = Connect(4);
  const PlayerId udpMaker = Connect(5, kOverUdp);
  Take(udpMaker, Make());
  const PlayerId udpJoiner = Connect(6, kOverUdp);
  Take(udpJoiner, Join(CodeSentTo(udpMaker)));
  // Pings keep a UDP player known, but only relayed packets keep a match alive.
  for (int s = 1; s <= 70; s++) {
    now += 1000;
    // The last packet passes at 8 s, so the match is silent for ten seconds at 18 s. The joiner
    // sends nothing throughout and is not cut for it, since the UDP silence limit does not apply
    // to a WebSocket.
    if (s < 9) Take(maker, Relay({4}));
    Take(udpMaker, {kMsgPing, 1, 2, 3, 4});
    // Last heard at 6 s, so with a limit of 8 s the UDP joiner is dropped at 14 s.
    if (s < 7) Take(udpJoiner, Relay({4}));
    SweepRooms(now);
    if (s == 5) {
      EXPECT_EQ(dropped.count(idle), 1u) << "a connection that asked for nothing, after 5 s";
      EXPECT_EQ(Last(idle), Closed(kCloseBadMessage));
    }
    if (s == 14) {
      EXPECT_FALSE(PlayerExists(udpJoiner)) << "the UDP joiner fell silent 8 s ago";
      EXPECT_TRUE(PlayerExists(udpMaker)) << "its seat is kept a second";
      EXPECT_TRUE(PlayerExists(maker)) << "a match that relayed 6 s ago goes on";
    }
    if (s == 15) EXPECT_EQ(Last(udpMaker), Closed(kCloseLeft)) << "the UDP joiner did not come back";
    if (s == 18) {
      EXPECT_EQ(Last(maker), Closed(kCloseSilent));
      EXPECT_EQ(Last(joiner), Closed(kCloseSilent));
      EXPECT_TRUE(PlayerExists(lonely));
    }
  }
  // Closed at 60 s by the limit for waiting rooms. The loop runs to 70 s to get past it.
  EXPECT_EQ(Last(lonely), Closed(kCloseNobodyCame));
  EXPECT_EQ(WaitingRoomCount() + PlayingRoomCount(), 0u);
  EXPECT_EQ(PlayerCount(kOverWebSocket) + PlayerCount(kOverUdp), 0u);
  EXPECT_EQ(serverCounters.roomsClosed[kCloseNobodyCame], 1u);
  EXPECT_EQ(serverCounters.roomsClosed[kCloseSilent], 1u);
  for (uint8_t a : {1, 2, 3, 4, 5, 6}) ForgetConnection(Address(a));
}

TEST_F(Rooms, StoppingTellsEveryPlayerAndKeepsNothing) {
  PlayerId maker, joiner;
  Pair(1, 2, &maker, &joiner);
  const PlayerId waiting = Connect(3);
  Take(waiting, Make());
  // A connection without a room must be told as well, though closing the rooms alone would not
  // reach it.
  const PlayerId idle = Connect(4);
  CloseEveryRoom(kCloseShutdown, now);
  for (PlayerId p : {maker, joiner, waiting, idle}) {
    EXPECT_EQ(Last(p), Closed(kCloseShutdown));
    EXPECT_EQ(dropped.at(p), kCloseShutdown);
  }
  EXPECT_EQ(PlayerCount(kOverWebSocket), 0u);
  for (uint8_t a : {1, 2, 3, 4}) ForgetConnection(Address(a));
  // Once the limits have filled up again nothing is left about anyone.
  now += 60000;
  // TearDown checks the same after an hour. Here a minute has to be enough.
  SweepRooms(now);
  EXPECT_EQ(AddressCount(), 0u);
}
