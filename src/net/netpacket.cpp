/*
 * Turns a NetPacket into bytes and back. Both directions share FieldsAreValid: encoding runs it
 * before writing a byte, decoding after the last field is read. Decoding first compares the size
 * with PacketLength, so the field reads work on a packet of exactly the right length. The field
 * order in EncodeNetPacket, DecodeNetPacket and the sums in PacketLength must change together.
 */
#include "net/netpacket.h"

#include <cstring>

namespace {

// Bounded writer and reader of little-endian fields.
struct Writer {
  uint8_t* out;
  size_t size;
  size_t at = 0;
  bool ok = true;
  void Byte(uint8_t v) {
    // One overflow clears ok for good, so EncodeNetPacket needs to test it just once, after the
    // last field.
    if (at >= size) {
      ok = false;
      return;
    }
    out[at++] = v;
  }
  void U16(uint16_t v) {
    // Lowest byte first whatever the machine's own order: 0x1234 goes out as 34 12.
    for (int i = 0; i < 2; i++) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; i++) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; i++) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  // Past the end this yields 0 rather than reading outside the buffer.
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t U16() {
    uint16_t v = 0;
    for (int i = 0; i < 2; i++) v = static_cast<uint16_t>(v | Byte() << (8 * i));
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    // Widened before the shift, because a byte promotes to a signed int and 0x80 << 24 would not
    // fit in it.
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
};

// The one length a packet of this kind has (Input: with `count` inputs), 0 for an unknown kind.
size_t PacketLength(uint8_t kind, uint8_t count) {
  switch (kind) {
    case kNetHello: return 1 + 2 + kNetVersionSize;
    case kNetRefuse:
    case kNetBye: return 2;
    case kNetStart: return 1 + 4 + 1 + 8 + 1;
    // Kind, acknowledgement, first tick, count, the inputs and the match: 11 bytes with no inputs,
    // 75 with 64, which stays under kNetMaxPacket.
    case kNetInput: return 1 + 4 + 4 + 1 + count + 1;
    case kNetRejoin: return 1 + 8 + 1 + 4 + 4;
    case kNetDigest: return 1 + 4 + 8;
    case kNetPause:
    case kNetResume:
    case kNetMatchOver:
    case kNetAgain: return 1;
    case kNetPing:
    case kNetPong: return 1 + 4;
    default: return 0;
  }
}

// A version is printable ASCII followed by NUL padding only.
bool VersionIsClean(const char* version, size_t size) {
  // An empty version passes, and so does one filling all 16 bytes with no NUL, which is why
  // DecodeNetPacket adds its own terminator.
  size_t i = 0;
  while (i < size && version[i] != '\0') {
    const unsigned char c = static_cast<unsigned char>(version[i]);
    if (c < 0x20 || c > 0x7E) return false;
    i++;
  }
  for (; i < size; i++)
    if (version[i] != '\0') return false;
  return true;
}

// Checks that the last tick of the run is in range without adding to `first`, which could wrap.
// With 64 inputs the highest first tick is kNetMaxTick - 63. Callers must pass a count of at least
// 1.
bool TickInRange(uint32_t first, uint32_t count) { return first >= 1 && first <= kNetMaxTick - count + 1; }

bool FieldsAreValid(const NetPacket& p) {
  switch (p.kind) {
    // The protocol number is not judged here, so a Hello with a different one still decodes and
    // the caller can see it.
    case kNetHello: return VersionIsClean(p.version, kNetVersionSize);
    case kNetRefuse: return p.reason == kNetRefusedVersion || p.reason == kNetRefusedBusy;
    case kNetBye: return p.reason == kNetByeEnded || p.reason == kNetByeOutOfStep;
    case kNetStart: return p.delay >= 1 && p.delay <= kNetMaxDelay && p.token != 0;
    case kNetRejoin: return p.token != 0 && p.tick <= kNetMaxTick && p.ack <= kNetMaxTick;
    case kNetInput:
      // The count is tested first, which keeps the subtraction in TickInRange from wrapping and
      // the loop inside the array. A packet with no inputs must still carry a tick in range,
      // tested as if it held one.
      if (p.count > kNetMaxInputs || !TickInRange(p.tick, p.count ? p.count : 1) || p.ack > kNetMaxTick) return false;
      for (int i = 0; i < p.count; i++)
        if (p.inputs[i] & ~kNetInputBits) return false;
      return true;
    case kNetDigest: return TickInRange(p.tick, 1);
    case kNetPause:
    case kNetResume:
    case kNetMatchOver:
    case kNetAgain:
    case kNetPing:
    case kNetPong: return true;
    default: return false;
  }
}

}  // namespace

size_t EncodeNetPacket(const NetPacket& p, uint8_t* out, size_t size) {
  if (!FieldsAreValid(p)) return 0;
  Writer w{out, size};
  w.Byte(p.kind);
  switch (p.kind) {
    case kNetHello:
      w.U16(p.protocol);
      for (int i = 0; i < kNetVersionSize; i++) w.Byte(static_cast<uint8_t>(p.version[i]));
      break;
    case kNetRefuse:
    case kNetBye: w.Byte(p.reason); break;
    case kNetStart:
      w.U32(p.seed);
      w.Byte(p.delay);
      w.U64(p.token);
      w.Byte(p.match);
      break;
    case kNetInput:
      w.U32(p.ack);
      w.U32(p.tick);
      w.Byte(p.count);
      for (int i = 0; i < p.count; i++) w.Byte(p.inputs[i]);
      w.Byte(p.match);
      break;
    case kNetRejoin:
      w.U64(p.token);
      w.Byte(p.match);
      w.U32(p.ack);
      w.U32(p.tick);
      break;
    case kNetDigest:
      w.U32(p.tick);
      w.U64(p.digest);
      break;
    case kNetPing:
    case kNetPong: w.U32(p.tick); break;
    default: break;
  }
  // When the buffer is too small the result is 0, though the bytes that fitted have been written.
  return w.ok ? w.at : 0;
}

bool DecodeNetPacket(const uint8_t* data, size_t size, NetPacket* p) {
  if (!data || size < 1 || size > kNetMaxPacket) return false;
  *p = NetPacket();
  Reader r{data, size};
  p->kind = r.Byte();
  // The length must be the kind's own before any field is read.
  const uint8_t count = (p->kind == kNetInput && size >= 10) ? data[9] : 0;
  if (p->kind == kNetInput && (size < 10 || count > kNetMaxInputs)) return false;
  const size_t length = PacketLength(p->kind, count);
  // Demanding equality refuses trailing bytes as well as short packets.
  if (length == 0 || length != size) return false;
  switch (p->kind) {
    case kNetHello:
      p->protocol = r.U16();
      for (int i = 0; i < kNetVersionSize; i++) p->version[i] = static_cast<char>(r.Byte());
      p->version[kNetVersionSize] = '\0';
      break;
    case kNetRefuse:
    case kNetBye: p->reason = r.Byte(); break;
    case kNetStart:
      p->seed = r.U32();
      p->delay = r.Byte();
      p->token = r.U64();
      p->match = r.Byte();
      break;
    case kNetInput:
      p->ack = r.U32();
      p->tick = r.U32();
      p->count = r.Byte();
      // The count was limited to kNetMaxInputs above, so this cannot run past the inputs array.
      for (int i = 0; i < p->count; i++) p->inputs[i] = r.Byte();
      p->match = r.Byte();
      break;
    case kNetRejoin:
      p->token = r.U64();
      p->match = r.Byte();
      p->ack = r.U32();
      p->tick = r.U32();
      break;
    case kNetDigest:
      p->tick = r.U32();
      p->digest = r.U64();
      break;
    case kNetPing:
    case kNetPong: p->tick = r.U32(); break;
    default: break;
  }
  return FieldsAreValid(*p);
}
