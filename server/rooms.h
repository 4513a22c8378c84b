// The rooms of the match server, apart from any socket: players arrive (over
// WebSocket or UDP), make a room and get its code, or bring a code and join; then
// each Relay of one player goes to the other unchanged. The limits of one address,
// the rooms nobody joins and the rooms gone silent are kept here too. Time is the
// caller's milliseconds; what goes out leaves through the hooks the caller installs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol.h"

using PlayerId = uint32_t;  // 0 is nobody

enum Transport : uint8_t { kOverWebSocket = 0, kOverUdp = 1, kTransportCount = 2 };

// An IPv4 or IPv6 address (IPv4 as ::ffff:a.b.c.d), the unit the limits count by.
struct AddressKey {
  uint8_t bytes[16] = {};
};
bool operator==(const AddressKey& a, const AddressKey& b);

struct ServerLimits {
  uint32_t maxRooms = 20000;              // rooms open at once, waiting or playing
  uint32_t connectionsPerAddress = 32;    // TCP connections and UDP players of one address
  uint32_t roomsPerMinute = 20;           // rooms one address makes (a minute's worth at once)
  uint32_t codesPerMinute = 20;           // codes one address tries that lead to no room
  uint32_t messagesPerSecond = 600;       // messages of one address (two seconds' worth at once)
  uint32_t bytesPerSecond = 96 * 1024;    // bytes of one address, likewise
  uint32_t firstMessageMs = 20000;        // a connection that asks for no room is dropped
  uint32_t waitingRoomMs = 15 * 60000;    // a room that nobody joins closes
  uint32_t silentRoomMs = 60000;          // a match that relays nothing this long closes
  uint32_t udpSilentMs = 30000;           // a UDP player heard of no more (no datagram) leaves
  uint32_t seatKeptMs = 10000;            // a playing player whose connection went may take its seat back this long
};
extern ServerLimits serverLimits;
extern char serverProcessLetter;  // the first letter of every code this process makes
// Where the letters of codes come from: the system's random source (getrandom), which
// no player can predict. A fuzz target puts a counter here to reach the relay.
extern uint64_t (*serverRandom)();

struct ServerHooks {
  // Sends one server message to the player.
  void (*send)(PlayerId player, const uint8_t* data, size_t size) = nullptr;
  // The player is gone from the rooms: close its connection once what was sent to it
  // has gone out (the rooms never name it again).
  void (*drop)(PlayerId player, uint8_t reason) = nullptr;
  // One line for the log.
  void (*log)(const char* line) = nullptr;
};
extern ServerHooks serverHooks;

struct ServerCounters {
  uint64_t roomsOpened = 0;
  uint64_t roomsPaired = 0;
  uint64_t roomsClosed[kCloseReasonCount] = {};
  uint64_t playersCut[kCloseReasonCount] = {};  // players the server cut off, by why
  uint64_t messagesIn[kTransportCount] = {};
  uint64_t bytesIn[kTransportCount] = {};
  uint64_t relayedMessages[kTransportCount] = {};  // by the transport they arrived on
  uint64_t relayedBytes[kTransportCount] = {};     // game packet bytes
  uint64_t joinsRefused = 0;                       // codes (and seat tokens) that led to no room
  uint64_t seatsKept = 0;                          // playing players whose connection went
  uint64_t seatsRetaken = 0;                       // ... and who took their seat back in time
};
extern ServerCounters serverCounters;

// A new connection (or UDP player) from the address; false when the address holds
// as many as it may. Every true is matched by one ForgetConnection.
bool CountConnection(const AddressKey& address, uint64_t nowMs);
void ForgetConnection(const AddressKey& address);
// Charges one message of `bytes` to the address; false when it is over its limit.
bool ChargeAddress(const AddressKey& address, size_t bytes, uint64_t nowMs);

// A player on a counted connection; it has no room until it sends Make or Join.
PlayerId AddPlayer(Transport transport, const AddressKey& address, uint64_t nowMs);
// One message as it arrived (`wireBytes` long), read or not: a message that does
// not read (`message` null) cuts the player off.
void TakeClientMessage(PlayerId player, const ClientMessage* message, size_t wireBytes, uint64_t nowMs);
// The player's connection is gone (or cut by the transport for `reason`). A playing
// player's seat is kept for serverLimits.seatKeptMs, for a Retake with the seat's token
// from a new connection (what the other player relays to it meanwhile is dropped);
// otherwise, and for any `reason`, its room closes and the other player is told it left.
void RemovePlayer(PlayerId player, uint8_t reason, uint64_t nowMs);
// Closes the rooms nobody joined, the silent ones, those whose kept seat was not taken
// back in time, and drops the connections that
// never asked for a room and the UDP players heard of no more. Call about once a second.
void SweepRooms(uint64_t nowMs);
// Closes every room and drops every player, telling each why (the server stops).
void CloseEveryRoom(uint8_t reason, uint64_t nowMs);

size_t WaitingRoomCount();
size_t PlayingRoomCount();
size_t KeptSeatCount();  // seats of playing rooms waiting for their player's new connection
size_t PlayerCount(Transport transport);
size_t AddressCount();  // addresses the limits remember
bool PlayerExists(PlayerId player);
