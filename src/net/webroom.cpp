// The page's room of a match server, over the browser's WebSocket to it, and ENet's
// socket layer in the page: a browser's page has no UDP, so ENet's sockets are this
// module's. What ENet sends to the room's port goes to the server as a Relay
// message, and each Relayed datagram waits here until ENet reads it, as if it came
// from that port. The match is the same ENet connection as between two desktop
// games through a room: the server and the other game cannot tell a page from a
// desktop game on the WebSocket.
//
// Nothing here holds the browser up: its WebSocket hands its messages over between the
// game's frames, and they are looked at when the transport services the room; where
// ENet waits for a datagram (the last packets of a match being flushed) it sleeps,
// handing the page back to the browser.
#include <arpa/inet.h>
#include <emscripten.h>
#include <emscripten/websocket.h>
#include <enet/enet.h>
#include <ifaddrs.h>

#include <cstdio>
#include <cstring>

#include "net/room.h"
#include "net/roomstate.h"
#include "net/transport.h"

namespace {
constexpr size_t kLongestPacket = kRoomLongestPacket;
constexpr uint16_t kPageRoomPort = 9;         // the room's own port, as ENet sees it
constexpr int kQueued = 512;                  // messages from the server not yet looked at
constexpr unsigned long long kMostBuffered = 256 * 1024;  // a server that stops reading loses datagrams
constexpr int kSockets = 4;                   // ENet's sockets at once (one host, and one closing)
}  // namespace

struct Datagram {
  size_t size;
  uint8_t data[1 + kLongestPacket];
};

// A ring of datagrams: what the server sent, and what waits for ENet.
struct Ring {
  Datagram items[kQueued];
  int first = 0, count = 0;
};
static Ring fromServer;  // every message of the server's, in order
static Ring forEnet;     // the other game's datagrams, for ENet to read

static bool Push(Ring& ring, const uint8_t* data, size_t size) {
  if (ring.count == kQueued || size == 0 || size > sizeof ring.items[0].data) return false;
  Datagram& d = ring.items[(ring.first + ring.count) % kQueued];
  d.size = size;
  std::memcpy(d.data, data, size);
  ring.count++;
  return true;
}

static const Datagram* Front(const Ring& ring) { return ring.count ? &ring.items[ring.first] : nullptr; }

static void Pop(Ring& ring) {
  if (!ring.count) return;
  ring.first = (ring.first + 1) % kQueued;
  ring.count--;
}

static EMSCRIPTEN_WEBSOCKET_T webSocket = 0;
static bool linkOpen = false, linkEverOpen = false, linkGone = false;
static bool asked = false;
static char serverName[140];
static uint16_t enetPort = 0;
static double openedAt = 0, lastSentAt = 0;

static double RoomNow() { return emscripten_get_now(); }

void SendRoomMessage(const uint8_t* message, size_t size, size_t) {
  if (!webSocket || !linkOpen) return;
  unsigned long long buffered = 0;
  if (emscripten_websocket_get_buffered_amount(webSocket, &buffered) == EMSCRIPTEN_RESULT_SUCCESS && buffered > kMostBuffered)
    return;
  emscripten_websocket_send_binary(webSocket, const_cast<uint8_t*>(message), static_cast<uint32_t>(size));
  lastSentAt = RoomNow();
}

// A relayed datagram waits for ENet to read it; a full queue loses it, as a link would.
void HandRoomDatagramToEnet(const uint8_t* data, size_t size) { Push(forEnet, data, size); }

// ---- The browser's WebSocket ------------------------------------------------------

static EM_BOOL LinkOpened(int, const EmscriptenWebSocketOpenEvent*, void*) {
  linkOpen = linkEverOpen = true;
  return EM_TRUE;
}

// A text message, or one longer than any of the server's, is not the server's.
static EM_BOOL LinkMessage(int, const EmscriptenWebSocketMessageEvent* e, void*) {
  if (e->isText || !Push(fromServer, e->data, e->numBytes)) {
    if (e->isText || e->numBytes > sizeof fromServer.items[0].data) linkGone = true;
  }
  return EM_TRUE;
}

static EM_BOOL LinkClosed(int, const EmscriptenWebSocketCloseEvent*, void*) {
  linkOpen = false;
  linkGone = true;
  return EM_TRUE;
}

static EM_BOOL LinkFailed(int, const EmscriptenWebSocketErrorEvent*, void*) {
  linkOpen = false;
  linkGone = true;
  return EM_TRUE;
}

static void DropLink() {
  if (!webSocket) return;
  if (linkOpen) emscripten_websocket_close(webSocket, 1000, "");
  emscripten_websocket_delete(webSocket);
  webSocket = 0;
  linkOpen = false;
}

static bool PumpRoom() { return ServiceRoom(); }

bool OpenRoom(const char* server, const char* code) {
  CloseRoom();
  char host[128];
  uint16_t port = 0;
  if (!BeginRoom(server, code, host, sizeof host, &port)) return false;
  // A page that came over https speaks to its server over wss; an IPv6 host goes
  // back into its brackets.
  const bool secure = std::strncmp(server, "https://", 8) == 0;
  const bool v6 = std::strchr(host, ':') != nullptr;
  char url[256];
  std::snprintf(url, sizeof url, "%s://%s%s%s:%u/play%s%s", secure ? "wss" : "ws", v6 ? "[" : "", host, v6 ? "]" : "",
                port, roomMaking ? "" : "/", roomMaking ? "" : roomAskedCode);
  std::snprintf(serverName, sizeof serverName, "%s%s%s:%u", v6 ? "[" : "", host, v6 ? "]" : "", port);
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url;
  attributes.protocols = nullptr;
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T made = emscripten_websocket_new(&attributes);
  if (made <= 0) {
    std::snprintf(roomMessage, sizeof roomMessage, "The match server at %s could not be reached.", serverName);
    return false;
  }
  webSocket = made;
  linkOpen = linkEverOpen = linkGone = false;
  emscripten_websocket_set_onopen_callback(webSocket, nullptr, LinkOpened);
  emscripten_websocket_set_onmessage_callback(webSocket, nullptr, LinkMessage);
  emscripten_websocket_set_onclose_callback(webSocket, nullptr, LinkClosed);
  emscripten_websocket_set_onerror_callback(webSocket, nullptr, LinkFailed);
  fromServer.first = fromServer.count = 0;
  forEnet.first = forEnet.count = 0;
  roomStage = kRoomAsking;
  asked = false;
  enetPort = 0;
  openedAt = lastSentAt = RoomNow();
  transportPumpHook = PumpRoom;
  return true;
}

void CarryRoomFor(uint16_t port) { enetPort = port; }

uint16_t RoomPort() { return roomStage == kRoomOff ? 0 : kPageRoomPort; }

bool ServiceRoom() {
  if (roomStage == kRoomOff || roomStage == kRoomClosed) return false;
  if (linkOpen && !asked) {
    AskForRoom();
    asked = true;
  }
  // What came, in order; the room may close part way.
  while (const Datagram* d = Front(fromServer)) {
    TakeRoomMessage(d->data, d->size);
    Pop(fromServer);
    if (roomStage == kRoomClosed) return false;
  }
  if (linkGone) {
    char message[sizeof roomMessage];
    std::snprintf(message, sizeof message,
                  linkEverOpen ? "The connection to the match server at %s was lost."
                               : "The match server at %s could not be reached.",
                  serverName);
    CloseRoomFor(message);
    return false;
  }
  const double now = RoomNow();
  if (roomStage == kRoomAsking && now - openedAt >= kRoomAnswerLimitMs) {
    char message[sizeof roomMessage];
    std::snprintf(message, sizeof message, "The match server at %s did not answer.", serverName);
    CloseRoomFor(message);
    return false;
  }
  if (roomStage == kRoomWaiting && now - lastSentAt >= kRoomPingMs) PingRoom();
  return true;
}

void CloseRoom() {
  LeaveRoom();
  DropLink();  // the server hears a closed connection as the player leaving
  if (transportPumpHook == PumpRoom) transportPumpHook = nullptr;
  ForgetRoom();
  enetPort = 0;
  fromServer.first = fromServer.count = 0;
  forEnet.first = forEnet.count = 0;
}

// ---- ENet's sockets on the page ----------------------------------------------------
// A socket is a port number and nothing more: the only other end there is is the
// room. ENet's datagrams from the port the room carries, to the room's port, are the
// room's; anything else goes nowhere, as on a network with nobody at that address.

namespace {
struct PageSocket {
  bool open;
  uint16_t port;
};
PageSocket sockets[kSockets];
uint16_t nextPort = 50000;
enet_uint32 timeBase = 0;
}  // namespace

static PageSocket* SocketOf(ENetSocket s) { return s >= 0 && s < kSockets && sockets[s].open ? &sockets[s] : nullptr; }

static bool CarriesRoom(const PageSocket* socket) {
  return socket && enetPort != 0 && socket->port == enetPort && roomStage != kRoomOff;
}

extern "C" {

int enet_initialize(void) { return 0; }

void enet_deinitialize(void) {}

enet_uint32 enet_time_get(void) { return static_cast<enet_uint32>(emscripten_get_now()) - timeBase; }

void enet_time_set(enet_uint32 newTimeBase) { timeBase = static_cast<enet_uint32>(emscripten_get_now()) - newTimeBase; }

// Names are not looked up on the page: the room's peer is on the loopback.
int enet_address_set_host(ENetAddress* address, const char* name) {
  struct in_addr in;
  if (std::strcmp(name, "localhost") == 0) {
    address->host = htonl(INADDR_LOOPBACK);
    return 0;
  }
  if (inet_pton(AF_INET, name, &in) != 1) return -1;
  address->host = in.s_addr;
  return 0;
}

int enet_address_get_host_ip(const ENetAddress* address, char* name, size_t nameLength) {
  struct in_addr in;
  in.s_addr = address->host;
  return inet_ntop(AF_INET, &in, name, static_cast<socklen_t>(nameLength)) ? 0 : -1;
}

int enet_address_get_host(const ENetAddress* address, char* name, size_t nameLength) {
  return enet_address_get_host_ip(address, name, nameLength);
}

ENetSocket enet_socket_create(ENetSocketType type) {
  if (type != ENET_SOCKET_TYPE_DATAGRAM) return ENET_SOCKET_NULL;
  for (int i = 0; i < kSockets; i++) {
    if (sockets[i].open) continue;
    sockets[i] = {true, 0};
    return i;
  }
  return ENET_SOCKET_NULL;
}

int enet_socket_bind(ENetSocket s, const ENetAddress* address) {
  PageSocket* socket = SocketOf(s);
  if (!socket) return -1;
  uint16_t port = address ? address->port : 0;
  if (port == 0) {
    port = nextPort;
    nextPort = nextPort == 65000 ? 50000 : nextPort + 1;
  }
  for (int i = 0; i < kSockets; i++)
    if (i != s && sockets[i].open && sockets[i].port == port) return -1;
  socket->port = port;
  return 0;
}

int enet_socket_get_address(ENetSocket s, ENetAddress* address) {
  const PageSocket* socket = SocketOf(s);
  if (!socket) return -1;
  address->host = htonl(INADDR_LOOPBACK);
  address->port = socket->port;
  return 0;
}

int enet_socket_listen(ENetSocket, int) { return -1; }
ENetSocket enet_socket_accept(ENetSocket, ENetAddress*) { return ENET_SOCKET_NULL; }
int enet_socket_connect(ENetSocket, const ENetAddress*) { return -1; }
int enet_socket_set_option(ENetSocket s, ENetSocketOption, int) { return SocketOf(s) ? 0 : -1; }
int enet_socket_shutdown(ENetSocket, ENetSocketShutdown) { return 0; }

void enet_socket_destroy(ENetSocket s) {
  if (PageSocket* socket = SocketOf(s)) *socket = {false, 0};
}

int enet_socket_send(ENetSocket s, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
  PageSocket* socket = SocketOf(s);
  if (!socket) return -1;
  uint8_t datagram[kLongestPacket];
  size_t size = 0;
  bool fits = true;
  for (size_t i = 0; i < bufferCount; i++) {
    if (buffers[i].dataLength > sizeof datagram - size) {
      fits = false;
      break;
    }
    std::memcpy(datagram + size, buffers[i].data, buffers[i].dataLength);
    size += buffers[i].dataLength;
  }
  size_t total = 0;
  for (size_t i = 0; i < bufferCount; i++) total += buffers[i].dataLength;
  // Too long for the room (ENet's MTU is bounded below it), or not for the room: lost.
  if (fits && address && address->host == htonl(INADDR_LOOPBACK) && address->port == kPageRoomPort &&
      CarriesRoom(socket))
    RelayFromEnet(datagram, size);
  return static_cast<int>(total);
}

int enet_socket_receive(ENetSocket s, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
  PageSocket* socket = SocketOf(s);
  if (!socket) return -1;
  if (!CarriesRoom(socket) || bufferCount == 0) return 0;
  // A datagram longer than ENet's buffer is dropped, as a truncated one would be.
  while (const Datagram* d = Front(forEnet)) {
    if (d->size > buffers[0].dataLength) {
      Pop(forEnet);
      continue;
    }
    std::memcpy(buffers[0].data, d->data, d->size);
    const int size = static_cast<int>(d->size);
    Pop(forEnet);
    if (address) {
      address->host = htonl(INADDR_LOOPBACK);
      address->port = kPageRoomPort;
    }
    return size;
  }
  return 0;
}

// A wait hands the page back to the browser, whose WebSocket brings what came.
int enet_socket_wait(ENetSocket s, enet_uint32* condition, enet_uint32 timeout) {
  const bool receive = (*condition & ENET_SOCKET_WAIT_RECEIVE) != 0;
  *condition = ENET_SOCKET_WAIT_NONE;
  const PageSocket* socket = SocketOf(s);
  if (!socket) return -1;
  if (receive && forEnet.count == 0 && timeout > 0) {
    emscripten_sleep(timeout);
    ServiceRoom();
  }
  if (receive && CarriesRoom(socket) && forEnet.count > 0) *condition = ENET_SOCKET_WAIT_RECEIVE;
  return 0;
}

int enet_socketset_select(ENetSocket, ENetSocketSet*, ENetSocketSet*, enet_uint32) { return 0; }

// The page has no network interfaces of its own to tell (hosting by address is not
// offered there): the system's socket layer, which would ask for them, stays out.
int getifaddrs(struct ifaddrs** list) {
  *list = nullptr;
  return -1;
}
void freeifaddrs(struct ifaddrs*) {}

}  // extern "C"
