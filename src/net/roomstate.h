// A room of a match server as both of the game's ways to it see it (the desktop's
// UDP or WebSocket, net/room.cpp; the page's WebSocket, net/webroom.cpp): the requests
// the game makes, what each message of the server's does to the room, and ENet's
// datagrams relayed once the room is paired (kept until then). The way in use moves
// the bytes: it defines SendRoomMessage and HandRoomDatagramToEnet.
// The messages are those of docs/server-protocol.md (protocol 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/room.h"

constexpr size_t kRoomLongestPacket = 1024;  // the longest datagram of ENet's the server passes on
constexpr size_t kRoomRequestSize = 48;      // over UDP, Make and Join are padded to this, token included

extern bool roomMaking;                        // this game asked for a new room (it is the host)
extern char roomAskedCode[kRoomCodeLength + 1];  // the code a joiner asked for
extern uint64_t roomSeatToken;                 // what takes this game's seat back; 0 until the server gives it
extern uint32_t roomPairings;                  // the server's answers that this game holds its seat

// The way's own: one message to the server (padded to `padTo` bytes where it pads),
// and one relayed datagram for ENet.
void SendRoomMessage(const uint8_t* message, size_t size, size_t padTo);
void HandRoomDatagramToEnet(const uint8_t* data, size_t size);

// Begins a room to be made (code null) or joined on the server at `server`, read into
// host and port: what the last one left is forgotten. False, with roomMessage set,
// when the address or the code cannot be read.
bool BeginRoom(const char* server, const char* code, char* host, size_t hostSize, uint16_t* port);
// The room's end, with the reason for the player; nothing more happens in it.
void CloseRoomFor(const char* message);
// Sends Make or Join.
void AskForRoom();
// Asks for this game's seat of the paired room again (Retake, with the seat's token).
void AskForSeatAgain();
// Leave, when the room is open at the server.
void LeaveRoom();
// Keeps a waiting room open with a ping.
void PingRoom();
// One message of the server's, however it came.
void TakeRoomMessage(const uint8_t* m, size_t n);
// One datagram of ENet's for the other game: relayed once paired, kept until then.
void RelayFromEnet(const uint8_t* data, size_t size);
// Back to no room.
void ForgetRoom();
