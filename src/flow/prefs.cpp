// The preferences file. One line per entry: four key characters, ": ", then the
// variable's bytes in memory order as pairs of upper-case hexadecimal digits.
//
// The file comes from outside, so every entry is decoded into a scratch copy and
// checked before it replaces the variable. Saving writes a fresh file beside the
// old one and renames it over it, so a save cut short leaves the old file whole.
#include "flow/prefs.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "foundation/main.h"

namespace {

constexpr long kPrefsBufferSize = 65536;

constexpr long PrefsKey(const char (&k)[5]) {
  return (long)(((unsigned long)(unsigned char)k[0] << 24) | ((unsigned long)(unsigned char)k[1] << 16) |
                ((unsigned long)(unsigned char)k[2] << 8) | (unsigned long)(unsigned char)k[3]);
}

// Scratch copies, one per entry; an entry reaches its variable only after its check.
unsigned char scratchMusic, scratchSound;
uint32_t scratchKeys[2][kKeySlots];  // raw codes: a stray value must not pass for a key
HighScore scratchScores[kHighScores];
Combo scratchBest;

void AcceptMusic() { musicOn = scratchMusic != 0; }
void AcceptSound() { soundOn = scratchSound != 0; }

void AcceptKeys() {
  for (int p = 0; p < 2; p++) {
    for (int slot = 0; slot < kKeySlots; slot++) {
      uint32_t code = scratchKeys[p][slot];
      // A code past SDL's key table would read beyond the key state array.
      playerKeys[p][slot] = (code < (uint32_t)SDLK_LAST) ? (SDLKey)code : defaultPlayerKeys[p][slot];
    }
  }
}

void AcceptScores() {
  for (int i = 0; i < kHighScores; i++) scratchScores[i].name[kNameSize - 1] = '\0';
  memcpy(scores, scratchScores, sizeof(scores));
}

bool ComboIsSound(const Combo& c) {
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      signed char cell = c.board[x][y];
      if (!((cell >= kEmpty && cell <= kLastColor) || cell == kGray)) return false;
    }
  }
  // The replayed pair must be able to enter the board: a filled entry cell ends the
  // round at once and leaves the replay waiting on a lost board.
  if (c.board[2][1] != kEmpty) return false;
  // Bomb halves come only as the bomb pair; elsewhere they would stand on the board
  // as codes that never occur there.
  if (c.grenade) {
    if (c.colorA != kGrenadeBottom || c.colorB != kGrenadeTop) return false;
  } else {
    if (c.colorA < kFirstColor || c.colorA > kLastColor) return false;
    if (c.colorB < kFirstColor || c.colorB > kLastColor) return false;
  }
  if (c.blobX < 0 || c.blobX >= kGridAcross) return false;
  if (c.blobR < kBlobRight || c.blobR > kBlobAbove) return false;
  // The second candy must land on the board too.
  if (c.blobR == kBlobRight && c.blobX == kGridAcross - 1) return false;
  if (c.blobR == kBlobLeft && c.blobX == 0) return false;
  return true;
}

void AcceptBest() {
  if (!ComboIsSound(scratchBest)) {
    best = defaultBest;
    return;
  }
  best = scratchBest;
  best.name[kNameSize - 1] = '\0';
}

struct PrefEntry {
  long key;
  void* variable;  // what is written
  void* scratch;   // where a loaded entry is decoded
  long size;
  void (*accept)();
};

const PrefEntry prefList[] = {
    {PrefsKey("mod "), &musicOn, &scratchMusic, 1, AcceptMusic},
    {PrefsKey("sfx "), &soundOn, &scratchSound, 1, AcceptSound},
    {PrefsKey("keys"), playerKeys, scratchKeys, (long)sizeof(playerKeys), AcceptKeys},
    {PrefsKey("high"), scores, scratchScores, (long)sizeof(scores), AcceptScores},
    {PrefsKey("cmbx"), &best, &scratchBest, (long)sizeof(best), AcceptBest},
};

static_assert(sizeof(playerKeys) == 32, "the key table is 32 bytes in the file");
static_assert(sizeof(scores) == 440, "the score table is 440 bytes in the file");

bool IsHexDigit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int HexValue(unsigned char c) { return (c <= '9') ? c - '0' : c - 'A' + 10; }

// What this run last wrote, and where, so an unchanged save leaves the file alone.
std::string lastWrittenPath;
std::string lastWrittenText;

std::string PrefsText() {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const PrefEntry& e : prefList) {
    text.push_back((char)((e.key >> 24) & 0xFF));
    text.push_back((char)((e.key >> 16) & 0xFF));
    text.push_back((char)((e.key >> 8) & 0xFF));
    text.push_back((char)(e.key & 0xFF));
    text += ": ";
    const unsigned char* bytes = (const unsigned char*)e.variable;
    for (long i = 0; i < e.size; i++) {
      text.push_back(kDigits[bytes[i] >> 4]);
      text.push_back(kDigits[bytes[i] & 15]);
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace

const unsigned char* FindPrefsLine(const unsigned char* text, long length, long key, long size) {
  const unsigned char k0 = (unsigned char)((key >> 24) & 0xFF), k1 = (unsigned char)((key >> 16) & 0xFF),
                      k2 = (unsigned char)((key >> 8) & 0xFF), k3 = (unsigned char)(key & 0xFF);
  for (long p = 0; p < length - 3; p++) {
    if (text[p] != k0 || text[p + 1] != k1 || text[p + 2] != k2 || text[p + 3] != k3) continue;
    long start = p + 6;
    long end = start + 2 * size;
    if (end > length) return nullptr;
    for (long i = start; i < end; i++) {
      if (!IsHexDigit(text[i])) return nullptr;
    }
    // The entry must not be longer than its variable.
    if (end < length && IsHexDigit(text[end])) return nullptr;
    return text + start;
  }
  return nullptr;
}

void LoadPrefs() {
  FILE* f = fopen(PreferenceData("Preferences", 0, ".ini"), "rb");
  if (!f) return;
  // One byte more than is ever read keeps the text terminated.
  unsigned char* buffer = new unsigned char[kPrefsBufferSize + 1]();
  long length = (long)fread(buffer, 1, kPrefsBufferSize, f);
  fclose(f);

  for (const PrefEntry& e : prefList) {
    const unsigned char* digits = FindPrefsLine(buffer, length, e.key, e.size);
    if (!digits) continue;
    unsigned char* out = (unsigned char*)e.scratch;
    for (long i = 0; i < e.size; i++) {
      out[i] = (unsigned char)(16 * HexValue(digits[2 * i]) + HexValue(digits[2 * i + 1]));
    }
    e.accept();
  }
  delete[] buffer;
}

void SavePrefs() {
  const char* path = PreferenceData("Preferences", 0, ".ini");
  std::string text = PrefsText();
  if (path == lastWrittenPath && text == lastWrittenText) return;

  std::string fresh = std::string(path) + ".new";
  FILE* f = fopen(fresh.c_str(), "w");
  if (!f) return;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (fclose(f) == 0) && ok;
  if (!ok || rename(fresh.c_str(), path) != 0) {
    remove(fresh.c_str());
    return;
  }
  lastWrittenPath = path;
  lastWrittenText = text;
}
