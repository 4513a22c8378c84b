#include "net/room.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "net/roomstate.h"
#include "net/serverlink.h"
#include "net/transport.h"

// The server's datagrams over UDP, as docs/server-protocol.md gives them.
namespace {
constexpr size_t kTokenSize = 8;
constexpr size_t kLongestPacket = kRoomLongestPacket;
}  // namespace

static int serverSocket = -1;  // to the match server
static int loopSocket = -1;    // ENet's side, on the loopback
static sockaddr_storage serverAddress;
static socklen_t serverAddressSize = 0;
static char serverName[140];
static char serverHost[128];
static uint16_t serverPort = 0;
static bool overWebSocket = false;  // the room's messages go over a WebSocket, not UDP
static uint64_t token = 0;
static uint16_t enetPort = 0;
static uint32_t openedAt = 0, askedAt = 0, lastSentAt = 0;
// Taking the seat back: when the way went (kRoomRegaining), when its newest try began;
// a Retake asked on the way in use, and the answers heard before it.
static uint32_t regainFrom = 0, regainTriedAt = 0;
static bool seatAsked = false;
static uint32_t seatAskedAt = 0, seatAskedAgainAt = 0, pairingsWhenAsked = 0;
static bool wayBroken = false;  // a test's network is down until then
static uint32_t wayBrokenUntil = 0;

static uint32_t RoomNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void SendRoomMessage(const uint8_t* message, size_t size, size_t padTo) {
  if (overWebSocket) {
    // Ordered and never lost: no token, no padding, and a server that stops reading
    // loses the room's datagrams as a bad link would.
    SendOnServerLink(message, size);
    lastSentAt = RoomNow();
    return;
  }
  if (serverSocket < 0) return;
  uint8_t datagram[kTokenSize + 1 + kLongestPacket] = {};
  if (size > sizeof datagram - kTokenSize) return;
  for (size_t i = 0; i < kTokenSize; i++) datagram[i] = static_cast<uint8_t>(token >> (8 * i));
  std::memcpy(datagram + kTokenSize, message, size);
  size_t total = kTokenSize + size;
  if (total < padTo) total = padTo;
  sendto(serverSocket, datagram, total, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&serverAddress),
         serverAddressSize);
  lastSentAt = RoomNow();
}

static void Ask() {
  AskForRoom();
  askedAt = RoomNow();
}

void HandRoomDatagramToEnet(const uint8_t* data, size_t size) {
  if (loopSocket < 0 || enetPort == 0) return;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(enetPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(loopSocket, data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// One datagram of the server's: it must come from the server's address and carry our
// token; anything else is not the room's.
static void FromServer(const uint8_t* data, size_t size, const sockaddr_storage& from, socklen_t fromSize) {
  if (fromSize != serverAddressSize || std::memcmp(&from, &serverAddress, fromSize) != 0) return;
  if (size < kTokenSize + 1) return;
  uint64_t theirs = 0;
  for (size_t i = 0; i < kTokenSize; i++) theirs |= static_cast<uint64_t>(data[i]) << (8 * i);
  if (theirs != token) return;
  TakeRoomMessage(data + kTokenSize, size - kTokenSize);
}

// One datagram of ENet's, from the port it was told of: the room's alone.
static void FromEnet(const uint8_t* data, size_t size, const sockaddr_storage& from) {
  if (from.ss_family != AF_INET) return;
  const sockaddr_in& in = reinterpret_cast<const sockaddr_in&>(from);
  if (enetPort == 0 || ntohs(in.sin_port) != enetPort || ntohl(in.sin_addr.s_addr) != INADDR_LOOPBACK) return;
  RelayFromEnet(data, size);
}

static bool PumpRoom() { return ServiceRoom(); }

// The room's end, told in words that name the server (`format` has one %s for it).
static bool CloseRoomNamingServer(const char* format) {
  char message[sizeof roomMessage];
  std::snprintf(message, sizeof message, format, serverName);
  CloseRoomFor(message);
  return false;
}

// The server's WebSocket, at the same address and port: /play to make a room,
// /play/CODE to join one (the path lets a load balancer route the code).
static void GoOverWebSocket() {
  if (serverSocket >= 0) {
    LeaveRoom();  // in case an answer is on its way after all
    close(serverSocket);
    serverSocket = -1;
  }
  char path[32];
  std::snprintf(path, sizeof path, roomMaking ? "/play" : "/play/%s", roomAskedCode);
  overWebSocket = true;
  openedAt = RoomNow();
  if (!OpenServerLink(serverHost, serverPort, path)) {
    char message[sizeof roomMessage];
    std::snprintf(message, sizeof message, "The match server at %s could not be reached.", serverName);
    CloseRoomFor(message);
    return;
  }
  Ask();
}

// A new WebSocket to the server, on which this game takes its seat back.
static void RetakeOverNewWebSocket(uint32_t now) {
  regainTriedAt = now;
  CloseServerLink();
  if (wayBroken && static_cast<int32_t>(now - wayBrokenUntil) < 0) return;
  wayBroken = false;
  char path[32];
  std::snprintf(path, sizeof path, "/play/%s", roomMaking ? roomCode : roomAskedCode);
  if (OpenServerLink(serverHost, serverPort, path)) AskForSeatAgain();
}

// The way to the server went under a paired room: the server keeps the seat a while.
static void LoseWayToServer(uint32_t since, uint32_t now) {
  roomStage = kRoomRegaining;
  regainFrom = since;
  seatAsked = false;
  RetakeOverNewWebSocket(now);
}

// The match's connection is being made again: the seat is asked for on the way in use,
// which answers at once if it still holds.
static void RenewRoomWay() {
  if (roomStage != kRoomPaired || roomSeatToken == 0 || seatAsked) return;
  seatAsked = true;
  seatAskedAt = seatAskedAgainAt = RoomNow();
  pairingsWhenAsked = roomPairings;
  AskForSeatAgain();
}

bool OpenRoom(const char* server, const char* code) {
  CloseRoom();
  char host[128];
  uint16_t port = 0;
  if (!BeginRoom(server, code, host, sizeof host, &port)) return false;
  char portText[8];
  std::snprintf(portText, sizeof portText, "%u", port);
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, portText, &hints, &found) != 0 || !found) {
    std::snprintf(roomMessage, sizeof roomMessage, "The match server %.100s could not be found.", host);
    return false;
  }
  std::memcpy(&serverAddress, found->ai_addr, found->ai_addrlen);
  serverAddressSize = found->ai_addrlen;
  serverSocket = socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  freeaddrinfo(found);
  loopSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in loop = {};
  loop.sin_family = AF_INET;
  loop.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (serverSocket < 0 || loopSocket < 0 || bind(loopSocket, reinterpret_cast<sockaddr*>(&loop), sizeof loop) != 0) {
    CloseRoom();
    std::snprintf(roomMessage, sizeof roomMessage, "No network socket could be opened.");
    return false;
  }
  std::snprintf(serverName, sizeof serverName, "%s:%u", host, port);
  std::snprintf(serverHost, sizeof serverHost, "%s", host);
  serverPort = port;
  overWebSocket = false;
  while (token == 0)
    if (getrandom(&token, sizeof token, 0) != sizeof token) token = (static_cast<uint64_t>(getpid()) << 32) ^ RoomNow();
  roomStage = kRoomAsking;
  enetPort = 0;
  openedAt = RoomNow();
  transportPumpHook = PumpRoom;
  transportRenewHook = RenewRoomWay;
  seatAsked = wayBroken = false;
  // A link of the ws:// kind goes over WebSocket at once; any other tries UDP first.
  if (std::strncmp(server, "ws://", 5) == 0) {
    GoOverWebSocket();
    return true;
  }
  Ask();
  return true;
}

void CarryRoomFor(uint16_t port) { enetPort = port; }

uint16_t RoomPort() {
  sockaddr_in bound = {};
  socklen_t size = sizeof bound;
  if (loopSocket < 0 || getsockname(loopSocket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
  return ntohs(bound.sin_port);
}

bool ServiceRoom() {
  if (roomStage == kRoomOff || roomStage == kRoomClosed) return false;
  uint8_t data[kTokenSize + 1 + kLongestPacket + 1];
  sockaddr_storage from;
  bool everOpen = false;
  const bool linkDown = overWebSocket && !ServiceServerLink(TakeRoomMessage, &everOpen);
  if (linkDown && roomStage == kRoomPaired && roomSeatToken != 0) {
    LoseWayToServer(RoomNow(), RoomNow());
  } else if (linkDown && roomStage != kRoomClosed && roomStage != kRoomRegaining) {
    char message[sizeof roomMessage];
    std::snprintf(message, sizeof message,
                  everOpen ? "The connection to the match server at %s was lost." : "The match server at %s could not be reached.",
                  serverName);
    CloseRoomFor(message);
  }
  // A bounded number a call each way, so that a flood cannot hold the game.
  for (int i = 0; i < 256 && roomStage != kRoomClosed && serverSocket >= 0; i++) {
    socklen_t fromSize = sizeof from;
    const ssize_t n = recvfrom(serverSocket, data, sizeof data, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) break;
    if (static_cast<size_t>(n) < sizeof data) FromServer(data, static_cast<size_t>(n), from, fromSize);
  }
  for (int i = 0; i < 256 && roomStage != kRoomClosed; i++) {
    socklen_t fromSize = sizeof from;
    const ssize_t n = recvfrom(loopSocket, data, sizeof data, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) break;
    if (static_cast<size_t>(n) <= kLongestPacket) FromEnet(data, static_cast<size_t>(n), from);
  }
  if (roomStage == kRoomClosed) return false;
  const uint32_t now = RoomNow();
  if (roomStage == kRoomAsking) {
    if (now - openedAt >= kRoomAnswerLimitMs) return CloseRoomNamingServer("The match server at %s did not answer.");
    // No answer over UDP: the datagrams do not get through (a firewall, a proxy
    // in front of the server), and the server's WebSocket is tried.
    if (!overWebSocket && now - openedAt >= kRoomUdpTriesMs) GoOverWebSocket();
    else if (!overWebSocket && now - askedAt >= kRoomAskAgainMs) Ask();
  }
  if (roomStage == kRoomRegaining) {
    if (now - regainFrom >= kRoomSeatKeptMs) return CloseRoomNamingServer("The connection to the match server at %s was lost.");
    // A new way that went too, or that has not brought the seat back in the time a
    // server answers in, is made anew.
    if ((linkDown && now - regainTriedAt >= kRoomAskAgainMs) || now - regainTriedAt >= kRoomUdpTriesMs)
      RetakeOverNewWebSocket(now);
  }
  if (seatAsked && roomStage == kRoomPaired) {
    if (roomPairings != pairingsWhenAsked) {
      seatAsked = false;  // the way holds
    } else if (overWebSocket && now - seatAskedAt >= kRoomUdpTriesMs) {
      LoseWayToServer(seatAskedAt, now);  // a WebSocket that answers nothing is made anew
    } else if (!overWebSocket && now - seatAskedAt >= kRoomSeatKeptMs) {
      seatAsked = false;  // over UDP the server holds the seat by the datagrams' token meanwhile
    } else if (!overWebSocket && now - seatAskedAgainAt >= kRoomAskAgainMs) {
      seatAskedAgainAt = now;
      AskForSeatAgain();
    }
  }
  // The joiner asks until it hears it is paired; once paired, the match's own
  // datagrams keep the way open.
  if (roomStage == kRoomWaiting && now - lastSentAt >= kRoomPingMs) PingRoom();
  return true;
}

void CloseRoom() {
  if (serverSocket >= 0) LeaveRoom();
  if (serverSocket >= 0) close(serverSocket);
  if (loopSocket >= 0) close(loopSocket);
  CloseServerLink();  // the server hears a closed connection as the player leaving
  overWebSocket = false;
  serverSocket = loopSocket = -1;
  if (transportPumpHook == PumpRoom) transportPumpHook = nullptr;
  if (transportRenewHook == RenewRoomWay) transportRenewHook = nullptr;
  seatAsked = wayBroken = false;
  ForgetRoom();
  token = 0;
  enetPort = 0;
}

void BreakRoomWayFor(uint32_t ms) {
  if (!overWebSocket) return;
  wayBroken = true;
  wayBrokenUntil = RoomNow() + ms;
  CloseServerLink();
}
