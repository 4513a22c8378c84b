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

#include "net/serverlink.h"
#include "net/transport.h"

RoomStage roomStage = kRoomOff;
char roomCode[kRoomCodeLength + 1] = "";
int roomSeat = -1;
char roomMessage[200] = "";

// The server's messages, as docs/server-protocol.md gives them.
namespace {
constexpr uint8_t kServerProtocol = 1;
constexpr uint8_t kMake = 0x01, kJoin = 0x02, kRelay = 0x03, kLeave = 0x04, kPing = 0x05;
constexpr uint8_t kRoomMade = 0x81, kPaired = 0x82, kRelayed = 0x83, kClosed = 0x84, kPong = 0x85;
constexpr size_t kTokenSize = 8;
constexpr size_t kRequestSize = 48;   // Make and Join are padded to this, token included
constexpr size_t kLongestPacket = 1024;  // the longest datagram of ENet's the server passes on
constexpr int kHeldBeforePairing = 16;  // ENet's datagrams kept until the room is paired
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
static bool making = false;
static char askedCode[kRoomCodeLength + 1];
static uint16_t enetPort = 0;
static uint32_t openedAt = 0, askedAt = 0, lastSentAt = 0;

struct HeldDatagram {
  size_t size;
  uint8_t data[kLongestPacket];
};
static HeldDatagram held[kHeldBeforePairing];
static int heldCount = 0;

static uint32_t RoomNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static void Closed(const char* message) {
  if (roomStage == kRoomClosed) return;
  roomStage = kRoomClosed;
  std::snprintf(roomMessage, sizeof roomMessage, "%s", message);
}

static void SendToServer(const uint8_t* message, size_t size, size_t padTo = 0) {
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
  uint8_t message[2 + kRoomCodeLength] = {making ? kMake : kJoin, kServerProtocol};
  size_t size = 2;
  if (!making) {
    std::memcpy(message + 2, askedCode, kRoomCodeLength);
    size += kRoomCodeLength;
  }
  SendToServer(message, size, kRequestSize);
  askedAt = RoomNow();
}

static void Relay(const uint8_t* data, size_t size) {
  uint8_t message[1 + kLongestPacket];
  if (size == 0 || size > kLongestPacket) return;  // ENet's are smaller (its MTU is bounded for this)
  message[0] = kRelay;
  std::memcpy(message + 1, data, size);
  SendToServer(message, size + 1);
}

static void Paired(int seat) {
  if (roomStage != kRoomAsking && roomStage != kRoomWaiting) return;
  roomStage = kRoomPaired;
  roomSeat = seat;
  for (int i = 0; i < heldCount; i++) Relay(held[i].data, held[i].size);
  heldCount = 0;
}

static void HandToEnet(const uint8_t* data, size_t size) {
  if (loopSocket < 0 || enetPort == 0) return;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(enetPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(loopSocket, data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

static void TakeServerMessage(const uint8_t* m, size_t n);

// One datagram of the server's: it must come from the server's address and carry our
// token; anything else is not the room's.
static void FromServer(const uint8_t* data, size_t size, const sockaddr_storage& from, socklen_t fromSize) {
  if (fromSize != serverAddressSize || std::memcmp(&from, &serverAddress, fromSize) != 0) return;
  if (size < kTokenSize + 1) return;
  uint64_t theirs = 0;
  for (size_t i = 0; i < kTokenSize; i++) theirs |= static_cast<uint64_t>(data[i]) << (8 * i);
  if (theirs != token) return;
  TakeServerMessage(data + kTokenSize, size - kTokenSize);
}

// One message of the server's, however it came.
static void TakeServerMessage(const uint8_t* m, size_t n) {
  if (n == 0) return;
  switch (m[0]) {
    case kRoomMade:
      if (!making || n != 1 + kRoomCodeLength || roomStage != kRoomAsking) return;
      for (int i = 0; i < kRoomCodeLength; i++)
        if (!IsRoomCodeLetter(static_cast<char>(m[1 + i]))) return;
      std::memcpy(roomCode, m + 1, kRoomCodeLength);
      roomCode[kRoomCodeLength] = '\0';
      roomStage = kRoomWaiting;
      return;
    case kPaired:
      if (n == 2 && m[1] == (making ? 0 : 1)) Paired(m[1]);
      return;
    case kRelayed:
      // A relayed datagram also says that the room is paired (its Paired may be lost).
      if (n < 2) return;
      if (roomStage == kRoomWaiting) Paired(making ? 0 : 1);
      if (roomStage == kRoomPaired) HandToEnet(m + 1, n - 1);
      return;
    case kClosed:
      if (n == 2) Closed(RoomClosedReason(m[1]));
      return;
    case kPong:
    default: return;
  }
}

// One datagram of ENet's, from the port it was told of: passed on once the room is
// paired, kept until then.
static void FromEnet(const uint8_t* data, size_t size, const sockaddr_storage& from) {
  if (from.ss_family != AF_INET) return;
  const sockaddr_in& in = reinterpret_cast<const sockaddr_in&>(from);
  if (enetPort == 0 || ntohs(in.sin_port) != enetPort || ntohl(in.sin_addr.s_addr) != INADDR_LOOPBACK) return;
  if (roomStage == kRoomPaired) return Relay(data, size);
  if ((roomStage == kRoomAsking || roomStage == kRoomWaiting) && heldCount < kHeldBeforePairing &&
      size <= kLongestPacket && size > 0) {
    held[heldCount].size = size;
    std::memcpy(held[heldCount].data, data, size);
    heldCount++;
  }
}

static bool PumpRoom() { return ServiceRoom(); }

// The server's WebSocket, at the same address and port: /play to make a room,
// /play/CODE to join one (the path lets a load balancer route the code).
static void GoOverWebSocket() {
  if (serverSocket >= 0) {
    const uint8_t leave[1] = {kLeave};
    SendToServer(leave, 1);  // in case an answer is on its way after all
    close(serverSocket);
    serverSocket = -1;
  }
  char path[32];
  std::snprintf(path, sizeof path, making ? "/play" : "/play/%s", askedCode);
  overWebSocket = true;
  openedAt = RoomNow();
  if (!OpenServerLink(serverHost, serverPort, path)) {
    char message[sizeof roomMessage];
    std::snprintf(message, sizeof message, "The match server at %s could not be reached.", serverName);
    Closed(message);
    return;
  }
  Ask();
}

bool OpenRoom(const char* server, const char* code) {
  CloseRoom();
  roomMessage[0] = '\0';
  roomCode[0] = '\0';
  roomSeat = -1;
  char host[128];
  uint16_t port = 0;
  if (!ParseServerAddress(server, host, sizeof host, &port)) {
    std::snprintf(roomMessage, sizeof roomMessage, "The match server's address \"%.60s\" cannot be read.", server);
    return false;
  }
  making = code == nullptr;
  if (!making && !ReadRoomCode(code, askedCode)) {
    std::snprintf(roomMessage, sizeof roomMessage, "That is not a room's code: a code is eight letters.");
    return false;
  }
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
  heldCount = 0;
  enetPort = 0;
  openedAt = RoomNow();
  transportPumpHook = PumpRoom;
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
  if (overWebSocket && !ServiceServerLink(TakeServerMessage, &everOpen) && roomStage != kRoomClosed) {
    char message[sizeof roomMessage];
    std::snprintf(message, sizeof message,
                  everOpen ? "The connection to the match server at %s was lost." : "The match server at %s could not be reached.",
                  serverName);
    Closed(message);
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
    if (now - openedAt >= kRoomAnswerLimitMs) {
      char message[sizeof roomMessage];
      std::snprintf(message, sizeof message, "The match server at %s did not answer.", serverName);
      Closed(message);
      return false;
    }
    // No answer over UDP: the datagrams do not get through (a firewall, a proxy
    // in front of the server), and the server's WebSocket is tried.
    if (!overWebSocket && now - openedAt >= kRoomUdpTriesMs) GoOverWebSocket();
    else if (!overWebSocket && now - askedAt >= kRoomAskAgainMs) Ask();
  }
  // The joiner asks until it hears it is paired; once paired, the match's own
  // datagrams keep the way open.
  if (roomStage == kRoomWaiting && now - lastSentAt >= kRoomPingMs) {
    const uint8_t ping[5] = {kPing, 0, 0, 0, 0};
    SendToServer(ping, sizeof ping);
  }
  return true;
}

void CloseRoom() {
  if (serverSocket >= 0 && (roomStage == kRoomWaiting || roomStage == kRoomPaired || roomStage == kRoomAsking)) {
    const uint8_t leave[1] = {kLeave};
    SendToServer(leave, 1);
  }
  if (serverSocket >= 0) close(serverSocket);
  if (loopSocket >= 0) close(loopSocket);
  CloseServerLink();  // the server hears a closed connection as the player leaving
  overWebSocket = false;
  serverSocket = loopSocket = -1;
  if (transportPumpHook == PumpRoom) transportPumpHook = nullptr;
  roomStage = kRoomOff;
  token = 0;
  heldCount = 0;
  enetPort = 0;
}
