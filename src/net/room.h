// A room of a match server (quarvel-server), reached over UDP where its datagrams get
// through and over the server's WebSocket otherwise: two games that know only a
// short code meet there. The maker asks for a room and is given its code;
// the other brings the code; once both are in, the server passes every datagram of
// one to the other, unchanged.
//
// The match itself stays the two games' own ENet connection, carried whole: ENet
// speaks to a socket of this module on the loopback, which puts each of its
// datagrams into a Relay message to the server and hands each one relayed back to
// ENet. Reliable packets, retries, acknowledgements, the handshake with its version
// check and the out-of-step check work through a room as they do between two games
// directly. The transport services the room on every poll (transportPumpHook), and
// hears from it when the room has closed under the match.
//
// The server keeps a paired game's seat for kRoomSeatKeptMs when its connection goes:
// a room whose WebSocket drops opens another at once and takes its seat back by the
// token the server gave it. When the match's connection is lost and made again
// (transportRenewHook), the room asks for its seat on the way it has: a WebSocket that
// does not answer is made anew; over UDP it asks again until the way comes back.
//
// The server's messages are in docs/server-protocol.md (protocol 1).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kRoomCodeLength = 8;
constexpr uint16_t kServerDefaultPort = 47624;  // quarvel-server's own, TCP and UDP
constexpr uint32_t kRoomAnswerLimitMs = 5000;   // a server that has not answered by then is not there
constexpr uint32_t kRoomAskAgainMs = 500;       // a Make or Join not yet answered goes again this often
constexpr uint32_t kRoomUdpTriesMs = 1500;      // unanswered over UDP this long, the server's WebSocket is tried
constexpr uint32_t kRoomPingMs = 5000;          // a waiting room is kept open by a ping this often
constexpr uint32_t kRoomSeatKeptMs = 10000;     // the server keeps a seat whose connection went this long

// kRoomRegaining: paired, but the way to the server went; a new one is being made, on
// which the game takes its seat back by the seat's token.
enum RoomStage { kRoomOff = 0, kRoomAsking, kRoomWaiting, kRoomPaired, kRoomClosed, kRoomRegaining };

extern RoomStage roomStage;
extern char roomCode[kRoomCodeLength + 1];  // the room's code, once known
extern int roomSeat;                        // 0 the maker, 1 the joiner, once paired
extern char roomMessage[200];               // why the room closed, for the player

// Reads a server's address as a player types it: "host", "host:port", "[v6]:port", or
// a link "http://host[:port][/...]", "https://..." or "ws://..." (WebSocket alone, no
// UDP tried). The port of a bare host is the server's own; of a link its scheme's.
// False for anything else.
bool ParseServerAddress(const char* text, char* host, size_t hostSize, uint16_t* port);
// The link to give a friend: the server's address as a link, "#" and the code.
void RoomLink(const char* server, const char* code, char* out, size_t size);
// Reads a code as a player types it: letters of either case, with spaces or dashes
// between the groups. False unless it is kRoomCodeLength letters a code is made of.
bool ReadRoomCode(const char* typed, char code[kRoomCodeLength + 1]);
// The code as it is shown: two groups of four.
void ShowableRoomCode(const char* code, char* out, size_t size);
// Whether a code may hold this letter (capitals, no vowels, none that look alike).
bool IsRoomCodeLetter(char c);
// What the server's reason for closing a room (its Closed message) says to the player.
const char* RoomClosedReason(uint8_t reason);

// Asks the server at `server` for a new room (code null) or to join the room of
// `code`. False, with roomMessage set, when the address cannot be read or found.
bool OpenRoom(const char* server, const char* code);
// Which loopback port of ENet's the room's datagrams go to, and the only one whose
// datagrams it takes (the maker's listening port, the joiner's own).
void CarryRoomFor(uint16_t enetPort);
// The loopback port ENet sends the room's datagrams to.
uint16_t RoomPort();
// Moves what came from the server and from ENet, and asks again or pings as due.
// False once the room is closed (roomMessage says why) or was never opened.
bool ServiceRoom();
// Leaves the room (the server tells the other player) and closes the sockets.
void CloseRoom();
// For tests: the room's WebSocket to the server is closed at once, as when a player's
// network drops, and no new one opens for `ms`.
void BreakRoomWayFor(uint32_t ms);
