// The packets two games exchange in an online match, and their strict reading.
// Every packet has one fixed layout per kind (little-endian); a packet of an
// unknown kind, of the wrong size for its kind, or with a field out of range is
// refused whole.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kNetProtocol = 3;       // raised whenever a packet's layout or meaning changes
constexpr int kNetVersionSize = 16;   // the game's version string, NUL padded
constexpr int kNetMaxInputs = 64;     // ticks of input one packet may carry
constexpr int kNetMaxDelay = 30;      // the largest input delay, in ticks
constexpr uint32_t kNetMaxTick = 1u << 30;  // about 200 days of play at 60 ticks a second
constexpr size_t kNetMaxPacket = 80;  // no well-formed packet is longer
constexpr uint8_t kNetInputBits = 0x0F;  // left, right, drop, rotate

enum NetKind : uint8_t {
  kNetHello = 1,   // protocol number and version, sent by both sides on connecting
  kNetRefuse = 2,  // the other side does not match, or is busy
  kNetStart = 3,   // host to joiner: the random seed and the input delay
  kNetInput = 4,   // key states of consecutive ticks not yet acknowledged, and the acknowledgement of the other's
  kNetDigest = 5,  // a digest of the game at one tick
  kNetPause = 6,   // the sender opened its pause dialog
  kNetResume = 7,  // ... and closed it again
  kNetPing = 8,    // a time stamp to send back
  kNetPong = 9,    // the time stamp of a ping, sent back
  kNetBye = 10,    // the sender ends the match and leaves
  kNetRejoin = 11,     // a connection made again: the match's token, and how far the sender holds the other's keys and digests
  kNetMatchOver = 12,  // the sender's player ended the match; the connection stays for another
  kNetAgain = 13       // the sender's player wants to play another match
};

enum NetRefusal : uint8_t { kNetRefusedVersion = 1, kNetRefusedBusy = 2 };
enum NetByeReason : uint8_t { kNetByeEnded = 1, kNetByeOutOfStep = 2 };

struct NetPacket {
  uint8_t kind = 0;
  uint16_t protocol = 0;              // Hello
  char version[kNetVersionSize + 1] = {};  // Hello, always NUL terminated
  uint8_t reason = 0;                 // Refuse, Bye
  uint32_t seed = 0;                  // Start
  uint8_t delay = 0;                  // Start: 1..kNetMaxDelay
  uint64_t token = 0;                 // Start, Rejoin: the host's secret of the match, never 0
  uint8_t match = 0;                  // Start, Input, Rejoin: which match of the connection (counted from 1, mod 256)
  uint32_t tick = 0;                  // Input: first tick; Digest: its tick; Ping / Pong: time stamp;
                                      // Rejoin: the last tick of the other side's digests held
  uint32_t ack = 0;                   // Input, Rejoin: the last tick of the other side's inputs held
  uint8_t count = 0;                  // Input: 0..kNetMaxInputs (0: an acknowledgement alone)
  uint8_t inputs[kNetMaxInputs] = {};  // Input: one key state per tick
  uint64_t digest = 0;                // Digest
};

// Writes the packet into out; returns its length, or 0 when it is not well formed
// or does not fit.
size_t EncodeNetPacket(const NetPacket& packet, uint8_t* out, size_t size);
// Reads a packet; false (and `packet` left undefined) unless it is well formed.
bool DecodeNetPacket(const uint8_t* data, size_t size, NetPacket* packet);
