/*
 * Turns the server's messages and ENet's datagrams into moves of one room, kept in plain globals
 * without locks, so calls belong on one thread. BeginRoom resets what the last room left but not
 * roomStage, which its caller sets to kRoomAsking. TakeRoomMessage then moves the stage on and
 * hands relayed bytes to ENet; RelayFromEnet goes the other way, filling `held` until Paired
 * empties it. Everything sent passes through SendRoomMessage.
 */
#include "net/roomstate.h"

#include <cstdio>
#include <cstring>

RoomStage roomStage = kRoomOff;
char roomCode[kRoomCodeLength + 1] = "";
int roomSeat = -1;
char roomMessage[200] = "";
bool roomMaking = false;
char roomAskedCode[kRoomCodeLength + 1];
uint64_t roomSeatToken = 0;
uint32_t roomPairings = 0;

namespace {
constexpr uint8_t kServerProtocol = 1;
constexpr uint8_t kMake = 0x01, kJoin = 0x02, kRelay = 0x03, kLeave = 0x04, kPing = 0x05, kRetake = 0x06;
constexpr uint8_t kRoomMade = 0x81, kPaired = 0x82, kRelayed = 0x83, kClosed = 0x84, kSeat = 0x86;
constexpr size_t kSeatTokenSize = 8;
constexpr int kHeldBeforePairing = 16;  // ENet's datagrams kept until the room is paired
}  // namespace

struct HeldDatagram {
  size_t size;
  uint8_t data[kRoomLongestPacket];
};
static HeldDatagram held[kHeldBeforePairing];
static int heldCount = 0;

bool BeginRoom(const char* server, const char* code, char* host, size_t hostSize, uint16_t* port) {
  roomMessage[0] = '\0';
  roomCode[0] = '\0';
  roomSeat = -1;
  roomSeatToken = 0;
  roomPairings = 0;
  heldCount = 0;
  if (!ParseServerAddress(server, host, hostSize, port)) {
    std::snprintf(roomMessage, sizeof roomMessage, "The match server's address \"%.60s\" cannot be read.", server);
    return false;
  }
  roomMaking = code == nullptr;
  if (!roomMaking && !ReadRoomCode(code, roomAskedCode)) {
    std::snprintf(roomMessage, sizeof roomMessage, "That is not a room's code: a code is eight letters.");
    return false;
  }
  return true;
}

void CloseRoomFor(const char* message) {
  // The first reason wins: a link lost after the server's Closed does not overwrite what the
  // player is told.
  if (roomStage == kRoomClosed) return;
  roomStage = kRoomClosed;
  std::snprintf(roomMessage, sizeof roomMessage, "%s", message);
}

void AskForRoom() {
  uint8_t message[2 + kRoomCodeLength] = {roomMaking ? kMake : kJoin, kServerProtocol};
  size_t size = 2;
  if (!roomMaking) {
    std::memcpy(message + 2, roomAskedCode, kRoomCodeLength);
    size += kRoomCodeLength;
  }
  SendRoomMessage(message, size, kRoomRequestSize);
}

void AskForSeatAgain() {
  uint8_t message[2 + kRoomCodeLength + kSeatTokenSize] = {kRetake, kServerProtocol};
  std::memcpy(message + 2, roomMaking ? roomCode : roomAskedCode, kRoomCodeLength);
  // Lowest byte first, the order in which TakeRoomMessage reads the token. The message is 2 + 8 +
  // 8 = 18 bytes before padding.
  for (size_t i = 0; i < kSeatTokenSize; i++) message[2 + kRoomCodeLength + i] = static_cast<uint8_t>(roomSeatToken >> (8 * i));
  SendRoomMessage(message, sizeof message, kRoomRequestSize);
}

void LeaveRoom() {
  if (roomStage != kRoomAsking && roomStage != kRoomWaiting && roomStage != kRoomPaired && roomStage != kRoomRegaining)
    return;
  const uint8_t leave[1] = {kLeave};
  SendRoomMessage(leave, 1, 0);
}

void PingRoom() {
  const uint8_t ping[5] = {kPing, 0, 0, 0, 0};
  SendRoomMessage(ping, sizeof ping, 0);
}

static void Relay(const uint8_t* data, size_t size) {
  uint8_t message[1 + kRoomLongestPacket];
  if (size == 0 || size > kRoomLongestPacket) return;  // ENet's are smaller (its MTU is bounded for this)
  message[0] = kRelay;
  std::memcpy(message + 1, data, size);
  SendRoomMessage(message, size + 1, 0);
}

static void Paired(int seat) {
  // Counted before the stage check: a Paired that answers a Retake in a room still paired changes
  // nothing else, and RenewRoomWay's snapshot of this count is how ServiceRoom sees that the way
  // holds.
  roomPairings++;
  if (roomStage != kRoomAsking && roomStage != kRoomWaiting && roomStage != kRoomRegaining) return;
  roomStage = kRoomPaired;
  roomSeat = seat;
  for (int i = 0; i < heldCount; i++) Relay(held[i].data, held[i].size);
  heldCount = 0;
}

void TakeRoomMessage(const uint8_t* m, size_t n) {
  if (n == 0) return;
  switch (m[0]) {
    case kRoomMade:
      // Make may be sent several times, so a second answer finds the stage already past
      // kRoomAsking and is ignored.
      if (!roomMaking || n != 1 + kRoomCodeLength || roomStage != kRoomAsking) return;
      for (int i = 0; i < kRoomCodeLength; i++)
        if (!IsRoomCodeLetter(static_cast<char>(m[1 + i]))) return;
      std::memcpy(roomCode, m + 1, kRoomCodeLength);
      roomCode[kRoomCodeLength] = '\0';
      roomStage = kRoomWaiting;
      return;
    case kPaired:
      if (n == 2 && m[1] == (roomMaking ? 0 : 1)) Paired(m[1]);
      return;
    case kRelayed:
      // A relayed datagram also says that the room is paired (its Paired may be lost).
      if (n < 2) return;
      // While still asking, a Relayed is dropped; a joiner leaves that stage only by Paired.
      if (roomStage == kRoomWaiting || roomStage == kRoomRegaining) Paired(roomMaking ? 0 : 1);
      if (roomStage == kRoomPaired) HandRoomDatagramToEnet(m + 1, n - 1);
      return;
    case kSeat:
      if (n != 1 + kSeatTokenSize || roomStage == kRoomOff || roomStage == kRoomClosed) return;
      // Cleared first because the bytes are ORed in: 01 02 followed by six zeros gives 0x0201.
      roomSeatToken = 0;
      for (size_t i = 0; i < kSeatTokenSize; i++) roomSeatToken |= static_cast<uint64_t>(m[1 + i]) << (8 * i);
      return;
    case kClosed:
      if (n == 2) CloseRoomFor(RoomClosedReason(m[1]));
      return;
    default: return;  // a Pong, or a kind no server sends
  }
}

void RelayFromEnet(const uint8_t* data, size_t size) {
  if (roomStage == kRoomPaired) return Relay(data, size);
  // A 17th datagram before pairing is dropped like one lost on the network, and ENet repeats its
  // reliable ones. While regaining, nothing is held.
  if ((roomStage == kRoomAsking || roomStage == kRoomWaiting) && heldCount < kHeldBeforePairing &&
      size <= kRoomLongestPacket && size > 0) {
    held[heldCount].size = size;
    std::memcpy(held[heldCount].data, data, size);
    heldCount++;
  }
}

// roomMessage and roomCode stay, so the reason for the end can still be shown after the room is
// closed.
void ForgetRoom() {
  roomStage = kRoomOff;
  roomSeatToken = 0;
  heldCount = 0;
}
