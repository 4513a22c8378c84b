// The network transport of an online match: one ENet connection between two games,
// a reliable and ordered channel of small packets, and one for those that may be
// lost. The host listens on its port and takes a few connections at once, each in
// a slot: the caller chooses the one the match is played with and drops the
// others; the joiner connects to it, in slot 0. A test shim loses received
// datagrams and delays received packets at random.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t kNetDefaultPort = 47623;  // from the unassigned range
constexpr size_t kNetReceiveLimit = 128;     // a longer packet from the peer is refused unread
constexpr int kNetSlots = 4;  // the host's connections at once: its player, and a few to turn away

enum NetEventKind { kNetNothing = 0, kNetConnected, kNetReceived, kNetDisconnected };

struct NetEvent {
  int kind = kNetNothing;
  int slot = -1;  // the connection it comes from
  uint8_t data[kNetReceiveLimit];
  size_t size = 0;
};

// Starts listening on every address at `port` (0: one the system picks), or on the
// loopback alone (a match server's room brings the other game there); false when
// the port cannot be had.
bool ListenForPeer(uint16_t port, bool loopbackOnly = false);
// The port listened on, 0 when not listening.
uint16_t ListeningPort();
// The port of this game's own socket, listening or not; 0 when there is none.
uint16_t TransportPort();

// Where the match's datagrams go another way than straight to the other game (a
// match server's room): called on every poll, before ENet is serviced, to move
// them; false once that way is gone, and the match's peer is then lost.
extern bool (*transportPumpHook)();
// Where the match's connection is given up to be made again (ForgetPeer, and each
// ReconnectToPeer): a match server's room makes sure its way there still holds.
extern void (*transportRenewHook)();
// ENet's datagrams stay this small, so that each fits in one message of a match
// server (which passes on at most 1,024 bytes).
constexpr uint32_t kNetLargestDatagram = 1000;
// Starts connecting to host:port; false when the name does not resolve.
bool ConnectToPeer(const char* host, uint16_t port);
// One event of any slot, without waiting, in order of arrival. Received packets are
// copied into the event. A slot dropped says nothing more.
bool PollTransport(uint32_t nowMs, NetEvent* event);
// The match is played with the connection in this slot.
void ChoosePeer(int slot);
// Ends the connection in a slot: at once, or once what was sent to it has gone (for
// at most a second).
void DropSlot(int slot, bool afterSending, uint32_t nowMs);
// The chosen peer's connection is given up without a word: nothing more goes on it,
// and nothing more that comes on it is heard.
void ForgetPeer();
// The joiner connects again to the address it connected to, from the same socket
// (so that a match server's room carries it as before); false when it cannot.
bool ReconnectToPeer();
// True once the way through a match server's room has gone: no connection comes
// back over it.
bool TransportWayIsGone();
// Sends one packet to the chosen peer: reliable ones in order on one channel, the
// others (which may be lost, and overtake) on another; false when there is no peer.
bool SendToPeer(const uint8_t* data, size_t size, bool reliable = true);
// Sends one reliable packet to the connection in a slot.
bool SendToSlot(int slot, const uint8_t* data, size_t size);
// Pushes out what is queued, for up to `ms` milliseconds (before closing).
void FlushTransport(uint32_t ms);
// Ends the connection and stops listening.
void CloseTransport();
bool TransportIsOpen();
uint32_t TransportRoundTrip();  // ENet's mean round trip to the chosen peer, in milliseconds

// The address of this machine that others reach it by (the first IPv4 address that
// is not loopback), or "127.0.0.1".
void FindLocalAddress(char* out, size_t size);

// Reads `length` characters as a port, 1..65535 in decimal digits alone.
bool ReadPortNumber(const char* text, size_t length, uint16_t* port);
// Parses "host" or "host:port" (the default port when none is given); false for an
// empty or unprintable host or a port outside 1..65535.
bool ParsePeerAddress(const char* text, char* host, size_t hostSize, uint16_t* port);

// The shim: lose `lossPercent` of received datagrams, delay received packets by
// 0..maxDelayMs (keeping their order). Off with both 0.
void SetTransportShim(int lossPercent, int maxDelayMs, uint32_t seed);
