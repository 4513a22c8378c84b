// Reading and writing the match server's messages.
#include "protocol.h"

#include <cstring>

// Consonants only: no vowels to spell words with, and none of I, O, U, Y, or the
// letters that look alike in small type.
const char kRoomCodeLetters[kRoomCodeLetterCount + 1] = "BCDFGHJKLMNPQRSTVWXZ";

// Low byte first, whatever the machine's own order: the bytes 01 02 00 00 give 513. Widening
// before the shift keeps the top byte out of a signed int.
static uint32_t ReadLittle32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static bool IsCodeLetter(char c) {
  return c != 0 && std::memchr(kRoomCodeLetters, c, kRoomCodeLetterCount) != nullptr;
}

// The text needs no ending NUL: the length is tested first and exactly that many bytes are read.
// Lower case letters are refused.
bool IsRoomCode(const char* text, size_t length) {
  if (length != kRoomCodeLength) return false;
  for (size_t i = 0; i < length; i++)
    if (!IsCodeLetter(text[i])) return false;
  return true;
}

// The random number is read as base-20 digits, lowest first: with the letter B and the number 45,
// the digits 5 and 2 give H and D, the other five are 0, and the code is BHDBBBBB.
void MakeRoomCode(char processLetter, uint64_t random, char out[kRoomCodeLength + 1]) {
  out[0] = IsCodeLetter(processLetter) ? processLetter : kRoomCodeLetters[0];
  for (size_t i = 1; i < kRoomCodeLength; i++) {
    out[i] = kRoomCodeLetters[random % kRoomCodeLetterCount];
    random /= kRoomCodeLetterCount;
  }
  out[kRoomCodeLength] = 0;
}

// The fixed part of a message of each kind; 0 for a kind a client never sends.
static size_t FixedSizeOf(uint8_t kind) {
  // Relay gets 0 as well, since its length varies; ReadClientMessage lets it past the size test.
  switch (kind) {
    case kMsgMake: return 2;
    case kMsgJoin: return 2 + kRoomCodeLength;
    case kMsgLeave: return 1;
    case kMsgPing: return 5;
    case kMsgRetake: return 2 + kRoomCodeLength + kSeatTokenSize;
    default: return 0;
  }
}

// Reads the first `fixed` bytes of a message whose kind and size were checked.
static bool ReadFixed(const uint8_t* data, size_t size, ClientMessage* message) {
  *message = ClientMessage();
  message->kind = data[0];
  switch (data[0]) {
    case kMsgMake:
      message->protocol = data[1];
      return true;
    case kMsgJoin:
      message->protocol = data[1];
      std::memcpy(message->code, data + 2, kRoomCodeLength);
      message->code[kRoomCodeLength] = 0;
      return IsRoomCode(message->code, kRoomCodeLength);
    case kMsgRetake:
      message->protocol = data[1];
      std::memcpy(message->code, data + 2, kRoomCodeLength);
      message->code[kRoomCodeLength] = 0;
      // The bytes come low first, as WriteSeatMessage puts them. ORing them in works because the
      // message was reset above, which left the token 0.
      for (size_t i = 0; i < kSeatTokenSize; i++) message->seatToken |= uint64_t(data[2 + kRoomCodeLength + i]) << (8 * i);
      return IsRoomCode(message->code, kRoomCodeLength);
    case kMsgLeave:
      return true;
    case kMsgPing:
      message->stamp = ReadLittle32(data + 1);
      return true;
    case kMsgRelay:
      // A Relay has no fixed size, so its bounds are tested here: at least one byte of payload and
      // at most kMaxRelayPayload.
      if (size < 2 || size - 1 > kMaxRelayPayload) return false;
      message->payload = data + 1;
      message->payloadSize = size - 1;
      return true;
    default:
      return false;
  }
}

bool ReadClientMessage(const uint8_t* data, size_t size, ClientMessage* message) {
  if (data == nullptr || size == 0 || size > kMaxClientMessage) return false;
  // An unknown kind has the fixed size 0, which no size that gets this far can equal, so it is
  // refused here.
  if (data[0] != kMsgRelay && size != FixedSizeOf(data[0])) return false;
  return ReadFixed(data, size, message);
}

bool ReadClientDatagram(const uint8_t* data, size_t size, uint64_t* token, ClientMessage* message) {
  // At least one byte must follow the token, or body[0] below would lie past the end.
  if (data == nullptr || size <= kUdpTokenSize || size > kMaxDatagram) return false;
  uint64_t t = 0;
  for (size_t i = 0; i < kUdpTokenSize; i++) t |= uint64_t(data[i]) << (8 * i);
  if (t == 0) return false;
  const uint8_t* body = data + kUdpTokenSize;
  const size_t bodySize = size - kUdpTokenSize;
  const uint8_t kind = body[0];
  if (kind == kMsgMake || kind == kMsgJoin || kind == kMsgRetake) {
    // Padded with zeros: an answer never outgrows its request, so a forged sender
    // address gains nothing.
    const size_t fixed = FixedSizeOf(kind);
    // A Join takes 8 + 10 = 18 bytes, so it carries 30 zeros to reach 48.
    if (size < kUdpMinRequest || bodySize < fixed) return false;
    for (size_t i = fixed; i < bodySize; i++)
      if (body[i] != 0) return false;
    if (!ReadFixed(body, fixed, message)) return false;
  } else if (!ReadClientMessage(body, bodySize, message)) {
    return false;
  }
  *token = t;
  // `*token` is set on success only, while `*message` may have been written to by a read that
  // failed.
  return true;
}

size_t WriteRoomMessage(const char* code, uint8_t* out, size_t size) {
  if (size < 1 + kRoomCodeLength || !IsRoomCode(code, std::strlen(code))) return 0;
  out[0] = kMsgRoom;
  std::memcpy(out + 1, code, kRoomCodeLength);
  return 1 + kRoomCodeLength;
}

size_t WritePairedMessage(uint8_t seat, uint8_t* out, size_t size) {
  if (size < 2 || seat > 1) return 0;
  out[0] = kMsgPaired;
  out[1] = seat;
  return 2;
}

size_t WriteRelayedMessage(const uint8_t* payload, size_t payloadSize, uint8_t* out, size_t size) {
  if (payloadSize == 0 || payloadSize > kMaxRelayPayload || size < 1 + payloadSize) return 0;
  out[0] = kMsgRelayed;
  std::memcpy(out + 1, payload, payloadSize);
  return 1 + payloadSize;
}

size_t WriteClosedMessage(uint8_t reason, uint8_t* out, size_t size) {
  // kCloseNone is not a message: the length 0 makes Send in rooms.cpp send nothing.
  if (size < 2 || reason == kCloseNone || reason >= kCloseReasonCount) return 0;
  out[0] = kMsgClosed;
  out[1] = reason;
  return 2;
}

size_t WritePongMessage(uint32_t stamp, uint8_t* out, size_t size) {
  if (size < 5) return 0;
  out[0] = kMsgPong;
  for (int i = 0; i < 4; i++) out[1 + i] = uint8_t(stamp >> (8 * i));
  return 5;
}

size_t WriteSeatMessage(uint64_t seatToken, uint8_t* out, size_t size) {
  if (size < 1 + kSeatTokenSize) return 0;
  out[0] = kMsgSeat;
  // The same byte order in which ReadFixed takes the token from a Retake.
  for (size_t i = 0; i < kSeatTokenSize; i++) out[1 + i] = uint8_t(seatToken >> (8 * i));
  return 1 + kSeatTokenSize;
}

const char* CloseReasonName(uint8_t reason) {
  // The order follows CloseReason. A reason added there without a name here would leave a null
  // pointer in its place.
  static const char* const names[kCloseReasonCount] = {
      "none", "left", "no-room", "nobody-came", "silent", "shutdown",
      "limit", "bad-message", "protocol", "server-full", "too-slow"};
  return reason < kCloseReasonCount ? names[reason] : "unknown";
}
