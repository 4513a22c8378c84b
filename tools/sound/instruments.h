// The instruments every song is played with, synthesized once.
#pragma once

#include <vector>

#include "xm.h"

// Instrument numbers as the patterns use them (1-based, as in the module).
enum {
  kLeadSquare = 1,
  kLeadFlute,
  kLeadSaw,
  kPluck,
  kBell,
  kPad,
  kBass,
  kKick,
  kSnare,
  kClosedHat,
  kOpenHat,
  kCrash,
  kClap,
  kTom,
  kSoftBass,
  kMarimba,
  kOrgan,
  kBrass,
  kInstrumentCount = kBrass
};

// Drum samples sound at their own pitch on this note (C-4 in the module).
constexpr int kDrumNote = 49;

// Midi note number to the module's note number (C-4 = 49 = middle C).
inline int ModuleNote(int midi) { return midi - 11; }

const std::vector<xm::Instrument>& InstrumentBank();
