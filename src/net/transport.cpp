#include "net/transport.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

static ENetHost* host = nullptr;
static int chosen = -1;  // the slot of the match's peer, -1 while there is none
static bool enetStarted = false;
static uint16_t boundPort = 0;  // the port listened on, as the system gave it
static ENetAddress joinedAddress;  // where the joiner connected, to connect there again
static bool wayGone = false;       // the room's way of the datagrams went away
bool (*transportPumpHook)() = nullptr;
void (*transportRenewHook)() = nullptr;
// Channel 0 carries the match in order; channel 1 what may be lost, unsequenced, so
// that it still gets through while a lost packet holds channel 0 up.
constexpr size_t kChannels = 2;

// Per slot: whether its connection is one the caller still hears, and when a slot
// being dropped after its last packets must go at the latest.
static bool slotLive[kNetSlots];
static bool slotLeaving[kNetSlots];
static uint32_t slotLeaveBy[kNetSlots];
constexpr uint32_t kLeaveMs = 1000;

static int shimLoss = 0;
static int shimDelay = 0;
static uint32_t shimRandom = 1;

// Events the shim holds back, in order of arrival.
struct HeldEvent {
  int kind;
  int slot;
  uint32_t due;
  size_t size;
  uint8_t data[kNetReceiveLimit];
};
constexpr int kHeldEvents = 8192;  // far more than a match has in flight
static HeldEvent held[kHeldEvents];
static int heldFirst = 0, heldCount = 0;
static uint32_t lastDue = 0;

static uint32_t ShimDraw(uint32_t n) {
  shimRandom = shimRandom * 1664525u + 1013904223u;
  return (shimRandom >> 8) % n;
}

static int ENET_CALLBACK LoseSome(ENetHost*, ENetEvent*) {
  return (shimLoss > 0 && static_cast<int>(ShimDraw(100)) < shimLoss) ? 1 : 0;
}

void SetTransportShim(int lossPercent, int maxDelayMs, uint32_t seed) {
  shimLoss = lossPercent < 0 ? 0 : (lossPercent > 90 ? 90 : lossPercent);
  shimDelay = maxDelayMs < 0 ? 0 : maxDelayMs;
  shimRandom = seed ? seed : 1;
  if (host) host->intercept = shimLoss ? LoseSome : nullptr;
}

static bool StartENet() {
  if (!enetStarted) {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    enetStarted = true;
  }
  return true;
}

// Bounds on what a peer can make ENet hold for us.
static void LimitHost() {
  host->maximumPacketSize = kNetReceiveLimit;
  host->maximumWaitingData = 64 * 1024;
  host->mtu = kNetLargestDatagram;
  host->intercept = shimLoss ? LoseSome : nullptr;
  heldFirst = heldCount = 0;
  lastDue = 0;
  chosen = -1;
  wayGone = false;
  for (int i = 0; i < kNetSlots; i++) slotLive[i] = slotLeaving[i] = false;
}

static ENetPeer* SlotPeer(int slot) {
  if (!host || slot < 0 || static_cast<size_t>(slot) >= host->peerCount) return nullptr;
  return &host->peers[slot];
}

static ENetPeer* ChosenPeer() { return SlotPeer(chosen); }

bool ListenForPeer(uint16_t port, bool loopbackOnly) {
  CloseTransport();
  if (!StartENet()) return false;
  ENetAddress address;
  address.host = loopbackOnly ? htonl(INADDR_LOOPBACK) : ENET_HOST_ANY;
  address.port = port;
  host = enet_host_create(&address, kNetSlots, kChannels, 0, 0);
  if (!host) return false;
  ENetAddress bound;
  boundPort = enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : port;
  LimitHost();
  return true;
}

uint16_t ListeningPort() { return host ? boundPort : 0; }

uint16_t TransportPort() {
  ENetAddress bound;
  return host && enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : 0;
}

// The game's own watchdog (10 s without any packet, keep-alives included) says when
// the other side is gone. ENet's give-up comes long after: over a lossy link a packet
// retried with ENet's doubling waits can take many seconds to get through while the
// keep-alives show the other side is still there.
static void TrustPeer(ENetPeer* peer) { enet_peer_timeout(peer, 0, 60000, 120000); }

bool ConnectToPeer(const char* name, uint16_t port) {
  CloseTransport();
  if (!StartENet()) return false;
  ENetAddress address;
  if (enet_address_set_host(&address, name) != 0) return false;
  address.port = port;
  // Bound at once, to a port the system picks, so that the port is known before the
  // first datagram goes (a match server's room takes datagrams from it alone).
  ENetAddress own;
  own.host = ENET_HOST_ANY;
  own.port = 0;
  host = enet_host_create(&own, 1, kChannels, 0, 0);
  if (!host) return false;
  LimitHost();
  boundPort = 0;
  joinedAddress = address;
  ENetPeer* peer = enet_host_connect(host, &address, kChannels, 0);
  if (!peer) {
    CloseTransport();
    return false;
  }
  chosen = static_cast<int>(peer - host->peers);
  TrustPeer(peer);
  return true;
}

void ChoosePeer(int slot) {
  ENetPeer* peer = SlotPeer(slot);
  if (!peer || !slotLive[slot]) return;
  chosen = slot;
  TrustPeer(peer);
}

// Forgets what is held of a slot, so that a later connection in it starts clean.
static void PurgeSlot(int slot) {
  int kept = 0;
  for (int i = 0; i < heldCount; i++) {
    const HeldEvent& e = held[(heldFirst + i) % kHeldEvents];
    if (e.slot == slot) continue;
    if (kept != i) held[(heldFirst + kept) % kHeldEvents] = e;
    kept++;
  }
  heldCount = kept;
}

void ForgetPeer() {
  if (transportRenewHook) transportRenewHook();
  ENetPeer* peer = ChosenPeer();
  if (!peer) return;
  const int slot = chosen;
  chosen = -1;
  slotLive[slot] = slotLeaving[slot] = false;
  PurgeSlot(slot);
  enet_peer_reset(peer);
}

bool ReconnectToPeer() {
  if (!host || boundPort != 0) return false;  // the host listens; it never connects
  ForgetPeer();
  for (int i = 0; i < kNetSlots; i++) {
    if (ENetPeer* other = SlotPeer(i)) enet_peer_reset(other);
    slotLive[i] = slotLeaving[i] = false;
    PurgeSlot(i);
  }
  ENetPeer* peer = enet_host_connect(host, &joinedAddress, kChannels, 0);
  if (!peer) return false;
  chosen = static_cast<int>(peer - host->peers);
  TrustPeer(peer);
  return true;
}

bool TransportWayIsGone() { return wayGone; }

void DropSlot(int slot, bool afterSending, uint32_t nowMs) {
  ENetPeer* peer = SlotPeer(slot);
  if (!peer) return;
  if (slot == chosen) chosen = -1;
  slotLive[slot] = false;
  PurgeSlot(slot);
  if (afterSending) {
    enet_peer_disconnect_later(peer, 0);
    slotLeaving[slot] = true;
    slotLeaveBy[slot] = nowMs + kLeaveMs;
  } else {
    enet_peer_disconnect_now(peer, 0);
    slotLeaving[slot] = false;
  }
  enet_host_flush(host);
}

// ENet doubles the wait before each new try of a lost packet, without a bound: over a
// lossy link one packet lost six or seven times in a row (both ways counted, about one
// in a few hundred at a fifth lost) waits half a minute or more while the match stands
// still, and ENet then gives the peer up. A lost packet of the match is tried again at
// least this often instead; the game's own watchdog still says when the other side is gone.
constexpr enet_uint32 kLongestRetryMs = 400;

static void BoundRetries() {
  ENetPeer* peer = ChosenPeer();
  if (!peer) return;
  for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands}) {
    for (ENetListIterator i = enet_list_begin(list); i != enet_list_end(list); i = enet_list_next(i)) {
      ENetOutgoingCommand* command = reinterpret_cast<ENetOutgoingCommand*>(i);
      if (command->roundTripTimeout > kLongestRetryMs) command->roundTripTimeout = kLongestRetryMs;
    }
  }
  if (!enet_list_empty(&peer->sentReliableCommands)) {
    const ENetOutgoingCommand* first =
        reinterpret_cast<const ENetOutgoingCommand*>(enet_list_front(&peer->sentReliableCommands));
    const enet_uint32 due = first->sentTime + first->roundTripTimeout;
    if (ENET_TIME_LESS(due, peer->nextTimeout)) peer->nextTimeout = due;
  }
}

static void Hold(int kind, int slot, uint32_t nowMs, const uint8_t* data, size_t size) {
  if (heldCount == kHeldEvents) return;  // the shim's own bound; the lockstep notices the gap
  HeldEvent& h = held[(heldFirst + heldCount) % kHeldEvents];
  uint32_t due = nowMs + (kind == kNetReceived && shimDelay ? ShimDraw(static_cast<uint32_t>(shimDelay) + 1) : 0);
  if (heldCount > 0 && static_cast<int32_t>(due - lastDue) < 0) due = lastDue;
  lastDue = due;
  h.kind = kind;
  h.slot = slot;
  h.due = due;
  h.size = size;
  if (size) std::memcpy(h.data, data, size);
  heldCount++;
}

// One event of ENet's into the queue, in order of arrival.
static void Intake(ENetEvent& e, uint32_t nowMs) {
  const int slot = e.peer ? static_cast<int>(e.peer - host->peers) : -1;
  if (slot < 0 || slot >= kNetSlots) {
    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    return;
  }
  if (e.type == ENET_EVENT_TYPE_CONNECT) {
    slotLive[slot] = true;
    slotLeaving[slot] = false;
    Hold(kNetConnected, slot, nowMs, nullptr, 0);
  } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
    slotLeaving[slot] = false;
    if (slotLive[slot]) Hold(kNetDisconnected, slot, nowMs, nullptr, 0);
    slotLive[slot] = false;
    if (slot == chosen) chosen = -1;
  } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
    if (slotLive[slot]) {
      // Too long to be ours: handed on as an empty packet, which no reader accepts.
      const size_t size = e.packet->dataLength > kNetReceiveLimit ? 0 : e.packet->dataLength;
      Hold(kNetReceived, slot, nowMs, e.packet->data, size);
    }
    enet_packet_destroy(e.packet);
  }
}

bool PollTransport(uint32_t nowMs, NetEvent* event) {
  event->kind = kNetNothing;
  event->size = 0;
  event->slot = -1;
  if (!host) return false;
  // The way through a match server's room is gone: so is every connection over it.
  if (transportPumpHook && !transportPumpHook()) {
    wayGone = true;
    for (int i = 0; i < kNetSlots; i++) {
      if (!slotLive[i]) continue;
      slotLive[i] = false;
      Hold(kNetDisconnected, i, nowMs, nullptr, 0);
    }
    chosen = -1;
  }
  ENetEvent e;
  // Take everything that arrived; it waits in the shim's queue.
  while (enet_host_service(host, &e, 0) > 0) Intake(e, nowMs);
  BoundRetries();
  if (transportPumpHook) transportPumpHook();  // what ENet answered goes on at once
  // A connection being dropped that will not take its last packets goes at once.
  for (int i = 0; i < kNetSlots; i++) {
    if (slotLeaving[i] && static_cast<int32_t>(nowMs - slotLeaveBy[i]) >= 0) {
      if (ENetPeer* peer = SlotPeer(i)) enet_peer_reset(peer);
      slotLeaving[i] = false;
    }
  }
  if (heldCount > 0 && static_cast<int32_t>(nowMs - held[heldFirst].due) >= 0) {
    const HeldEvent& h = held[heldFirst];
    event->kind = h.kind;
    event->slot = h.slot;
    event->size = h.size;
    if (h.size) std::memcpy(event->data, h.data, h.size);
    heldFirst = (heldFirst + 1) % kHeldEvents;
    heldCount--;
    return true;
  }
  return false;
}

static bool SendOn(ENetPeer* peer, const uint8_t* data, size_t size, bool reliable) {
  if (!host || !peer || peer->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  if (!packet) return false;
  if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  enet_host_flush(host);
  if (transportPumpHook) transportPumpHook();  // on its way through a room at once
  return true;
}

bool SendToPeer(const uint8_t* data, size_t size, bool reliable) { return SendOn(ChosenPeer(), data, size, reliable); }

bool SendToSlot(int slot, const uint8_t* data, size_t size) {
  ENetPeer* peer = SlotPeer(slot);
  return peer && slotLive[slot] && SendOn(peer, data, size, true);
}

void FlushTransport(uint32_t ms) {
  if (!host) return;
  enet_host_flush(host);
  ENetEvent e;
  // Serviced in short steps so that acknowledgements of what we sent come in; what
  // arrives meanwhile waits in the queue.
  for (uint32_t waited = 0; waited < ms && ChosenPeer(); waited += 10) {
    if (transportPumpHook && !transportPumpHook()) break;
    if (enet_host_service(host, &e, 10) > 0) Intake(e, lastDue);
    BoundRetries();
    ENetPeer* peer = ChosenPeer();
    if (peer && enet_list_empty(&peer->sentReliableCommands) && enet_list_empty(&peer->outgoingCommands)) break;
  }
}

void CloseTransport() {
  if (!host) return;
  if (ENetPeer* peer = ChosenPeer()) enet_peer_disconnect_now(peer, 0);
  for (int i = 0; i < kNetSlots; i++)
    if (ENetPeer* other = SlotPeer(i))
      if (other->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(other, 0);
  chosen = -1;
  enet_host_flush(host);
  enet_host_destroy(host);
  host = nullptr;
  heldFirst = heldCount = 0;
}

bool TransportIsOpen() { return host != nullptr; }

uint32_t TransportRoundTrip() {
  const ENetPeer* peer = ChosenPeer();
  return peer ? peer->roundTripTime : 0;
}

void FindLocalAddress(char* out, size_t size) {
  std::snprintf(out, size, "127.0.0.1");
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return;
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    const struct sockaddr_in* in = reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      std::snprintf(out, size, "%s", text);
      break;
    }
  }
  freeifaddrs(list);
}

bool ReadPortNumber(const char* text, size_t length, uint16_t* port) {
  if (length == 0) return false;
  unsigned long value = 0;
  for (size_t i = 0; i < length; i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    if (value > 65535) return false;
  }
  if (value == 0) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

bool ParsePeerAddress(const char* text, char* hostOut, size_t hostSize, uint16_t* port) {
  if (!text || hostSize == 0) return false;
  *port = kNetDefaultPort;
  const char* portText = nullptr;
  size_t hostLength = std::strlen(text);
  const char* colon = std::strchr(text, ':');
  if (colon) {
    if (std::strchr(colon + 1, ':')) return false;  // one colon at most: ENet speaks IPv4
    hostLength = static_cast<size_t>(colon - text);
    portText = colon + 1;
  }
  if (hostLength == 0 || hostLength >= hostSize) return false;
  for (size_t i = 0; i < hostLength; i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= ' ' || c > '~') return false;
  }
  if (portText && !ReadPortNumber(portText, std::strlen(portText), port)) return false;
  std::memcpy(hostOut, text, hostLength);
  hostOut[hostLength] = '\0';
  return true;
}
