// What players send the match server, as any bytes at all, over WebSocket and UDP
// alike: the reader takes only well-formed messages, and the rooms fed with them
// never send a message of a client's kind or past the longest, never send to a
// player they dropped, pass each relayed packet on unchanged to the other player
// only, and count no more rooms than players.
#include <cstring>
#include <set>
#include <vector>

#include "fuzzsupport.h"
#include "protocol.h"
#include "rooms.h"

static std::set<PlayerId> gone;
static PlayerId sender = 0;
static const uint8_t* relayed = nullptr;
static size_t relayedSize = 0;

static void CheckSend(PlayerId p, const uint8_t* data, size_t size) {
  FuzzCheck(gone.count(p) == 0, "a message to a player that was dropped");
  FuzzCheck(size >= 1 && size <= kMaxServerMessage, "a server message of no length or too long");
  FuzzCheck(data[0] >= kMsgRoom && data[0] <= kMsgSeat, "a server message of a client's kind");
  if (data[0] == kMsgRelayed) {
    FuzzCheck(p != sender, "a packet relayed back to its sender");
    FuzzCheck(relayed != nullptr && size == relayedSize + 1 && std::memcmp(data + 1, relayed, relayedSize) == 0,
              "a relayed packet changed on the way");
  }
}
static void NoteDrop(PlayerId p, uint8_t) { gone.insert(p); }

// Codes one after another, so that a join of "BBBBBBBB" finds the first room made.
static uint64_t nextCode = 0;
static uint64_t CountedRandom() { return nextCode++; }

static AddressKey AddressOf(int n) {
  AddressKey a;
  a.bytes[15] = uint8_t(n);
  return a;
}

// Input: records of a selector byte and a length byte, then that many bytes. The
// selector's low two bits choose one of four players (on two addresses), bit 2 reads
// the bytes as a datagram, selector 0xFF moves the clock on by length x 250 ms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  serverLimits = ServerLimits();
  serverLimits.messagesPerSecond = 50;
  serverLimits.roomsPerMinute = 4;
  serverLimits.codesPerMinute = 4;
  serverHooks = ServerHooks{CheckSend, NoteDrop, nullptr};
  serverRandom = CountedRandom;
  serverProcessLetter = 'B';
  nextCode = 0;
  static uint64_t now = 1;
  PlayerId players[4] = {};
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t selector = data[at];
    const size_t length = data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    const uint8_t* bytes = data + at;
    at += take;
    if (selector == 0xFF) {
      now += uint64_t(length) * 250;
      SweepRooms(now);
      continue;
    }
    const int who = selector & 3;
    if (players[who] == 0 || !PlayerExists(players[who])) {
      if (players[who] != 0) ForgetConnection(AddressOf(who & 1));
      players[who] = 0;
      if (!CountConnection(AddressOf(who & 1), now)) continue;
      players[who] = AddPlayer((selector & 4) ? kOverUdp : kOverWebSocket, AddressOf(who & 1), now);
    }
    ClientMessage message;
    uint64_t token = 0;
    const bool ok = (selector & 4) ? ReadClientDatagram(bytes, take, &token, &message)
                                   : ReadClientMessage(bytes, take, &message);
    if (ok && message.kind == kMsgRelay) {
      FuzzCheck(message.payloadSize >= 1 && message.payloadSize <= kMaxRelayPayload, "a relay's length");
      FuzzCheck(message.payload + message.payloadSize == bytes + take, "a relay that is not the rest of the message");
    }
    if (ok && (message.kind == kMsgJoin || message.kind == kMsgRetake)) FuzzCheck(IsRoomCode(message.code, std::strlen(message.code)), "a code read");
    sender = players[who];
    relayed = ok ? message.payload : nullptr;
    relayedSize = ok ? message.payloadSize : 0;
    TakeClientMessage(players[who], ok ? &message : nullptr, take, now);
    sender = 0;
    relayed = nullptr;
    size_t alive = 0;
    for (PlayerId p : players) alive += p != 0 && PlayerExists(p);
    FuzzCheck(WaitingRoomCount() + 2 * PlayingRoomCount() <= alive + KeptSeatCount(), "more rooms than players in them");
    FuzzCheck(KeptSeatCount() <= 2 * PlayingRoomCount(), "more seats kept than playing rooms have");
  }
  CloseEveryRoom(kCloseShutdown, now);
  for (int who = 0; who < 4; who++)
    if (players[who] != 0) ForgetConnection(AddressOf(who & 1));
  now += 3600000;
  SweepRooms(now);
  FuzzCheck(AddressCount() == 0, "an address remembered after every player left");
  FuzzCheck(KeptSeatCount() == 0 && PlayingRoomCount() == 0, "a seat kept after every room closed");
  gone.clear();
  return 0;
}
