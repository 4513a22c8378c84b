/*
 * Serialises a module into a byte vector in the order the XM format demands: header with order
 * table, patterns, then each instrument followed by its samples. Out appends little-endian fields
 * to that shared vector, while each pattern is packed into a buffer of its own because its size
 * has to precede its data. Write opens the file only after Encode succeeds, so a rejected module
 * leaves an existing file untouched.
 */
#include "xm.h"

#include <cstdio>
#include <cstring>

namespace xm {

namespace {

struct Out {
  std::vector<uint8_t>& b;
  void U8(int v) { b.push_back((uint8_t)(v & 0xFF)); }
  void U16(int v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16((int)(v & 0xFFFF));
    U16((int)(v >> 16));
  }
  // Pads with zeros and cuts longer text at `width`, with no terminator, so fields keep their
  // fixed size.
  void Text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; i++) U8(i < s.size() ? (uint8_t)s[i] : 0);
  }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
};

// A zero field counts as absent and is left out. An empty cell becomes the single byte 0x80, a
// lone note 0x81 plus the note. The unpacked form carries no flag byte, so it relies on notes
// staying below 0x80.
void PackPattern(const Pattern& p, std::vector<uint8_t>& data) {
  for (const Cell& c : p.cells) {
    uint8_t flags = 0x80;
    if (c.note) flags |= 1;
    if (c.instrument) flags |= 2;
    if (c.volume) flags |= 4;
    if (c.effect) flags |= 8;
    if (c.param) flags |= 16;
    if (flags == 0x9F) {  // everything present: the unpacked form is shorter
      data.insert(data.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
      continue;
    }
    data.push_back(flags);
    if (c.note) data.push_back(c.note);
    if (c.instrument) data.push_back(c.instrument);
    if (c.volume) data.push_back(c.volume);
    if (c.effect) data.push_back(c.effect);
    if (c.param) data.push_back(c.param);
  }
}

}  // namespace

// A false return from the pattern or instrument checks leaves partial output in `bytes`, so use it
// only on success.
bool Encode(const Module& m, std::vector<uint8_t>& bytes) {
  if (m.channels < 1 || m.channels > 32 || m.orders.empty() || m.orders.size() > 256 || m.patterns.empty() ||
      m.patterns.size() > 256 || m.instruments.size() > 128)
    return false;
  bytes.clear();
  Out o{bytes};
  o.Text("Extended Module: ", 17);
  o.Text(m.name, 20);
  o.U8(0x1A);
  o.Text("Quarvel soundgen", 20);
  o.U16(0x0104);
  // Header size counted from this field: 4 bytes here, eight 16-bit values and 256 orders.
  o.U32(276);
  o.U16((int)m.orders.size());
  o.U16(m.restart);
  o.U16(m.channels);
  o.U16((int)m.patterns.size());
  o.U16((int)m.instruments.size());
  o.U16(1);  // linear frequency table
  o.U16(m.speed);
  o.U16(m.bpm);
  for (int i = 0; i < 256; i++) o.U8(i < (int)m.orders.size() ? m.orders[i] : 0);

  for (const Pattern& p : m.patterns) {
    if (p.channels != m.channels || p.rows < 1 || p.rows > 256) return false;
    std::vector<uint8_t> data;
    PackPattern(p, data);
    if (data.size() > 0xFFFF) return false;
    o.U32(9);
    o.U8(0);
    o.U16(p.rows);
    o.U16((int)data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
  }

  for (const Instrument& ins : m.instruments) {
    if (ins.samples.size() > 16 || ins.volume.size() > 12) return false;
    // The size covers this field too. Without samples the header ends after the sample count, at
    // 29 bytes.
    o.U32(ins.samples.empty() ? 29 : 263);
    o.Text(ins.name, 22);
    o.U8(0);
    o.U16((int)ins.samples.size());
    if (ins.samples.empty()) continue;
    o.U32(40);
    for (int k = 0; k < 96; k++) o.U8(ins.keymap[k]);
    for (int k = 0; k < 12; k++) {
      bool has = k < (int)ins.volume.size();
      o.U16(has ? ins.volume[k].first : 0);
      o.U16(has ? ins.volume[k].second : 0);
    }
    o.Zeros(48);  // no panning envelope
    o.U8((int)ins.volume.size());
    o.U8(0);
    o.U8(ins.sustainPoint < 0 ? 0 : ins.sustainPoint);
    o.U8(0);
    o.U8(0);
    o.Zeros(3);
    // Bit 0 enables the envelope and bit 1 its sustain point, so a sustained envelope gives 3.
    int type = ins.volume.empty() ? 0 : 1 | (ins.sustainPoint >= 0 ? 2 : 0);
    o.U8(type);
    o.U8(0);
    o.U8(ins.vibratoType);
    o.U8(ins.vibratoSweep);
    o.U8(ins.vibratoDepth);
    o.U8(ins.vibratoRate);
    o.U16(ins.fadeout);
    o.Zeros(22);
    for (const Sample& s : ins.samples) {
      uint32_t frames = (uint32_t)s.data.size();
      // A loop reaching past the data is dropped and the sample plays once.
      bool loop = s.loopLength > 0 && s.loopStart >= 0 && (size_t)(s.loopStart + s.loopLength) <= s.data.size();
      // Lengths are in bytes, so 100 frames are stored as 200.
      o.U32(frames * 2);
      o.U32(loop ? (uint32_t)s.loopStart * 2 : 0);
      o.U32(loop ? (uint32_t)s.loopLength * 2 : 0);
      o.U8(s.volume);
      o.U8(s.finetune);
      o.U8((loop ? 1 : 0) | 0x10);
      o.U8(s.pan);
      o.U8(s.relativeNote);
      o.U8(0);
      o.Text(s.name, 22);
    }
    // A second pass, because all sample headers of an instrument come before the first sample's
    // data.
    for (const Sample& s : ins.samples) {  // 16-bit deltas, little-endian
      size_t at = bytes.size();
      bytes.resize(at + 2 * s.data.size());
      // Taken after the resize, which may move the buffer.
      uint8_t* out = bytes.data() + at;
      int16_t previous = 0;
      for (int16_t v : s.data) {
        // The difference wraps at 16 bits: from -32768 to 32767 it is 0xFFFF, and adding that back
        // with the same wrap restores 32767.
        uint16_t d = (uint16_t)(v - previous);
        *out++ = (uint8_t)(d & 0xFF);
        *out++ = (uint8_t)(d >> 8);
        previous = v;
      }
    }
  }
  return true;
}

bool Write(const Module& m, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!Encode(m, bytes)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the test so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace xm
