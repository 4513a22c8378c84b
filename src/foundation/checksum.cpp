// The CRC-32, eight bytes a step: the start-up reads every picture's check sums.
#include "foundation/checksum.h"

namespace {

// t[k][i] is what byte i contributes once k zero bytes have followed it; t[0] must be complete
// before the others are derived.
struct Tables {
  uint32_t t[8][256];
  Tables() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; i++)
      for (int k = 1; k < 8; k++) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};

const Tables& CrcTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

uint32_t Crc32(const unsigned char* bytes, size_t size) {
  const auto& t = CrcTables().t;
  uint32_t crc = 0xFFFFFFFFu;
  while (size >= 8) {
    // Joined byte by byte, so neither alignment nor the machine's byte order matters.
    const uint32_t lo = crc ^ (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                               uint32_t(bytes[3]) << 24);
    // The first byte has seven after it, hence t[7]; the last has none, hence t[0].
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][bytes[4]] ^
          t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    bytes += 8;
    size -= 8;
  }
  while (size-- > 0) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  // With no bytes the two inversions cancel and the result is 0.
  return crc ^ 0xFFFFFFFFu;
}
