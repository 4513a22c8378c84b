// The composer. Every song is a chain of eight-bar sections (A, B and a bridge C),
// each a question-and-answer melody over a four-chord progression, with pads voiced
// smoothly from chord to chord, a bass line, an arpeggio and drums whose drive grows
// with the stage.

#include "songs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "instruments.h"
#include "synth.h"

namespace {

constexpr int kRowsPerBar = 16;
constexpr int kBarsPerPattern = 4;
constexpr int kPatternRows = kRowsPerBar * kBarsPerPattern;
constexpr int kChannels = 12;
// Each channel sounds one note at a time. The pad's three voices use kPadCh to kPadCh + 2, that is
// 2 to 4, so the bass cannot start below 5.
enum {
  kLeadCh = 0, kArpCh = 1, kPadCh = 2, kBassCh = 5, kKickCh = 6, kSnareCh = 7, kHatCh = 8, kFxCh = 9, kHarmonyCh = 10
};

// All that tells one song from another, together with the random seed made from its index. In a
// progression the digits are scale degrees, and an M after one raises that chord's third.
struct Plan {
  const char* name;
  int key;  // pitch class of the tonic
  bool minor;
  int bpm;
  const char* progression[3];  // sections A, B and the bridge C
  int lead, arp, bass;
  int arpStyle;   // 0 sixteenths up, 1 eighths up and down, 2 off-beat stabs
  int bassStyle;  // 0 held, 1 pulsing eighths, 2 root and fifth, 3 driving
  int intensity;  // 0 gentle .. 3 racing
  bool clap;      // clap in place of the snare
  bool swing;     // off-beat sixteenths come a third late: a shuffle
  int groove;     // 0 straight, 1 half time, 2 disco
};

const Plan kPlans[kSongCount] = {
    {"Sugar Meadow", 0, false, 108, {"1 5 6 4", "4 5 3 6", "6 4 5 5"}, kLeadFlute, kMarimba, kSoftBass, 1, 0, 0, true, false, 0},
    {"Gumdrop Hill", 7, false, 114, {"1 6 4 5", "6 4 1 5", "2 5 1 6"}, kLeadSquare, kPluck, kBass, 1, 2, 1, false, false, 0},
    {"Licorice Lane", 5, false, 118, {"1 4 6 5", "2 5 3 6", "4 1 5 5"}, kOrgan, kPluck, kBass, 0, 2, 1, true, false, 0},
    {"Toffee Falls", 9, true, 122, {"1 6 3 7", "4 5M 1 1", "6 7 1 1"}, kLeadSquare, kBell, kBass, 0, 1, 1, false, true, 0},
    {"Peppermint Pier", 2, false, 126, {"1 5 6 3", "4 1 4 5", "6 4 1 5"}, kLeadSaw, kMarimba, kBass, 2, 2, 2, true, false, 2},
    {"Caramel Caves", 4, true, 130, {"1 7 6 5M", "1 4 7 3", "6 3 7 4"}, kLeadFlute, kPluck, kBass, 0, 3, 2, false, false, 1},
    {"Marzipan Mill", 10, false, 134, {"1 3 4 5", "6 5 4 5", "2 6 4 5"}, kOrgan, kBell, kBass, 1, 1, 2, true, false, 0},
    {"Jellybean Jungle", 2, true, 138, {"1 6 7 1", "4 7 3 6", "4 5M 1 1"}, kLeadSaw, kMarimba, kBass, 0, 3, 2, false, true, 0},
    {"Nougat Needles", 0, true, 142, {"1 4 5M 1", "6 3 7 5M", "4 4 6 5M"}, kLeadSquare, kPluck, kBass, 2, 3, 3, false, false, 0},
    {"Sherbet Storm", 6, true, 146, {"1 7 6 7", "1 3 4 5M", "6 7 5M 1"}, kBrass, kPluck, kBass, 0, 1, 3, true, false, 0},
    {"Fudge Furnace", 7, true, 150, {"1 6 4 5M", "3 7 6 5M", "4 5M 6 7"}, kLeadSquare, kPluck, kBass, 0, 3, 3, false, false, 0},
    {"Candy Crown", 4, true, 156, {"1 6 3 5M", "4 1 4 5M", "6 7 1 5M"}, kBrass, kPluck, kBass, 0, 3, 3, false, false, 0},
    {"Thank You", 3, false, 100, {"1 6 2 5", "4 5 3 6", "4 1 2 5"}, kLeadFlute, kBell, kSoftBass, 1, 0, 1, true, false, 0},
    {"Candy Counter", 9, false, 124, {"1 4 1 5", "6 4 1 5", "4 5 3 6"}, kLeadSquare, kMarimba, kBass, 1, 2, 2, true, false, 2},
    {"Sweet Ending", 2, false, 92, {"1 5 6 3", "4 1 2 5", "6 4 1 5"}, kBrass, kBell, kSoftBass, 1, 0, 1, true, false, 0},
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

struct Chord {
  int degree;     // 0..6
  bool raised;    // a major V in a minor key
};

// row counts from the start of a four-bar half and length is in rows. strong only affects the
// volume in WriteMelody.
struct Note {
  int row, length, midi;
  bool strong;
};

// Working state of one song. The chords and base have to be filled in before the melodies are
// composed. All random choices draw from the one rng in turn, so an added or removed draw changes
// the melodies that follow.
struct Song {
  const Plan& plan;
  synth::Noise rng;
  Chord chords[3][4];
  std::vector<Note> melody[3][2];  // per section, antecedent and answer (rows 0..63)
  int base;                        // the tonic in the melody's octave

  Song(const Plan& p, uint32_t seed) : plan(p), rng(seed) {}

  const int* Scale() const { return plan.minor ? kMinor : kMajor; }

  // Scale step (any integer, 0 = base) to midi, raising the seventh over a major V.
  int StepPitch(int step, bool raised) const {
    // floor, not integer division, keeps steps below the base in the right octave: step -1 is
    // octave -1, degree 6, which over base 72 in major gives 72 - 12 + 11 = 71.
    int octave = (int)std::floor(step / 7.0), degree = step - octave * 7;
    int pc = Scale()[degree] + (raised && plan.minor && degree == 6 ? 1 : 0);
    return base + 12 * octave + pc;
  }

  // Pitch classes (relative to the tonic) of a chord's root, third and fifth.
  void ChordTones(const Chord& c, int out[3]) const {
    // Thirds are stacked in the scale and folded back into one octave, so the tones need not rise:
    // the fifth degree in major gives 7, 11, 2. A raised chord lifts its third by a semitone.
    for (int k = 0; k < 3; k++) {
      int d = (c.degree + 2 * k) % 7;
      out[k] = Scale()[d];
      if (k == 1 && c.raised) out[k] += 1;
    }
  }

  bool IsChordTone(int midi, const Chord& c) const {
    int tones[3];
    ChordTones(c, tones);
    int pc = ((midi - plan.key) % 12 + 12) % 12;
    for (int t : tones)
      if (t % 12 == pc) return true;
    return false;
  }
};

void ParseProgression(const char* text, Chord out[4]) {
  int n = 0;
  for (const char* p = text; *p && n < 4; p++) {
    // Spaces and the M are skipped here; the M is read by looking one character past its digit,
    // which at the string's end is the terminating zero.
    if (*p < '1' || *p > '7') continue;
    out[n].degree = *p - '1';
    out[n].raised = p[1] == 'M';
    n++;
  }
  for (; n < 4; n++) out[n] = {0, false};
}

// ---- Melody ---------------------------------------------------------------------------

struct Rhythm {
  int count;
  int at[8], length[8];
};

// Onsets and lengths are in rows of one bar. ComposeMelody picks with Below(7), and with 4 and 3
// for the tables below, so those numbers have to follow the table sizes.
const Rhythm kPhrase[] = {
    {4, {0, 4, 8, 12}, {4, 4, 4, 4}},
    {6, {0, 2, 4, 8, 10, 12}, {2, 2, 4, 2, 2, 4}},
    {3, {0, 6, 8}, {6, 2, 8}},
    {6, {0, 3, 6, 8, 12, 14}, {3, 3, 2, 4, 2, 2}},
    {6, {0, 2, 4, 6, 8, 12}, {2, 2, 2, 2, 4, 4}},
    {5, {2, 4, 6, 8, 14}, {2, 2, 2, 6, 2}},
    {5, {0, 6, 8, 10, 12}, {6, 2, 2, 2, 4}},
};
const Rhythm kCadence[] = {
    {2, {0, 4}, {4, 12}},
    {3, {0, 2, 4}, {2, 2, 12}},
    {1, {0}, {16}},
    {3, {0, 6, 8}, {6, 2, 8}},
};
const Rhythm kLong[] = {
    {2, {0, 8}, {8, 8}},
    {1, {0}, {16}},
    {3, {0, 4, 8}, {4, 4, 8}},
};

struct Walker {
  int step = 2;  // scale steps from the base
  int direction = 1;
};

// Picks the next pitch: a chord tone near the line on strong or long notes, otherwise a
// step or a small leap on in the line's direction.
int NextPitch(Song& s, Walker& w, const Chord& c, bool strong, int lo, int hi) {
  if (strong) {
    int best = w.step, bestScore = 1 << 20;
    for (int st = lo; st <= hi; st++) {
      if (!s.IsChordTone(s.StepPitch(st, c.raised), c)) continue;
      int target = w.step + w.direction;
      // A step of distance costs 4 and the random part adds at most 2, so chance only settles ties
      // between tones equally far from the target.
      int score = std::abs(st - target) * 4 + s.rng.Below(3);
      if (score < bestScore) best = st, bestScore = score;
    }
    if (best != w.step) w.direction = best > w.step ? 1 : -1;
    w.step = best;
  } else {
    int r = s.rng.Below(10);
    // Seven draws in ten move one step, two move two, one repeats the note; the heading then turns
    // one time in four.
    int move = r < 7 ? 1 : r < 9 ? 2 : 0;
    w.step += w.direction * move;
    if (s.rng.Below(4) == 0) w.direction = -w.direction;
  }
  if (w.step > hi) w.step = hi - 1, w.direction = -1;
  if (w.step < lo) w.step = lo + 1, w.direction = 1;
  return s.StepPitch(w.step, c.raised);
}

// The nearest chord tone to the line: the root for an answer, any other tone for a question.
int Landing(Song& s, Walker& w, const Chord& c, bool answer, int lo, int hi) {
  int tones[3];
  s.ChordTones(c, tones);
  int best = w.step, bestDistance = 1 << 20;
  for (int st = lo; st <= hi; st++) {
    int pc = ((s.StepPitch(st, c.raised) - s.plan.key) % 12 + 12) % 12;
    bool root = pc == tones[0] % 12;
    // A question avoids the root so that it sounds open; an answer accepts nothing else. Equal
    // distances go to the lower step, which the loop meets first.
    bool ok = answer ? root : (!root && s.IsChordTone(s.StepPitch(st, c.raised), c));
    if (!ok) continue;
    int d = std::abs(st - w.step);
    if (d < bestDistance) best = st, bestDistance = d;
  }
  w.step = best;
  return s.StepPitch(best, c.raised);
}

// landing is -1 for none, 0 for a question and 1 for an answer; when set, it decides the pitch of
// the bar's last note.
void AddBar(Song& s, Walker& w, std::vector<Note>& out, int bar, const Rhythm& r, const Chord& c, int landing,
            int lo, int hi) {
  for (int k = 0; k < r.count; k++) {
    // Long notes count as strong for choosing the pitch, but the stored flag, which sets the
    // volume, looks only at the first and third beats.
    bool strong = r.at[k] == 0 || r.at[k] == 8 || r.length[k] >= 4;
    int midi = (k == r.count - 1 && landing >= 0) ? Landing(s, w, c, landing == 1, lo, hi)
                                                  : NextPitch(s, w, c, strong, lo, hi);
    out.push_back({bar * kRowsPerBar + r.at[k], r.length[k], midi, r.at[k] == 0 || r.at[k] == 8});
  }
}

void ComposeMelody(Song& s, int section) {
  const Chord* ch = s.chords[section];
  // The line keeps between E4 and D6, around the tonic of the fifth octave.
  int lo = -7, hi = 14;
  while (s.StepPitch(lo, false) < 64) lo++;
  while (s.StepPitch(hi, true) > 86) hi--;
  // In C major, with base 72, the two loops above leave lo = -5 (midi 64) and hi = 8 (midi 86).
  Walker w;
  w.step = 2 + s.rng.Below(3);
  std::vector<Note>& ask = s.melody[section][0];
  std::vector<Note>& answer = s.melody[section][1];
  if (section == 2) {  // the bridge sings long notes over the breakdown
    for (int bar = 0; bar < 4; bar++)
      AddBar(s, w, ask, bar, kLong[s.rng.Below(3)], ch[bar], bar == 3 ? 0 : -1, lo, hi);
    for (int bar = 0; bar < 4; bar++)
      AddBar(s, w, answer, bar, kLong[s.rng.Below(3)], ch[bar], bar == 3 ? 1 : -1, lo, hi);
    return;
  }
  // The question's first and third bars share rhythm a, but their pitches are drawn anew; d is
  // kept for the answer's third bar.
  int a = s.rng.Below(7), b = s.rng.Below(7), d = s.rng.Below(7);
  AddBar(s, w, ask, 0, kPhrase[a], ch[0], -1, lo, hi);
  AddBar(s, w, ask, 1, kPhrase[b], ch[1], -1, lo, hi);
  AddBar(s, w, ask, 2, kPhrase[a], ch[2], -1, lo, hi);
  AddBar(s, w, ask, 3, kCadence[s.rng.Below(4)], ch[3], 0, lo, hi);
  // The answer opens with the question's first two bars, then goes home.
  for (const Note& n : ask)
    if (n.row < 2 * kRowsPerBar) answer.push_back(n);
  {  // the line resumes from the last repeated note
    int last = answer.empty() ? s.StepPitch(2, false) : answer.back().midi;
    // The walker stands at the question's end, so it is moved back to the step of the last copied
    // note; both forms of the seventh are tried because the note may have been raised.
    for (int st = lo; st <= hi; st++)
      if (s.StepPitch(st, false) == last || s.StepPitch(st, true) == last) w.step = st;
  }
  AddBar(s, w, answer, 2, kPhrase[d], ch[2], -1, lo, hi);
  AddBar(s, w, answer, 3, kCadence[s.rng.Below(4)], ch[3], 1, lo, hi);
}

// ---- Accompaniment ----------------------------------------------------------------------

void Put(xm::Pattern& p, int row, int channel, int midi, int instrument, int volume) {
  // Rows outside the pattern are dropped, so callers need not check the edges. A later write to
  // the same cell replaces the earlier one.
  if (row < 0 || row >= p.rows) return;
  xm::Cell& c = p.At(row, channel);
  c.note = (uint8_t)(midi == xm::kNoteOff ? xm::kNoteOff : ModuleNote(midi));
  c.instrument = (uint8_t)(midi == xm::kNoteOff ? 0 : instrument);
  c.volume = (uint8_t)(midi == xm::kNoteOff ? 0 : xm::VolumeCell(volume));
}

void PutDrum(xm::Pattern& p, int row, int channel, int instrument, int volume, int pitch = 0) {
  if (row < 0 || row >= p.rows) return;
  xm::Cell& c = p.At(row, channel);
  c.note = (uint8_t)(kDrumNote + pitch);
  c.instrument = (uint8_t)instrument;
  c.volume = (uint8_t)xm::VolumeCell(volume);
}

// The melody, or with `harmony` its second voice a diatonic third below.
void WriteMelody(Song& s, xm::Pattern& p, const std::vector<Note>& notes, int volume, bool harmony = false) {
  std::vector<bool> starts(kPatternRows, false);
  for (const Note& n : notes) starts[n.row] = true;
  int channel = harmony ? kHarmonyCh : kLeadCh;
  for (const Note& n : notes) {
    int midi = n.midi;
    // The note's step is found by trying both forms of the seventh, then the pitch two steps lower
    // is taken: in C major, 76 is step 2 and becomes step 0, 72.
    if (harmony)
      for (int st = -12; st <= 14; st++)
        for (int raised = 0; raised < 2; raised++)
          if (s.StepPitch(st, raised) == n.midi) midi = s.StepPitch(st - 2, raised);
    Put(p, n.row, channel, midi, s.plan.lead, n.strong ? volume : volume - 6);
    int end = n.row + n.length;
    // A new note ends the old one on its channel, so a note-off is written only where a rest
    // follows inside the pattern.
    if (end < kPatternRows && !starts[end]) Put(p, end, channel, xm::kNoteOff, 0, 0);
  }
}

// The chord's three tones placed near the previous voicing.
void Voice(const Song& s, const Chord& c, int previous[3], int out[3]) {
  int tones[3];
  s.ChordTones(c, tones);
  int best = -1;
  // Nine candidates, three inversions in three octaves, of which those inside 52 to 77 compete on
  // total movement. In C, a G major chord after 60 64 67 becomes 59 62 67 at a cost of 3. A triad
  // spans at most 9 semitones, so some candidate always fits and out is always written.
  for (int inversion = 0; inversion < 3; inversion++)
    for (int octave = 4; octave <= 6; octave++) {
      int v[3];
      int low = 12 * octave + s.plan.key + tones[inversion] % 12 - 12;
      for (int k = 0; k < 3; k++) {
        int pc = (s.plan.key + tones[(inversion + k) % 3]) % 12;
        int n = k == 0 ? low : v[k - 1] + 1;
        while ((n - pc) % 12 != 0) n++;
        v[k] = n;
      }
      if (v[0] < 52 || v[2] > 77) continue;
      int cost = 0;
      for (int k = 0; k < 3; k++) cost += std::abs(v[k] - previous[k]);
      if (best < 0 || cost < best) {
        best = cost;
        for (int k = 0; k < 3; k++) out[k] = v[k];
      }
    }
}

int BassRoot(const Song& s, const Chord& c) {
  int tones[3];
  s.ChordTones(c, tones);
  int pc = (s.plan.key + tones[0]) % 12;
  // Folds the root into the twelve notes from 28: C (0) gives 28 + 8 = 36, E (4) gives 28.
  return 28 + ((pc - 4) % 12 + 12) % 12;  // E1 .. D#2
}

void WriteBass(Song& s, xm::Pattern& p, int bar, const Chord& c, const Chord& next, int style) {
  int root = BassRoot(s, c), fifth = root + 7, octave = root + 12;
  int nextRoot = BassRoot(s, next);
  // A scale tone beside the next root, on the side the line comes from.
  int approach = nextRoot;
  // Tries a semitone, then a whole tone, from the next root and stops at the first scale note.
  // From C (36) to G (31) in C major, 32 is no scale note, so 33 is taken. The driving style alone
  // uses it, on the bar's last eighth.
  for (int d = 1; d <= 2 && approach == nextRoot; d++) {
    int candidate = nextRoot + (nextRoot > root ? -d : d);
    int pc = ((candidate - s.plan.key) % 12 + 12) % 12;
    for (int k = 0; k < 7; k++)
      if (s.Scale()[k] == pc) approach = candidate;
  }
  int row0 = bar * kRowsPerBar;
  int v = 56, ins = s.plan.bass;
  switch (style) {
    case 0:
      Put(p, row0, kBassCh, root, ins, v);
      Put(p, row0 + 8, kBassCh, bar % 2 ? fifth : root, ins, v - 6);
      break;
    case 1:
      for (int k = 0; k < 8; k++) Put(p, row0 + 2 * k, kBassCh, k % 4 == 2 ? octave : root, ins, k % 2 ? v - 10 : v);
      break;
    case 2:
      Put(p, row0, kBassCh, root, ins, v);
      Put(p, row0 + 5, kBassCh, xm::kNoteOff, 0, 0);
      Put(p, row0 + 6, kBassCh, root, ins, v - 10);
      Put(p, row0 + 8, kBassCh, fifth, ins, v - 4);
      Put(p, row0 + 12, kBassCh, octave, ins, v - 6);
      Put(p, row0 + 14, kBassCh, fifth, ins, v - 10);
      break;
    default:
      Put(p, row0, kBassCh, root, ins, v);
      Put(p, row0 + 3, kBassCh, root, ins, v - 8);
      Put(p, row0 + 6, kBassCh, root, ins, v - 4);
      Put(p, row0 + 8, kBassCh, octave, ins, v - 6);
      Put(p, row0 + 10, kBassCh, root, ins, v - 8);
      Put(p, row0 + 12, kBassCh, fifth, ins, v - 6);
      Put(p, row0 + 14, kBassCh, approach, ins, v - 8);
      break;
  }
}

void WriteArp(Song& s, xm::Pattern& p, int bar, const Chord& c, int volume) {
  int tones[3];
  s.ChordTones(c, tones);
  int low = 60 + s.plan.key;  // the arpeggio sits between the pads and the melody
  int ins = s.plan.arp;
  int lift = ins == kBell ? 12 : 0;  // bells sparkle an octave up
  int n[4];
  for (int k = 0; k < 3; k++) n[k] = low + tones[k];
  // The fourth tone is the root an octave up. The others keep the folded order of ChordTones, so a
  // V in C runs 67, 71, 62, 79.
  n[3] = n[0] + 12;
  int row0 = bar * kRowsPerBar;
  switch (s.plan.arpStyle) {
    case 0:
      for (int k = 0; k < 16; k++) Put(p, row0 + k, kArpCh, n[k % 4] + lift, ins, k % 4 == 0 ? volume : volume - 8);
      break;
    case 1: {
      const int order[8] = {0, 2, 3, 1, 3, 2, 0, 2};
      for (int k = 0; k < 8; k++) Put(p, row0 + 2 * k, kArpCh, n[order[k]] + lift, ins, k % 2 ? volume - 8 : volume);
      break;
    }
    default:
      for (int k = 0; k < 4; k++) {
        Put(p, row0 + 4 * k + 2, kArpCh, n[k % 2 ? 1 : 2] + lift, ins, volume);
      }
      break;
  }
}

void StraightBeat(Song& s, xm::Pattern& p, int row0, int bar, int level, int snare) {
  PutDrum(p, row0, kKickCh, kKick, 60);
  if (level >= 2) PutDrum(p, row0 + 4, kKickCh, kKick, 54);
  PutDrum(p, row0 + 8, kKickCh, kKick, 58);
  if (level >= 2) PutDrum(p, row0 + 12, kKickCh, kKick, 54);
  if (level == 1 && bar % 2) PutDrum(p, row0 + 6, kKickCh, kKick, 46);
  if (level >= 3) PutDrum(p, row0 + 10, kKickCh, kKick, 44);
  PutDrum(p, row0 + 4, kSnareCh, snare, level == 0 ? 40 : 52);
  PutDrum(p, row0 + 12, kSnareCh, snare, level == 0 ? 40 : 52);
  if (level >= 3) {
    PutDrum(p, row0 + 7, kSnareCh, kSnare, 14);
    PutDrum(p, row0 + 15, kSnareCh, kSnare, 12);
  }
  // Hats: off-beats for the gentle songs, eighths, then sixteenths with open hats.
  for (int k = 0; k < 16; k++) {
    bool eighth = k % 2 == 0;
    if (level == 0 && k % 4 == 2) PutDrum(p, row0 + k, kHatCh, kClosedHat, 30);
    if (level == 1 && eighth) PutDrum(p, row0 + k, kHatCh, kClosedHat, k % 4 ? 34 : 22);
    if (level >= 2) {
      // Level 3 opens the hat on each off-beat, level 2 only on row 14. Open and closed share a
      // channel, so the next closed hit cuts the open one off.
      if (k % 4 == 2 && (level >= 3 || k == 14))
        PutDrum(p, row0 + k, kHatCh, kOpenHat, 30);
      else
        PutDrum(p, row0 + k, kHatCh, kClosedHat, eighth ? 30 : 18);
    }
  }
}

// Half time: the backbeat on the third beat only, the kick pushing ahead of it.
void HalfTimeBeat(xm::Pattern& p, int row0, int level, int snare) {
  PutDrum(p, row0, kKickCh, kKick, 60);
  PutDrum(p, row0 + 10, kKickCh, kKick, 50);
  if (level >= 2) PutDrum(p, row0 + 3, kKickCh, kKick, 40);
  PutDrum(p, row0 + 8, kSnareCh, snare, 54);
  for (int k = 0; k < 16; k += 2) PutDrum(p, row0 + k, kHatCh, kClosedHat, k % 4 ? 22 : 32);
  if (level >= 2) PutDrum(p, row0 + 14, kHatCh, kOpenHat, 28);
}

// Disco: the kick on every beat and an open hat between.
void DiscoBeat(xm::Pattern& p, int row0, int snare) {
  for (int k = 0; k < 4; k++) PutDrum(p, row0 + 4 * k, kKickCh, kKick, 58);
  PutDrum(p, row0 + 4, kSnareCh, snare, 50);
  PutDrum(p, row0 + 12, kSnareCh, snare, 50);
  for (int k = 0; k < 16; k += 2) PutDrum(p, row0 + k, kHatCh, k % 4 ? kOpenHat : kClosedHat, k % 4 ? 26 : 20);
}

void WriteDrums(Song& s, xm::Pattern& p, int bar, int level, bool fill, bool breakdown) {
  int row0 = bar * kRowsPerBar;
  int snare = s.plan.clap ? kClap : kSnare;
  if (breakdown) {
    // A breakdown leaves only soft off-beat hats and skips the fill as well, since it returns
    // here.
    for (int k = 0; k < 4; k++) PutDrum(p, row0 + 4 * k + 2, kHatCh, kClosedHat, 20);
    return;
  }
  if (s.plan.groove == 1)
    HalfTimeBeat(p, row0, level, snare);
  else if (s.plan.groove == 2)
    DiscoBeat(p, row0, snare);
  else
    StraightBeat(s, p, row0, bar, level, snare);
  if (!fill || level == 0) return;
  // The last beats of a section roll into the next.
  for (int r = row0 + 8; r < row0 + 16; r++) p.At(r, kSnareCh) = xm::Cell();
  if (level == 1) {
    PutDrum(p, row0 + 12, kSnareCh, kSnare, 44);
    PutDrum(p, row0 + 14, kSnareCh, kSnare, 48);
    PutDrum(p, row0 + 15, kSnareCh, kSnare, 52);
  } else if (level == 2) {
    const int at[] = {8, 10, 12, 13, 14, 15};
    for (int k = 0; k < 6; k++) PutDrum(p, row0 + at[k], kSnareCh, kSnare, 34 + 5 * k);
  } else {
    const int at[] = {8, 10, 12, 14};
    const int pitch[] = {7, 4, 0, -3};
    for (int k = 0; k < 4; k++) PutDrum(p, row0 + at[k], kFxCh, kTom, 50, pitch[k]);
    PutDrum(p, row0 + 13, kSnareCh, kSnare, 40);
    PutDrum(p, row0 + 15, kSnareCh, kSnare, 56);
  }
}

}  // namespace

// id has to lie in 0 to kSongCount - 1. The result depends on id alone, so a song comes out the
// same on each run.
xm::Module ComposeSong(int id) {
  const Plan& plan = kPlans[id];
  Song s(plan, 9001u + 7919u * (uint32_t)id);
  // Puts the tonic between 66 and 77: key 5 gives 77, key 6 gives 66.
  s.base = 60 + plan.key + (plan.key < 6 ? 12 : 0);
  for (int k = 0; k < 3; k++) ParseProgression(plan.progression[k], s.chords[k]);
  for (int k = 0; k < 3; k++) ComposeMelody(s, k);

  // Sections until the song runs for at least 62 seconds before it repeats.
  double sectionSeconds = 2.0 * kPatternRows * 15.0 / plan.bpm;
  // A row lasts 15 / bpm seconds, so at 108 a section of 128 rows takes 17.8 s and four are
  // needed. At 92 three suffice, and the form is then ABA without the bridge.
  int sections = (int)std::ceil(62.0 / sectionSeconds);
  if (sections < 3) sections = 3;
  const char* form = "ABACABACAB";
  if (sections > 10) sections = 10;

  xm::Module m;
  m.name = plan.name;
  m.channels = kChannels;
  // Six ticks a row make bpm mean quarter notes per minute, which the length worked out above
  // relies on.
  m.speed = 6;
  m.bpm = plan.bpm;
  // A copy, so clearing samples below leaves the shared bank whole for the next song.
  m.instruments = InstrumentBank();
  // Only the instruments this song plays carry their samples; the rest keep their
  // numbers as empty instruments.
  bool used[kInstrumentCount + 1] = {};
  for (int ins : {plan.lead, plan.arp, plan.bass, (int)kPad, (int)kKick, (int)kSnare, (int)kClosedHat, (int)kOpenHat,
                  (int)kCrash, (int)kClap, (int)kTom})
    used[ins] = true;
  for (int ins = 1; ins <= kInstrumentCount; ins++)
    if (!used[ins]) m.instruments[(size_t)ins - 1].samples.clear();
  int voicing[3] = {60, 64, 67};
  int seen[3] = {0, 0, 0};
  bool first = true;
  for (int k = 0; k < sections; k++) {
    int section = form[k] - 'A';
    int count = seen[section]++;
    int level = plan.intensity;
    if (section == 0 && count == 0 && level > 0) level--;
    bool breakdown = section == 2 && plan.intensity >= 2;
    // The arpeggio waits until after the opening section, except in the gentlest songs and where
    // bells play it.
    bool arp = !(section == 0 && count == 0) || plan.intensity == 0 || plan.arp == kBell;
    for (int half = 0; half < 2; half++) {
      xm::Pattern p(kPatternRows, kChannels);
      const Chord* ch = s.chords[section];
      int nextSection = form[(k + 1) % sections] - 'A';
      WriteMelody(s, p, s.melody[section][half], section == 2 ? 52 : 56);
      // The lead gains a second voice in the later choruses of the livelier songs.
      if ((section == 1 && half == 1 && plan.intensity >= 1) || (section == 0 && count >= 1 && plan.intensity >= 2))
        WriteMelody(s, p, s.melody[section][half], 38, true);
      for (int bar = 0; bar < kBarsPerPattern; bar++) {
        const Chord& c = ch[bar];
        // Both halves run through the same four chords, so the first half's last bar leads back to
        // ch[0].
        const Chord& next = bar < 3 ? ch[bar + 1] : (half == 0 ? ch[0] : s.chords[nextSection][0]);
        int fresh[3];
        Voice(s, c, voicing, fresh);
        // Tones shared with the previous chord are not struck again and ring on; only the very
        // first chord writes all three voices regardless.
        for (int v = 0; v < 3; v++)
          if (first || fresh[v] != voicing[v]) Put(p, bar * kRowsPerBar, kPadCh + v, fresh[v], kPad,
                                                 breakdown ? 46 : 36);
        for (int v = 0; v < 3; v++) voicing[v] = fresh[v];
        first = false;
        // The held bass and thin drums last for the bridge's first half only; the second brings
        // back the full style.
        int bassStyle = breakdown && half == 0 ? 0 : plan.bassStyle;
        WriteBass(s, p, bar, c, next, bassStyle);
        if (arp) WriteArp(s, p, bar, c, breakdown ? 40 : 34);
        bool fill = half == 1 && bar == 3;
        WriteDrums(s, p, bar, level, fill, breakdown && half == 0);
      }
      if (half == 0 && k > 0 && plan.intensity >= 1 && !breakdown) PutDrum(p, 0, kFxCh, kCrash, 40);
      if (half == 0 && k == 0 && plan.intensity >= 1) PutDrum(p, 0, kFxCh, kCrash, 34);
      // Runs after all parts are written, so that the notes on an odd row, note-offs included,
      // move together. Two of the six ticks are the third of a row.
      if (plan.swing)
        for (int row = 1; row < kPatternRows; row += 2)
          for (int ch = 0; ch < kChannels; ch++) {
            xm::Cell& cell = p.At(row, ch);
            if (cell.note && !cell.effect) cell.effect = 0x0E, cell.param = 0xD2;  // note delay, 2 ticks
          }
      m.patterns.push_back(p);
      // Every pattern is played once, in the order made; ten sections give at most 20, well within
      // a byte.
      m.orders.push_back((uint8_t)(m.patterns.size() - 1));
    }
  }
  return m;
}

// folder has to end in a slash, as the name is appended directly. Stops at the first failure and
// leaves the files already written.
bool WriteSongs(const std::string& folder) {
  for (int id = 0; id < kSongCount; id++) {
    char name[32];
    std::snprintf(name, sizeof name, "mod_%d", 128 + id);
    if (!xm::Write(ComposeSong(id), folder + name)) {
      std::fprintf(stderr, "quarvel_soundgen: cannot write %s%s\n", folder.c_str(), name);
      return false;
    }
  }
  return true;
}
