// Whether a picture file is whole.
#include "video/picturefile.h"

#include <cstdint>
#include <cstring>

#include "foundation/checksum.h"

namespace {

// Checks the structure of a picture file held in memory, without decoding a pixel.
// FindPictureDamage picks the format from the leading bytes and hands the whole buffer to the PNG,
// JPEG or BMP walker. Each walker returns at the first fault it meets, as a phrase for the player,
// or an empty string when its checks pass. Nothing is kept between calls, so the tests inside a
// walker depend on their order: a bound is checked before the bytes behind it are read.
uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
unsigned BigEndian16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
uint32_t LittleEndian32(const unsigned char* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
unsigned LittleEndian16(const unsigned char* p) { return unsigned(p[1]) << 8 | p[0]; }

// ---- PNG ---------------------------------------------------------------------------

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads four bytes without a bound of its own, so the caller must have checked that they are
// there.
bool IsChunkName(const unsigned char* type) {
  for (int i = 0; i < 4; i++) {
    const unsigned char c = type[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// The sizes of sample a PNG colour type may have.
bool PngDepthFits(int colourType, int depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Steps from chunk to chunk: length (4 bytes), name (4), body, check sum (4). The caller has
// matched the signature, so `at` starts within the file and stays at or below size, which keeps
// `size - at` from wrapping.
std::string FindPngDamage(const unsigned char* b, size_t size) {
  size_t at = sizeof kPngSignature;
  std::string last;  // the name of the chunk read last
  bool palette = false, data = false;
  int colourType = -1;
  for (;;) {
    if (size - at < 8) {  // not even the next chunk's length and name
      if (last.empty()) return "the file ends before its header chunk (IHDR)";
      if (!data) return "the file ends after its " + last + " chunk, before its picture data (IDAT)";
      return "the file ends after its " + last + " chunk, before its end chunk (IEND)";
    }
    const uint32_t length = BigEndian32(b + at);
    const unsigned char* type = b + at + 4;
    if (!IsChunkName(type))
      return last.empty() ? "its header chunk's name is damaged"
                          : "the chunk after its " + last + " chunk has a damaged name, or that chunk a damaged length";
    const std::string name(reinterpret_cast<const char*>(type), 4);
    // The 12 bytes are the length, name and check sum. They are tested before being subtracted, or
    // `size - at - 12` would wrap to a huge number. With 20 bytes left, a body of up to 8 fits.
    if (length > 0x7FFFFFFFu || size - at < 12 || length > size - at - 12)
      return "the file ends inside its " + name + " chunk (it is cut short, or the chunk's length is damaged)";
    // The check sum covers the name and the body but not the length field, hence length + 4 bytes
    // from the name on. An empty chunk still has its name summed.
    if (Crc32(type, length + 4) != BigEndian32(type + 4 + length))
      return "its " + name + " chunk is damaged (the chunk does not match its check sum)";
    const unsigned char* body = type + 4;
    if (last.empty()) {
      // `last` is empty only for the first chunk. Requiring 13 bytes here is what allows body[0]
      // to body[12] to be read below.
      if (name != "IHDR" || length != 13) return "it does not begin with its header chunk (IHDR)";
      const uint32_t w = BigEndian32(body), h = BigEndian32(body + 4);
      colourType = body[9];
      if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || !PngDepthFits(colourType, body[8]) ||
          body[10] != 0 || body[11] != 0 || body[12] > 1)
        return "its header chunk (IHDR) describes no picture a PNG file can hold";
    } else if (name == "IHDR") {
      return "it has a second header chunk (IHDR)";
    } else if (name == "PLTE") {
      palette = true;
    } else if (name == "IDAT") {
      // Colour type 3 stores indexes into a palette, so PLTE must have come before the first IDAT.
      if (colourType == 3 && !palette) return "its palette (PLTE) is missing";
      data = true;
    } else if (name == "IEND") {
      if (!data) return "it holds no picture data (IDAT)";
      return "";  // whatever follows the end is not the picture's
    }
    last = name;
    at += 12 + length;
  }
}

// ---- JPEG --------------------------------------------------------------------------

bool IsFrameMarker(unsigned char m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool IsRestartMarker(unsigned char m) { return m >= 0xD0 && m <= 0xD7; }

std::string SegmentName(unsigned char m) {
  if (IsFrameMarker(m)) return "frame header";
  switch (m) {
    case 0xC4: return "Huffman table";
    case 0xDB: return "quantisation table";
    case 0xDA: return "scan header";
    case 0xDD: return "restart interval";
    default: break;
  }
  if (m >= 0xE0 && m <= 0xEF) return "application data";
  if (m == 0xFE) return "comment";
  return "header";
}

// Starts after the two-byte start marker, which the caller has matched. Each turn reads one marker
// and skips its segment, and after a scan header the coded data too, so a file with several scans
// goes round again for each.
std::string FindJpegDamage(const unsigned char* b, size_t size) {
  size_t at = 2;
  bool frame = false, scan = false;
  for (;;) {
    if (at >= size || b[at] != 0xFF) {
      if (at >= size)
        return scan ? "the file ends inside its picture data, before its end marker (it is cut short)"
                    : "the file ends before its picture data";
      return "a segment's length is damaged (the next one does not begin where it ends)";
    }
    while (at < size && b[at] == 0xFF) at++;  // fill bytes before a marker
    // A file that ends in fill bytes goes back to the top, where the end of the file is reported.
    if (at >= size) continue;
    const unsigned char marker = b[at++];
    if (marker == 0xD9) return scan ? "" : "it holds no picture data";
    // These markers stand alone, with no length after them to read.
    if (marker == 0x01 || IsRestartMarker(marker)) continue;
    if (marker == 0x00 || marker == 0xD8) return "a marker is damaged";
    if (size - at < 2) return "the file ends inside its " + SegmentName(marker);
    const size_t length = BigEndian16(b + at);
    // The length counts its own two bytes, so less than 2 is impossible. With `at` at 4 and a
    // length of 16, the next marker is due at 20.
    if (length < 2) return "the length of its " + SegmentName(marker) + " is damaged";
    if (length > size - at)
      return "the file ends inside its " + SegmentName(marker) + " (it is cut short, or its length is damaged)";
    if (IsFrameMarker(marker)) frame = true;
    at += length;
    if (marker != 0xDA) continue;
    if (!frame) return "its picture data comes before its frame header";
    scan = true;
    // The coded data runs to the next marker that is not a restart or a stuffed zero.
    while (at + 1 < size && !(b[at] == 0xFF && b[at + 1] != 0x00 && !IsRestartMarker(b[at + 1]))) at++;
    // The search needs two bytes to judge a marker, so it can stop on the last one. Moving to size
    // makes the next turn report a cut file and not a damaged length.
    if (at + 1 >= size) at = size;
  }
}

// ---- BMP ---------------------------------------------------------------------------

std::string FindBmpDamage(const unsigned char* b, size_t size) {
  // The 14-byte file header and the smallest picture header, 12 bytes, make 26.
  if (size < 26) return "the file ends inside its header";
  const uint32_t offset = LittleEndian32(b + 10), header = LittleEndian32(b + 14);
  uint64_t w = 0, h = 0;
  unsigned bits = 0;
  uint32_t compression = 0;
  if (header == 12) {
    w = LittleEndian16(b + 18);
    h = LittleEndian16(b + 20);
    bits = LittleEndian16(b + 24);
  } else if (header >= 40 && header <= 124) {
    if (size < 14 + uint64_t(header)) return "the file ends inside its header";
    const int32_t height = static_cast<int32_t>(LittleEndian32(b + 22));
    w = LittleEndian32(b + 18);
    // A negative height means rows stored from the top down. It is negated in 64 bits because
    // -2147483648 has no positive counterpart in 32.
    h = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    bits = LittleEndian16(b + 28);
    compression = LittleEndian32(b + 30);
  } else {
    return "its header is damaged";
  }
  // Past this test w and bits are not zero, so `row` below cannot be a zero divisor.
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu ||
      !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
    return "its header describes no picture a BMP file can hold";
  if (offset > size) return "the file ends before its pixels";
  // Packed pixels have a length to check; run-length coded ones end where their codes say.
  if (compression == 0 || compression == 3) {
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    const uint64_t row = (w * bits + 31) / 32 * 4;
    // Counts complete rows only; a row cut partway is not there.
    const uint64_t there = (size - offset) / row;
    if (there < h)
      return "the file ends inside its pixels (" + std::to_string(there) + " of its " + std::to_string(h) +
             " rows are there)";
  }
  return "";
}

}  // namespace

std::string FindPictureDamage(const unsigned char* bytes, size_t size) {
  if (size == 0) return "the file is empty";
  // A PNG cut within its first eight bytes fails this test and gets the last message below.
  if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
    return FindPngDamage(bytes, size);
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return FindJpegDamage(bytes, size);
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return FindBmpDamage(bytes, size);
  return "it is not a PNG, JPEG or BMP picture";
}
