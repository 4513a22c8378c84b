// The match server's wire protocol: the messages a player and the server exchange,
// and their strict reading. The same messages travel as WebSocket binary messages
// (one message each) and as UDP datagrams (each behind the sender's 8-byte token).
// The game's own match packets ride inside Relay messages untouched: the server
// reads nothing of them but their length. docs/server-protocol.md is the reference.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kServerProtocol = 1;          // raised whenever a message's layout or meaning changes
constexpr size_t kRoomCodeLength = 8;       // letters of a room code
constexpr int kRoomCodeLetterCount = 20;    // 20^7 = 1.28e9 codes behind each process letter
extern const char kRoomCodeLetters[kRoomCodeLetterCount + 1];
constexpr size_t kMaxRelayPayload = 1024;   // the longest game packet the server passes on
constexpr size_t kMaxClientMessage = 1 + kMaxRelayPayload;
constexpr size_t kMaxServerMessage = 1 + kMaxRelayPayload;
constexpr size_t kUdpTokenSize = 8;         // the sender's token in front of every datagram
constexpr size_t kUdpMinRequest = 48;       // Make, Join and Retake datagrams are padded with zeros to this
constexpr size_t kMaxDatagram = kUdpTokenSize + kMaxClientMessage;
constexpr size_t kSeatTokenSize = 8;        // a seat's token, drawn from the system's random source

// What a player sends.
enum ClientKind : uint8_t {
  kMsgMake = 0x01,   // protocol: make a room, I am its first player (the game's host)
  kMsgJoin = 0x02,   // protocol, code: join that room as its second player
  kMsgRelay = 0x03,  // a game packet for the other player
  kMsgLeave = 0x04,  // I leave; the room closes
  kMsgPing = 0x05,   // a 4-byte stamp to send back (keeps a UDP path open while waiting)
  kMsgRetake = 0x06  // protocol, code, seat token: take my seat of that room back
};

// What the server sends.
enum ServerKind : uint8_t {
  kMsgRoom = 0x81,     // code: the room is made, waiting for the second player
  kMsgPaired = 0x82,   // seat (0 the maker, 1 the joiner): both are here, relaying starts
  kMsgRelayed = 0x83,  // a game packet from the other player
  kMsgClosed = 0x84,   // reason: the room is closed (or never was); nothing follows
  kMsgPong = 0x85,     // the stamp of a ping
  kMsgSeat = 0x86      // seat token: what takes this player's seat back if its connection goes
};

enum CloseReason : uint8_t {
  kCloseNone = 0,
  kCloseLeft = 1,          // the other player left, or its connection went away
  kCloseNoRoom = 2,        // no room waits under that code (unknown, full or closed)
  kCloseNobodyCame = 3,    // nobody joined the room in time
  kCloseSilent = 4,        // nothing passed in the room for too long
  kCloseShutdown = 5,      // the server is stopping
  kCloseLimit = 6,         // this address did too much (rooms, codes tried, messages, bytes, connections)
  kCloseBadMessage = 7,    // a message no client of ours sends: unknown, malformed, too long, out of turn
  kCloseProtocol = 8,      // the client speaks another protocol number
  kCloseServerFull = 9,    // the server holds as many rooms as it may
  kCloseTooSlow = 10,      // the player did not read what was sent to it
  kCloseReasonCount = 11
};

struct ClientMessage {
  uint8_t kind = 0;
  uint8_t protocol = 0;                   // Make, Join
  char code[kRoomCodeLength + 1] = {};    // Join, Retake, NUL terminated
  uint64_t seatToken = 0;                 // Retake
  const uint8_t* payload = nullptr;       // Relay: points into the bytes read
  size_t payloadSize = 0;                 // Relay: 1..kMaxRelayPayload
  uint32_t stamp = 0;                     // Ping
};

// Reads one message as it comes over WebSocket (exact sizes); false unless it is
// well formed. A Make or Join of another protocol number reads well: the server
// answers it with kCloseProtocol.
bool ReadClientMessage(const uint8_t* data, size_t size, ClientMessage* message);
// Reads one datagram: the token, then the message; Make, Join and Retake must be padded with
// zeros to at least kUdpMinRequest bytes, so that no answer is longer than its request.
bool ReadClientDatagram(const uint8_t* data, size_t size, uint64_t* token, ClientMessage* message);

// Server messages; each returns the length written (0 when `size` is too small).
size_t WriteRoomMessage(const char* code, uint8_t* out, size_t size);
size_t WritePairedMessage(uint8_t seat, uint8_t* out, size_t size);
size_t WriteRelayedMessage(const uint8_t* payload, size_t payloadSize, uint8_t* out, size_t size);
size_t WriteClosedMessage(uint8_t reason, uint8_t* out, size_t size);
size_t WritePongMessage(uint32_t stamp, uint8_t* out, size_t size);
size_t WriteSeatMessage(uint64_t seatToken, uint8_t* out, size_t size);

// True for kRoomCodeLength letters of kRoomCodeLetters.
bool IsRoomCode(const char* text, size_t length);
// A code that starts with `processLetter` (one of kRoomCodeLetters) followed by seven
// letters drawn from `random` (which must be uniform over at least 2^31 values).
void MakeRoomCode(char processLetter, uint64_t random, char out[kRoomCodeLength + 1]);

// The reason's name in the logs and the metrics ("left", "no-room" ...).
const char* CloseReasonName(uint8_t reason);
