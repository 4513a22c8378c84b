// The preferences file. One line per entry: four key characters, ": ", then the
// variable's bytes in memory order as pairs of upper-case hexadecimal digits.
//
// The file comes from outside, so every entry is decoded into a scratch copy and
// checked before it replaces the variable. A file that is there but yields less
// than every entry is reported and kept as Preferences.ini.bak before the first
// save over it. Saving
// writes a fresh file beside the old one and renames it over it, so a save cut
// short leaves the old file whole.
#include "flow/prefs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "foundation/fileio.h"
#include "foundation/files.h"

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

// What this run last wrote, and where, so an unchanged save leaves the file alone;
// what it last failed to write; and a file it could not read, kept before the
// first save over it.
std::string lastWrittenPath;
std::string lastWrittenText;
std::string lastFailedPath;
std::string lastFailedText;
std::string keepBeforeSaving;
const char kKeptNote[] = "the rest stays as it was, and the file is kept as Preferences.ini.bak when the game saves";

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
  const char* path = PreferenceData("Preferences", 0, ".ini");
  FileBytes file;
  const FileReading how = ReadBoundedFile(path, kPrefsBufferSize, &file);
  keepBeforeSaving.clear();
  if (how == kFileAbsent) return;  // the first run
  if (how != kFileRead) {
    // There is a file, and the player's records may be in it: it is kept aside
    // before anything is saved over it.
    std::fprintf(stderr, "Quarvel: cannot read the preferences %s: %s; %s\n", path,
                 how == kFileNotRegular ? "it is not a regular file" : std::strerror(file.error), kKeptNote);
    keepBeforeSaving = path;
    return;
  }
  const long length = (long)file.bytes.size();
  file.bytes.push_back(0);  // keeps the text terminated

  int found = 0;
  for (const PrefEntry& e : prefList) {
    const unsigned char* digits = FindPrefsLine(file.bytes.data(), length, e.key, e.size);
    if (!digits) continue;
    found++;
    unsigned char* out = (unsigned char*)e.scratch;
    for (long i = 0; i < e.size; i++) {
      out[i] = (unsigned char)(16 * HexValue(digits[2 * i]) + HexValue(digits[2 * i + 1]));
    }
    e.accept();
  }
  const int entries = (int)(sizeof prefList / sizeof prefList[0]);
  if (found < entries) {
    // Something the file may hold could not be read: it is said, and kept.
    std::fprintf(stderr, "Quarvel: the preferences %s hold %d of the %d settings in a form the game reads%s; %s\n",
                 path, found, entries, file.cutShort ? " within their first 65536 bytes" : "", kKeptNote);
    keepBeforeSaving = path;
  }
}

void SavePrefs() {
  const char* path = PreferenceData("Preferences", 0, ".ini");
  std::string text = PrefsText();
  if (path == lastWrittenPath && text == lastWrittenText) return;
  // A save that failed is tried again only once there is something new to save.
  if (path == lastFailedPath && text == lastFailedText) return;

  if (keepBeforeSaving == path) {
    // The file this run could not read stays beside the new one: a link when the
    // folder allows it, else the file itself moves aside.
    const std::string kept = std::string(path) + ".bak";
    unlink(kept.c_str());
    if (link(path, kept.c_str()) != 0 && rename(path, kept.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "Quarvel: cannot keep %s as %s: %s; the preferences are not saved over it\n", path,
                   kept.c_str(), std::strerror(errno));
      lastFailedPath = path;
      lastFailedText = text;
      return;
    }
    keepBeforeSaving.clear();
  }

  std::string why;
  if (!ReplaceFile(path, text, &why)) {
    if (lastFailedPath != path)
      std::fprintf(stderr, "Quarvel: the preferences could not be saved to %s: %s\n", path, why.c_str());
    lastFailedPath = path;
    lastFailedText = text;
    return;
  }
  lastFailedPath.clear();
  lastFailedText.clear();
  lastWrittenPath = path;
  lastWrittenText = text;
}
