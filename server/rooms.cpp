// The rooms, their players and the limits of each address.
#include "rooms.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// The limits, the letter and the hooks are set from outside; the counters are only added to here.
// A hook left null is skipped, so the rooms also work with nothing attached.
ServerLimits serverLimits;
char serverProcessLetter = 'B';
ServerHooks serverHooks;
ServerCounters serverCounters;

// A player starts idle. Make turns it into a waiting one, which plays once somebody joins; Join
// and Retake lead straight to playing. No player goes back to an earlier state: it is dropped
// instead.
enum PlayerState : uint8_t { kPlayerIdle = 0, kPlayerWaiting, kPlayerPlaying };

struct Room;

// `room` is empty and `in` null exactly while the player is idle. `since` is when it connected and
// never changes; `lastHeard` moves with every message taken from it.
struct Player {
  Transport transport = kOverWebSocket;
  PlayerState state = kPlayerIdle;
  uint8_t seat = 0;
  AddressKey address;
  std::string room;  // the code, once it has one
  Room* in = nullptr;  // that room in `rooms` (whose elements never move), while it is open
  uint64_t since = 0;
  uint64_t lastHeard = 0;
};

// Until the room is paired only seat 0 is used, and the 0 in seat 1 means that nobody has come.
// Once paired, a 0 means a kept seat and is counted in keptSeats. `lastRelay` also starts the
// silence clock at the moment of pairing.
struct Room {
  PlayerId seats[2] = {0, 0};  // 0 in a paired room: that seat is kept for its player
  bool paired = false;
  uint64_t seatTokens[2] = {0, 0};  // what takes each seat back, known only to its player
  uint64_t keptUntil[2] = {0, 0};   // while a seat is kept
  Transport transports[2] = {kOverWebSocket, kOverWebSocket};
  uint64_t opened = 0;
  uint64_t lastRelay = 0;
  uint64_t messages = 0;
  uint64_t bytes = 0;
};

// Token buckets in thousandths of a token, refilled by the milliseconds gone by.
struct AddressState {
  // Connections are a plain count given back by ForgetConnection; the four fields after `last` are
  // buckets that only time refills. `last` is when they were last refilled.
  uint32_t connections = 0;
  uint64_t last = 0;
  uint64_t messages = 0;
  uint64_t bytes = 0;
  uint64_t rooms = 0;
  uint64_t codes = 0;
};

// Mixes in each byte with an XOR and a multiplication that wraps round. It must read the same
// bytes as operator== below, so that equal addresses get equal hashes.
struct AddressHash {
  size_t operator()(const AddressKey& a) const {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : a.bytes) h = (h ^ b) * 1099511628211ull;
    return size_t(h);
  }
};

static std::unordered_map<PlayerId, Player> players;
static std::unordered_map<std::string, Room> rooms;
static std::unordered_map<AddressKey, AddressState, AddressHash> addresses;
// The last number given out. 0 is never given, because an empty seat is written as 0.
static PlayerId lastPlayer = 0;
// The paired rooms, kept as a count so that it need not be found by walking `rooms`; JoinRoom
// raises it and CloseRoom lowers it.
static size_t playingRooms = 0;
// Raised when RemovePlayer empties a seat, lowered when RetakeSeat fills it or CloseRoom takes the
// room away.
static size_t keptSeats = 0;
static size_t playersOver[kTransportCount] = {};

bool operator==(const AddressKey& a, const AddressKey& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// Messages and bytes may come in a burst of two seconds' worth, rooms and codes of one minute's.
// At 600 messages a second the bucket holds 1200000 thousandths, which is 1200 messages.
static uint64_t MessageCapacity() { return uint64_t(serverLimits.messagesPerSecond) * 2000; }
static uint64_t ByteCapacity() { return uint64_t(serverLimits.bytesPerSecond) * 2000; }
static uint64_t RoomCapacity() { return uint64_t(serverLimits.roomsPerMinute) * 1000; }
static uint64_t CodeCapacity() { return uint64_t(serverLimits.codesPerMinute) * 1000; }

// Comparing the space left with the gain, not the sum with the capacity, keeps the addition from
// overflowing. The bucket must not be above its capacity, or the subtraction wraps. With 19900 of
// 20000 and a gain of 500 it ends at 20000.
static void Refill(uint64_t* bucket, uint64_t capacity, uint64_t gained) {
  *bucket = capacity - *bucket < gained ? capacity : *bucket + gained;
}

// Finds the address's buckets brought up to `nowMs`, or makes a full set for an address not seen
// before. The reference holds until SweepRooms erases the entry, since adding others to the map
// does not move it.
static AddressState& StateOf(const AddressKey& address, uint64_t nowMs) {
  auto found = addresses.find(address);
  if (found == addresses.end()) {
    AddressState fresh;
    fresh.last = nowMs;
    fresh.messages = MessageCapacity();
    fresh.bytes = ByteCapacity();
    fresh.rooms = RoomCapacity();
    fresh.codes = CodeCapacity();
    return addresses.emplace(address, fresh).first->second;
  }
  AddressState& s = found->second;
  // A time that is not later than the last one refills nothing; without the test the unsigned
  // difference would wrap to a huge gain.
  if (nowMs > s.last) {
    const uint64_t ms = nowMs - s.last;
    // A rate per second times milliseconds is already in thousandths: 600 a second over 5 ms gives
    // 3000, which is 3 messages.
    Refill(&s.messages, MessageCapacity(), ms * serverLimits.messagesPerSecond);
    Refill(&s.bytes, ByteCapacity(), ms * serverLimits.bytesPerSecond);
    Refill(&s.rooms, RoomCapacity(), ms * serverLimits.roomsPerMinute / 60);
    Refill(&s.codes, CodeCapacity(), ms * serverLimits.codesPerMinute / 60);
    s.last = nowMs;
  }
  return s;
}

// All or nothing: a bucket that holds too little is left as it was.
static bool Take(uint64_t* bucket, uint64_t amount) {
  if (*bucket < amount) return false;
  *bucket -= amount;
  return true;
}

// Each true must be matched by one ForgetConnection. A false has counted nothing and must not be
// given back.
bool CountConnection(const AddressKey& address, uint64_t nowMs) {
  AddressState& s = StateOf(address, nowMs);
  if (s.connections >= serverLimits.connectionsPerAddress) return false;
  s.connections++;
  return true;
}

// Unlike StateOf it makes no entry, and the count stops at 0, so a call too many does not wrap it.
void ForgetConnection(const AddressKey& address) {
  auto found = addresses.find(address);
  if (found != addresses.end() && found->second.connections > 0) found->second.connections--;
}

// Both buckets are tested before either is charged, so a refused message costs nothing. A message
// of 33 bytes takes 1000 from the first and 33000 from the second.
bool ChargeAddress(const AddressKey& address, size_t bytes, uint64_t nowMs) {
  AddressState& s = StateOf(address, nowMs);
  if (s.messages < 1000 || s.bytes < uint64_t(bytes) * 1000) return false;
  s.messages -= 1000;
  s.bytes -= uint64_t(bytes) * 1000;
  return true;
}

// `format` must hold exactly two %s, for the code and the detail. A line longer than 255
// characters is cut short.
static void Log(const char* format, const char* code, const char* detail) {
  if (serverHooks.log == nullptr) return;
  char line[256];
  std::snprintf(line, sizeof line, format, code, detail);
  serverHooks.log(line);
}

// A size of 0 comes from a Write function that refused its input, and nothing is sent for it.
static void Send(PlayerId player, const uint8_t* data, size_t size) {
  if (size > 0 && serverHooks.send != nullptr) serverHooks.send(player, data, size);
}

static void SendClosed(PlayerId player, uint8_t reason) {
  uint8_t out[2];
  Send(player, out, WriteClosedMessage(reason, out, sizeof out));
}

// Forgets the player and has its connection closed; `reason` is what it is told,
// kCloseNone for a player that is gone already.
static void DropPlayer(PlayerId player, uint8_t reason) {
  // The seat in the room is not touched: the caller empties it, fills it or erases the room. An
  // empty seat's 0 matches no player and ends here. After the call any reference to this Player is
  // dead, so callers must return or use copies.
  auto found = players.find(player);
  if (found == players.end()) return;
  if (reason != kCloseNone) SendClosed(player, reason);
  playersOver[found->second.transport]--;
  players.erase(found);
  // Called last, when the player is already out of the table: if the hook leads back to
  // RemovePlayer with the same id, that finds nobody and returns.
  if (serverHooks.drop != nullptr) serverHooks.drop(player, reason);
}

// Closes the room: each player still in it is told `reasons[seat]` and dropped.
static void CloseRoom(const std::string code, uint8_t reasonMaker, uint8_t reasonJoiner, uint8_t why,
                      uint64_t nowMs) {
  // `code` is a copy because callers pass a player's own `room` string, which goes away when that
  // player is dropped below.
  auto found = rooms.find(code);
  if (found == rooms.end()) return;
  // Copied because the erase below destroys the original, while the seats and totals are still
  // needed after it.
  const Room room = found->second;
  const bool paired = room.paired;
  if (paired) playingRooms--;
  // Only a paired room can have kept seats; the empty second seat of a waiting room was never
  // counted.
  if (paired) keptSeats -= size_t(room.seats[0] == 0) + size_t(room.seats[1] == 0);
  rooms.erase(found);
  serverCounters.roomsClosed[why < kCloseReasonCount ? why : 0]++;
  DropPlayer(room.seats[0], reasonMaker);
  DropPlayer(room.seats[1], reasonJoiner);
  char detail[160];
  std::snprintf(detail, sizeof detail, "%s after %llu s, %s, %llu packets (%llu bytes) relayed", CloseReasonName(why),
                static_cast<unsigned long long>((nowMs - room.opened) / 1000), paired ? "played" : "never joined",
                static_cast<unsigned long long>(room.messages), static_cast<unsigned long long>(room.bytes));
  Log("room %s closed: %s", code.c_str(), detail);
}

// The player is cut off for `reason`; its room closes and the other player is told it left.
static void CutPlayer(PlayerId player, uint8_t reason, uint64_t nowMs) {
  auto found = players.find(player);
  if (found == players.end()) return;
  // Indexes the array unchecked, so `reason` must be below kCloseReasonCount.
  serverCounters.playersCut[reason]++;
  if (found->second.room.empty()) {
    DropPlayer(player, reason);
    return;
  }
  const std::string code = found->second.room;
  const bool maker = found->second.seat == 0;
  const uint8_t left = kCloseLeft;
  // If the joiner is cut for kCloseLimit, the maker is told kCloseLeft, the joiner kCloseLimit,
  // and the room is counted and logged under kCloseLimit.
  CloseRoom(code, maker ? reason : left, maker ? left : reason, reason, nowMs);
}

// getrandom may be interrupted or return fewer bytes than asked, so it is called again for the
// rest until all eight are there.
static uint64_t SystemRandom() {
  uint64_t value = 0;
  uint8_t* at = reinterpret_cast<uint8_t*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = getrandom(at + got, sizeof value - got, 0);
    if (n > 0) got += size_t(n);
  }
  return value;
}

// Room codes and seat tokens both draw from here, and it can be pointed at another source. That
// source must not repeat one value for ever: DrawSeatToken tries again on 0 and MakeRoom on a code
// in use.
uint64_t (*serverRandom)() = SystemRandom;

PlayerId AddPlayer(Transport transport, const AddressKey& address, uint64_t nowMs) {
  // The number steps over 0 when it wraps round, and over numbers still in use.
  do lastPlayer++;
  while (lastPlayer == 0 || players.count(lastPlayer));
  Player p;
  p.transport = transport;
  p.address = address;
  p.since = nowMs;
  p.lastHeard = nowMs;
  // The new player is idle, with no room; SweepRooms drops it if it stays so for firstMessageMs.
  // The address's connection count is not changed here but by CountConnection.
  players.emplace(lastPlayer, p);
  playersOver[transport]++;
  return lastPlayer;
}

// A seat's token: never 0, which no client takes for one.
static uint64_t DrawSeatToken() {
  uint64_t token = 0;
  while (token == 0) token = serverRandom();
  return token;
}

// The seat's token, then the room's code or that the room is paired.
static void SendWhereItStands(PlayerId id, const Player& p) {
  // Used for both messages in turn, so a send hook must not hold on to the pointer after it
  // returns. `p.in` must be set.
  uint8_t out[1 + kRoomCodeLength + kSeatTokenSize];
  Send(id, out, WriteSeatMessage(p.in->seatTokens[p.seat], out, sizeof out));
  if (p.state == kPlayerPlaying)
    Send(id, out, WritePairedMessage(p.seat, out, sizeof out));
  else
    Send(id, out, WriteRoomMessage(p.room.c_str(), out, sizeof out));
}

static void MakeRoom(PlayerId id, Player& p, uint64_t nowMs) {
  AddressState& s = StateOf(p.address, nowMs);
  // Tested before the address pays, so a full server costs it none of its rooms.
  if (rooms.size() >= serverLimits.maxRooms) {
    serverCounters.playersCut[kCloseServerFull]++;
    // Destroys `p`, so nothing may use it after this; the same holds for each DropPlayer of `id`
    // below.
    DropPlayer(id, kCloseServerFull);
    return;
  }
  if (!Take(&s.rooms, 1000)) {
    serverCounters.playersCut[kCloseLimit]++;
    DropPlayer(id, kCloseLimit);
    return;
  }
  char code[kRoomCodeLength + 1];
  // Draws until the code belongs to no open room. The codes of closed rooms may come up again.
  do MakeRoomCode(serverProcessLetter, serverRandom(), code);
  while (rooms.count(code));
  Room room;
  room.seats[0] = id;
  room.transports[0] = p.transport;
  room.seatTokens[0] = DrawSeatToken();
  room.opened = nowMs;
  room.lastRelay = nowMs;
  // Pointers to the elements of an unordered_map outlast its growth, so this one holds until
  // CloseRoom erases the room.
  p.in = &rooms.emplace(code, room).first->second;
  p.state = kPlayerWaiting;
  p.seat = 0;
  p.room = code;
  serverCounters.roomsOpened++;
  Log("room %s opened (%s)", code, p.transport == kOverUdp ? "udp" : "websocket");
  // Last, because it reads the state, seat, room code and `in` set above.
  SendWhereItStands(id, p);
}

static void JoinRoom(PlayerId id, Player& p, const char* code, uint64_t nowMs) {
  AddressState& s = StateOf(p.address, nowMs);
  auto found = rooms.find(code);
  // A paired room counts as no room at all, even while one of its seats is kept: only Retake gets
  // into it.
  const bool free = found != rooms.end() && !found->second.paired;
  // An address out of tries is refused even a right code, so guessing gains nothing.
  if (s.codes < 1000) {
    serverCounters.joinsRefused++;
    serverCounters.playersCut[kCloseLimit]++;
    DropPlayer(id, kCloseLimit);
    return;
  }
  if (!free) {
    // Only a failed try is charged; a join that succeeds costs the address nothing.
    s.codes -= 1000;
    serverCounters.joinsRefused++;
    DropPlayer(id, kCloseNoRoom);
    return;
  }
  Room& room = found->second;
  room.seats[1] = id;
  room.transports[1] = p.transport;
  room.seatTokens[1] = DrawSeatToken();
  room.paired = true;
  room.lastRelay = nowMs;
  playingRooms++;
  serverCounters.roomsPaired++;
  p.state = kPlayerPlaying;
  p.seat = 1;
  p.room = code;
  p.in = &room;
  // The maker is still waiting at this point, and turns to playing here. It gets its seat token a
  // second time, now followed by the paired message.
  auto maker = players.find(room.seats[0]);
  if (maker != players.end()) {
    maker->second.state = kPlayerPlaying;
    SendWhereItStands(room.seats[0], maker->second);
  }
  SendWhereItStands(id, p);
}

// A new connection of a playing player whose connection went: the seat's token proves
// it. A wrong token or code costs the address a try, as a wrong code does. A seat still
// held by a connection the server has not yet seen go is taken from it.
static void RetakeSeat(PlayerId id, Player& p, const ClientMessage& message, uint64_t nowMs) {
  AddressState& s = StateOf(p.address, nowMs);
  if (s.codes < 1000) {
    serverCounters.joinsRefused++;
    serverCounters.playersCut[kCloseLimit]++;
    DropPlayer(id, kCloseLimit);
    return;
  }
  auto found = rooms.find(message.code);
  int seat = -1;
  // A waiting room is passed over: its second token is still 0, which a message could carry.
  if (found != rooms.end() && found->second.paired)
    for (int i = 0; i < 2; i++)
      if (message.seatToken == found->second.seatTokens[i]) seat = i;
  if (seat < 0) {
    s.codes -= 1000;
    serverCounters.joinsRefused++;
    DropPlayer(id, kCloseNoRoom);
    return;
  }
  Room& room = found->second;
  // The old connection is dropped without a word. Only a seat that stood empty was counted in
  // keptSeats, so only then does the count go down. `p` stays valid, as erasing another player
  // leaves it in place.
  if (room.seats[seat] != 0)
    DropPlayer(room.seats[seat], kCloseNone);
  else
    keptSeats--;
  room.seats[seat] = id;
  room.transports[seat] = p.transport;
  room.keptUntil[seat] = 0;
  p.state = kPlayerPlaying;
  p.seat = uint8_t(seat);
  p.room = message.code;
  p.in = &room;
  // The seat's token stays the same, so it works again if this connection goes too. The other
  // player is told nothing.
  serverCounters.seatsRetaken++;
  SendWhereItStands(id, p);
}

static void Relay(PlayerId id, Player& p, const ClientMessage& message, uint64_t nowMs) {
  // A playing player's room is open: closing it drops both its players.
  Room& room = *p.in;
  const PlayerId other = room.seats[1 - p.seat];
  // Set before the test for an empty seat, so a player who goes on sending while the other is away
  // keeps the room from being closed as silent. Such packets are dropped and not counted.
  room.lastRelay = nowMs;
  if (other == 0) return;  // its seat is kept: the game sends again what it needs
  uint8_t out[kMaxServerMessage];
  const size_t n = WriteRelayedMessage(message.payload, message.payloadSize, out, sizeof out);
  room.messages++;
  room.bytes += message.payloadSize;
  serverCounters.relayedMessages[p.transport]++;
  serverCounters.relayedBytes[p.transport] += message.payloadSize;
  Send(other, out, n);
}

// The one way in for whatever a player sends. The address pays first, then the message is judged
// by its kind and the player's state; one that does not fit gets the player cut off. `wireBytes`
// is the size charged.
void TakeClientMessage(PlayerId id, const ClientMessage* message, size_t wireBytes, uint64_t nowMs) {
  auto found = players.find(id);
  // A message may still arrive for a player already dropped; it is ignored and charged to nobody.
  if (found == players.end()) return;
  Player& p = found->second;
  serverCounters.messagesIn[p.transport]++;
  serverCounters.bytesIn[p.transport] += wireBytes;
  p.lastHeard = nowMs;
  if (!ChargeAddress(p.address, wireBytes, nowMs)) {
    CutPlayer(id, kCloseLimit, nowMs);
    return;
  }
  // Null stands for bytes that could not be read as a message. They have been charged above like
  // any others.
  if (message == nullptr) {
    CutPlayer(id, kCloseBadMessage, nowMs);
    return;
  }
  switch (message->kind) {
    case kMsgMake:
    case kMsgJoin:
      // Asked before the state, so a client of another protocol number is told that and not
      // kCloseBadMessage.
      if (message->protocol != kServerProtocol) {
        CutPlayer(id, kCloseProtocol, nowMs);
      } else if (p.state == kPlayerIdle) {
        if (message->kind == kMsgMake)
          MakeRoom(id, p, nowMs);
        else
          JoinRoom(id, p, message->code, nowMs);
      } else if (message->kind == (p.seat == 0 ? kMsgMake : kMsgJoin) &&
                 (message->kind == kMsgMake || p.room == message->code)) {
        // The same request again (its answer was lost on the way): the same answer.
        SendWhereItStands(id, p);
      } else {
        CutPlayer(id, kCloseBadMessage, nowMs);
      }
      return;
    case kMsgRetake:
      if (message->protocol != kServerProtocol) {
        CutPlayer(id, kCloseProtocol, nowMs);
      } else if (p.state == kPlayerIdle) {
        RetakeSeat(id, p, *message, nowMs);
      } else if (p.state == kPlayerPlaying && p.room == message->code &&
                 p.in->seatTokens[p.seat] == message->seatToken) {
        SendWhereItStands(id, p);  // asked again, or the seat was never lost
      } else {
        CutPlayer(id, kCloseBadMessage, nowMs);
      }
      return;
    case kMsgRelay:
      // A waiting player has nobody to relay to, so its packet counts as out of turn.
      if (p.state != kPlayerPlaying)
        CutPlayer(id, kCloseBadMessage, nowMs);
      else
        Relay(id, p, *message, nowMs);
      return;
    case kMsgLeave:
      // The one who leaves is told nothing and the other gets kCloseLeft. Unlike a lost
      // connection, this closes the room at once and keeps no seat.
      if (p.room.empty())
        DropPlayer(id, kCloseNone);
      else
        CloseRoom(p.room, p.seat == 0 ? kCloseNone : kCloseLeft, p.seat == 0 ? kCloseLeft : kCloseNone, kCloseLeft,
                  nowMs);
      return;
    // Allowed in any state. It renews `lastHeard`, but an idle player is still dropped after
    // firstMessageMs, which runs from `since`.
    case kMsgPing: {
      uint8_t out[5];
      Send(id, out, WritePongMessage(message->stamp, out, sizeof out));
      return;
    }
    default:
      CutPlayer(id, kCloseBadMessage, nowMs);
  }
}

// For a connection that is gone, so the player itself is never sent a message. What becomes of its
// room depends on the reason and on whether it was playing.
void RemovePlayer(PlayerId id, uint8_t reason, uint64_t nowMs) {
  auto found = players.find(id);
  if (found == players.end()) return;
  if (reason != kCloseNone && reason < kCloseReasonCount) serverCounters.playersCut[reason]++;
  if (found->second.room.empty()) {
    DropPlayer(id, kCloseNone);
    return;
  }
  if (reason == kCloseNone && found->second.state == kPlayerPlaying) {
    // Gone without a word (a dropped WebSocket, a UDP player silent): its seat waits.
    Room& room = *found->second.in;
    const uint8_t seat = found->second.seat;
    // Emptied before the player is dropped, so the room never names a player that no longer
    // exists. The room stays open even if both seats are empty, until a keptUntil passes.
    room.seats[seat] = 0;
    room.keptUntil[seat] = nowMs + serverLimits.seatKeptMs;
    serverCounters.seatsKept++;
    keptSeats++;
    DropPlayer(id, kCloseNone);
    return;
  }
  // A waiting maker's room closes even without a reason, since nobody else is in it; that is
  // counted as kCloseLeft.
  const std::string code = found->second.room;
  const bool maker = found->second.seat == 0;
  CloseRoom(code, maker ? kCloseNone : kCloseLeft, maker ? kCloseLeft : kCloseNone,
            reason != kCloseNone ? reason : uint8_t(kCloseLeft), nowMs);
}

// Applies everything that depends on time passing, so it has to be called again and again: no
// limit in it takes effect between two calls.
void SweepRooms(uint64_t nowMs) {
  // Collected first and closed afterwards, because CloseRoom erases from the map being walked.
  std::vector<std::pair<std::string, uint8_t>> closing;
  for (const auto& [code, room] : rooms) {
    // One kept seat whose time is up is enough to close the room, even if the other player is
    // still there.
    const bool seatLost = room.paired && ((room.seats[0] == 0 && nowMs >= room.keptUntil[0]) ||
                                          (room.seats[1] == 0 && nowMs >= room.keptUntil[1]));
    if (!room.paired && nowMs - room.opened >= serverLimits.waitingRoomMs)
      closing.emplace_back(code, kCloseNobodyCame);
    else if (seatLost)
      closing.emplace_back(code, kCloseLeft);
    else if (room.paired && nowMs - room.lastRelay >= serverLimits.silentRoomMs)
      closing.emplace_back(code, kCloseSilent);
  }
  for (const auto& [code, why] : closing) CloseRoom(code, why, why, why, nowMs);
  // Gathered only now, so the players dropped with the rooms above are no longer in the table.
  std::vector<std::pair<PlayerId, uint8_t>> leaving;
  for (const auto& [id, p] : players) {
    // Counted from the connection, not from the last message, so pings do not put it off.
    if (p.state == kPlayerIdle && nowMs - p.since >= serverLimits.firstMessageMs)
      leaving.emplace_back(id, kCloseBadMessage);
    else if (p.transport == kOverUdp && nowMs - p.lastHeard >= serverLimits.udpSilentMs)
      leaving.emplace_back(id, kCloseNone);
  }
  // A silent UDP player goes through RemovePlayer, so one that was playing has its seat kept like
  // any lost connection.
  for (const auto& [id, why] : leaving) {
    if (why != kCloseNone)
      CutPlayer(id, why, nowMs);
    else
      RemovePlayer(id, kCloseNone, nowMs);
  }
  // An address is forgotten once it holds no connection and its limits have filled up again.
  for (auto it = addresses.begin(); it != addresses.end();) {
    // The entry exists, so StateOf only refills it and adds nothing that could upset the walk.
    AddressState& s = StateOf(it->first, nowMs);
    // Nothing is lost by forgetting such an entry: StateOf would make the same full buckets again.
    if (s.connections == 0 && s.messages == MessageCapacity() && s.bytes == ByteCapacity() &&
        s.rooms == RoomCapacity() && s.codes == CodeCapacity())
      it = addresses.erase(it);
    else
      ++it;
  }
}

void CloseEveryRoom(uint8_t reason, uint64_t nowMs) {
  // The codes are copied for the same reason as in SweepRooms: closing a room changes the map.
  std::vector<std::string> codes;
  for (const auto& entry : rooms) codes.push_back(entry.first);
  for (const auto& code : codes) {
    CloseRoom(code, reason, reason, reason, nowMs);
  }
  // Those left are the idle players, who are in no room and so were not reached by CloseRoom.
  std::vector<PlayerId> rest;
  for (const auto& entry : players) rest.push_back(entry.first);
  for (PlayerId id : rest) DropPlayer(id, reason);
}

// Every room is either waiting or paired, so the difference is enough. A paired room with a kept
// seat still counts as playing.
size_t WaitingRoomCount() { return rooms.size() - playingRooms; }
size_t PlayingRoomCount() { return playingRooms; }
size_t KeptSeatCount() { return keptSeats; }
size_t PlayerCount(Transport transport) { return transport < kTransportCount ? playersOver[transport] : 0; }
// Includes addresses with no connection left whose buckets have not filled up again, or which no
// sweep has removed yet.
size_t AddressCount() { return addresses.size(); }
bool PlayerExists(PlayerId player) { return players.count(player) != 0; }
