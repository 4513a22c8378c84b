// A writer for Extended Module (XM) files: patterns, instruments with volume
// envelopes and auto-vibrato, and 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xm {

constexpr int kNoteOff = 97;  // the note that releases a channel
inline int VolumeCell(int v) { return 0x10 + (v < 0 ? 0 : v > 64 ? 64 : v); }  // volume column "set volume"

struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct Pattern {
  int rows = 64;
  int channels = 0;
  std::vector<Cell> cells;  // rows x channels
  Pattern(int rowCount, int channelCount) : rows(rowCount), channels(channelCount), cells(rowCount * channelCount) {}
  Cell& At(int row, int channel) { return cells[row * channels + channel]; }
};

struct Sample {
  std::string name;
  std::vector<int16_t> data;
  int loopStart = 0, loopLength = 0;  // frames; no loop when the length is 0
  int volume = 64;
  int finetune = 0;  // -128 .. 127, 1/128 of a semitone
  int relativeNote = 0;
  int pan = 128;
};

struct Instrument {
  std::string name;
  std::vector<Sample> samples;
  uint8_t keymap[96] = {};                  // sample index per note
  std::vector<std::pair<int, int>> volume;  // envelope points (tick, 0..64), empty for none
  int sustainPoint = -1;
  int fadeout = 0;
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
  std::string name;
  int channels = 8;
  int speed = 6;  // ticks per row
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// Encodes the module; false if it breaks a limit of the format.
bool Encode(const Module& m, std::vector<uint8_t>& out);
bool Write(const Module& m, const std::string& path);

}  // namespace xm
