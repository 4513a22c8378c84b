// The preferences file. One line per entry: four key characters, ": ", then the
// variable's bytes in memory order as pairs of upper-case hexadecimal digits.
//
// The file comes from outside, so every entry is decoded into a scratch copy and
// checked before it is taken. A file that is there but yields less than every
// entry is reported and kept under a dated name of its own before the first save
// over it. Saving writes a fresh file beside the old one and renames it over it, so
// a save cut short leaves the old file whole.
//
// Records are saved soon after they change, not only as the game ends, and a save
// first reads the file as it is now and merges: another copy of the game may have
// saved since. The two tables give the ten best scores of both, the better best
// combo wins, and a switch or the key bindings keep what the other copy set unless
// this game changed them itself since it last read or wrote the file. A save that
// failed is tried again every few seconds while something is unsaved.
#include "flow/prefs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "foundation/desktop.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "video/playerkeys.h"

namespace {

constexpr long kPrefsBufferSize = 65536;
constexpr unsigned kRetryTicks = 3 * 60;  // a failed save is tried again this often
constexpr int kKeptFiles = 5;             // unreadable files kept, besides any only copy of a table

constexpr long PrefsKey(const char (&k)[5]) {
  return (long)(((unsigned long)(unsigned char)k[0] << 24) | ((unsigned long)(unsigned char)k[1] << 16) |
                ((unsigned long)(unsigned char)k[2] << 8) | (unsigned long)(unsigned char)k[3]);
}

// Everything the file holds, as the game keeps it.
struct Records {
  bool music, sound;
  MKey keys[2][kKeySlots];
  HighScore table[kHighScores];
  Combo combo;
};

enum Entry { kMusicEntry, kSoundEntry, kKeysEntry, kTableEntry, kComboEntry, kEntries };

struct PrefEntry {
  long key;
  long size;
};

const PrefEntry prefList[kEntries] = {
    {PrefsKey("mod "), 1}, {PrefsKey("sfx "), 1}, {PrefsKey("keys"), 32}, {PrefsKey("high"), 440}, {PrefsKey("cmbx"), 132},
};

static_assert(sizeof(playerKeys) == 32, "the key table is 32 bytes in the file");
static_assert(sizeof(scores) == 440, "the score table is 440 bytes in the file");
static_assert(sizeof(Combo) == 132, "the combo is 132 bytes in the file");

bool IsHexDigit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int HexValue(unsigned char c) { return (c <= '9') ? c - '0' : c - 'A' + 10; }

Records CurrentRecords() {
  Records r;
  r.music = musicOn;
  r.sound = soundOn;
  std::memcpy(r.keys, playerKeys, sizeof r.keys);
  std::memcpy(r.table, scores, sizeof r.table);
  r.combo = best;
  return r;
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

// What a file's text holds: each entry found whole is decoded into `out` and checked.
// Returns one bit per entry found; `comboSound` tells whether the combo found is one
// the game can replay.
unsigned DecodeRecords(const unsigned char* text, long length, Records* out, bool* comboSound) {
  unsigned found = 0;
  *comboSound = false;
  for (int e = 0; e < kEntries; e++) {
    const unsigned char* digits = FindPrefsLine(text, length, prefList[e].key, prefList[e].size);
    if (!digits) continue;
    found |= 1u << e;
    unsigned char bytes[sizeof(Combo) > sizeof(HighScore) * kHighScores ? sizeof(Combo) : sizeof(HighScore) * kHighScores];
    for (long i = 0; i < prefList[e].size; i++)
      bytes[i] = (unsigned char)(16 * HexValue(digits[2 * i]) + HexValue(digits[2 * i + 1]));
    switch (e) {
      case kMusicEntry: out->music = bytes[0] != 0; break;
      case kSoundEntry: out->sound = bytes[0] != 0; break;
      case kKeysEntry:
        for (int p = 0; p < 2; p++) {
          for (int slot = 0; slot < kKeySlots; slot++) {
            uint32_t code;
            std::memcpy(&code, bytes + 4 * (p * kKeySlots + slot), 4);
            // A code past SDL's key table would read beyond the key state array.
            out->keys[p][slot] = (code < (uint32_t)SDLK_LAST) ? (MKey)code : defaultPlayerKeys[p][slot];
          }
        }
        break;
      case kTableEntry:
        std::memcpy(out->table, bytes, sizeof out->table);
        for (HighScore& h : out->table) h.name[kNameSize - 1] = '\0';
        break;
      case kComboEntry:
        std::memcpy(&out->combo, bytes, sizeof out->combo);
        out->combo.name[kNameSize - 1] = '\0';
        *comboSound = ComboIsSound(out->combo);
        break;
    }
  }
  return found;
}

constexpr unsigned kAllEntries = (1u << kEntries) - 1;

void AppendEntry(std::string* text, long key, const void* variable, long size) {
  static const char kDigits[] = "0123456789ABCDEF";
  text->push_back((char)((key >> 24) & 0xFF));
  text->push_back((char)((key >> 16) & 0xFF));
  text->push_back((char)((key >> 8) & 0xFF));
  text->push_back((char)(key & 0xFF));
  *text += ": ";
  const unsigned char* bytes = (const unsigned char*)variable;
  for (long i = 0; i < size; i++) {
    text->push_back(kDigits[bytes[i] >> 4]);
    text->push_back(kDigits[bytes[i] & 15]);
  }
  text->push_back('\n');
}

std::string RecordsText(const Records& r) {
  const unsigned char music = r.music ? 1 : 0, sound = r.sound ? 1 : 0;
  std::string text;
  AppendEntry(&text, prefList[kMusicEntry].key, &music, 1);
  AppendEntry(&text, prefList[kSoundEntry].key, &sound, 1);
  AppendEntry(&text, prefList[kKeysEntry].key, r.keys, sizeof r.keys);
  AppendEntry(&text, prefList[kTableEntry].key, r.table, sizeof r.table);
  AppendEntry(&text, prefList[kComboEntry].key, &r.combo, sizeof r.combo);
  return text;
}

bool SameEntry(const HighScore& a, const HighScore& b) {
  return a.score == b.score && std::strncmp(a.name, b.name, kNameSize) == 0;
}

// The ten best of both tables. An entry held by both (both games read it from the
// same file) counts once; one held twice by either stays twice. Each of the other
// table's entries goes in above the first of this game's that scores less, so this
// game's own entries come first on equal scores and its table keeps its order.
void MergeTables(const HighScore* ours, const HighScore* theirs, HighScore* out) {
  std::vector<HighScore> all(ours, ours + kHighScores);
  for (int i = 0; i < kHighScores; i++) {
    int inTheirs = 0, inOurs = 0;
    for (int j = 0; j <= i; j++) inTheirs += SameEntry(theirs[j], theirs[i]);
    for (int j = 0; j < kHighScores; j++) inOurs += SameEntry(ours[j], theirs[i]);
    if (inTheirs <= inOurs) continue;
    size_t at = 0;
    while (at < all.size() && all[at].score >= theirs[i].score) at++;
    all.insert(all.begin() + (long)at, theirs[i]);
  }
  std::memcpy(out, all.data(), sizeof(HighScore) * kHighScores);
}

// What the file held when this game last read or wrote it: a switch or the bindings
// that differ from it now were changed by this game.
Records synced;
bool haveSynced = false;
// A save that failed, when, and what was said about it.
bool failing = false;
unsigned failedAtTick = 0;
std::string failureSaid;
// A file this run could not read whole, kept before the first save over it.
std::string keepBeforeSaving;
const char kKeptNote[] = "the rest stays as it was, and the file is kept under a dated name when the game saves";

bool RecordsChanged() {
  if (!haveSynced) return true;
  const Records now = CurrentRecords();
  return now.music != synced.music || now.sound != synced.sound ||
         std::memcmp(now.keys, synced.keys, sizeof now.keys) != 0 ||
         std::memcmp(now.table, synced.table, sizeof now.table) != 0 ||
         std::memcmp(&now.combo, &synced.combo, sizeof now.combo) != 0;
}

// ---- Keeping the files the game could not read -------------------------------------

// The factory table, as the file writes it (the table is set before the program runs).
const std::string factoryTable = [] {
  std::string text;
  AppendEntry(&text, prefList[kTableEntry].key, scores, sizeof scores);
  return text.substr(6, 2 * sizeof scores);
}();

// The high-score table a file holds, as upper-case digits, read leniently (a table in
// lower-case digits is still the player's table); "" when there is none.
std::string TableDigitsOf(const std::string& text) {
  const size_t digits = 2 * sizeof(scores);
  for (size_t at = text.find("high"); at != std::string::npos; at = text.find("high", at + 1)) {
    if (at + 6 + digits > text.size()) break;
    std::string table = text.substr(at + 6, digits);
    bool hex = true;
    for (char& c : table) {
      if (c >= 'a' && c <= 'f') c = (char)(c - 'a' + 'A');
      hex = hex && IsHexDigit((unsigned char)c);
    }
    if (hex) return table;
  }
  return "";
}

std::string ReadWhole(const std::string& path) {
  FileBytes file;
  if (ReadBoundedFile(path.c_str(), 1 << 24, &file) != kFileRead) return "";
  return std::string(file.bytes.begin(), file.bytes.end());
}

// "Preferences.ini.2026-12-31-151002.bak": the kept files sort by their date.
std::string DatedName(const std::string& path, int attempt) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char date[40];
  std::strftime(date, sizeof date, "%Y-%m-%d-%H%M%S", &local);
  std::string name = path + "." + date;
  if (attempt > 0) {
    char counter[8];
    std::snprintf(counter, sizeof counter, "-%02d", attempt + 1);  // a second one in the same second
    name += counter;
  }
  return name + ".bak";
}

// The folder of `path` (ending in '/') and its own name.
void SplitPath(const std::string& path, std::string* folder, std::string* base) {
  const size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  *base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// By date, and within a second by the counter: "...151002" before "...151002-02".
bool KeptBefore(const std::string& a, const std::string& b) { return a.substr(0, a.size() - 4) < b.substr(0, b.size() - 4); }

// The kept files of `path`, oldest first: the one undated name of earlier versions,
// then the dated ones.
std::vector<std::string> ListKeptFiles(const std::string& path) {
  std::string folder, base;
  SplitPath(path, &folder, &base);
  std::vector<std::string> kept;
  bool undated = false;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == base + ".bak") {
        undated = true;
      } else if (name.size() > base.size() + 5 && name.compare(0, base.size() + 1, base + ".") == 0 &&
                 name.compare(name.size() - 4, 4, ".bak") == 0 && name[base.size() + 1] >= '0' &&
                 name[base.size() + 1] <= '9') {
        kept.push_back(name);
      }
    }
    closedir(dir);
  }
  std::sort(kept.begin(), kept.end(), KeptBefore);
  if (undated) kept.insert(kept.begin(), base + ".bak");
  return kept;
}

// The oldest kept files go once more than a few are kept, but never one that holds
// the only copy of a table other than the factory one.
void RemoveOldKeptFiles(const std::string& path, const std::string& savedText) {
  std::string folder, base;
  SplitPath(path, &folder, &base);
  const std::vector<std::string> kept = ListKeptFiles(path);
  if ((int)kept.size() <= kKeptFiles) return;
  std::vector<std::string> tablesElsewhere = {TableDigitsOf(savedText)};
  for (size_t i = kept.size() - kKeptFiles; i < kept.size(); i++)
    tablesElsewhere.push_back(TableDigitsOf(ReadWhole(folder + kept[i])));
  for (size_t i = kept.size() - kKeptFiles; i-- > 0;) {
    const std::string table = TableDigitsOf(ReadWhole(folder + kept[i]));
    const bool elsewhere = std::find(tablesElsewhere.begin(), tablesElsewhere.end(), table) != tablesElsewhere.end();
    if (table.empty() || table == factoryTable || elsewhere) {
      unlink((folder + kept[i]).c_str());
    } else {
      tablesElsewhere.push_back(table);  // the only copy stays; an older copy of it may go
    }
  }
}

// Keeps the file at `path` under a dated name of its own: a second name for it
// when the folder allows one, else a copy, else the file itself moves aside.
bool KeepUnreadFile(const std::string& path, std::string* kept) {
  char* real = realpath(path.c_str(), nullptr);  // a link's target is what is kept
  const std::string file = real ? real : path;
  std::free(real);
  std::string folder, base;
  SplitPath(path, &folder, &base);
  const std::vector<std::string> before = ListKeptFiles(path);
  for (int attempt = 0; attempt < 100; attempt++) {
    *kept = DatedName(path, attempt);
    // The newest of all, even within one second: a name freed by a removal is not
    // taken again.
    if (!before.empty() && before.back() != base + ".bak" && !KeptBefore(before.back(), kept->substr(folder.size())))
      continue;
    if (link(file.c_str(), kept->c_str()) == 0) return true;
    if (errno == EEXIST) continue;
    FileBytes bytes;
    std::string why;
    if (ReadBoundedFile(file.c_str(), 1 << 24, &bytes) == kFileRead && !bytes.cutShort &&
        ReplaceFile(kept->c_str(), std::string(bytes.bytes.begin(), bytes.bytes.end()), &why))
      return true;
    struct stat st;
    if (stat(kept->c_str(), &st) == 0) continue;
    if (rename(file.c_str(), kept->c_str()) == 0 || errno == ENOENT) return true;
    return false;
  }
  errno = EEXIST;
  return false;
}

// What the player is told, in words of the game: the reason in a few words and the
// folder, the home folder written as "~".
std::string NoticeFor(const std::string& path, int error) {
  const char* reason;
  switch (error) {
    case ENOSPC: reason = "the disk is full"; break;
    case EDQUOT: reason = "the disk quota is used up"; break;
    case EROFS: reason = "the disk is read-only"; break;
    case EACCES:
    case EPERM: reason = "the folder may not be written"; break;
    case ENOTDIR: reason = "a file stands where the folder should be"; break;
    case ENOENT: reason = "the folder cannot be made"; break;
    case EIO: reason = "the disk failed"; break;
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY: reason = "something stands in the way of the file"; break;
    default: reason = std::strerror(error); break;
  }
  const size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/' && home[1] != '\0') {
    std::string prefix = home;
    if (prefix.back() == '/') prefix.pop_back();
    if (folder.compare(0, prefix.size(), prefix) == 0 && (folder.size() == prefix.size() || folder[prefix.size()] == '/'))
      folder = "~" + folder.substr(prefix.size());
  }
  return std::string("Your scores could not be saved: ") + reason + " (" + folder + ")";
}

std::string failureNotice;
int failureCount = 0;  // runs of failures, each after a save that went through

void SaveFailed(const std::string& path, const std::string& why, int error) {
  if (!failing) {
    failureCount++;
    failureNotice = NoticeFor(path, error);
  }
  failing = true;
  failedAtTick = MTickCount();
  if (failureSaid == why) return;  // said once, not at every try
  failureSaid = why;
  std::fprintf(stderr, "Quarvel: the preferences could not be saved to %s: %s\n", path.c_str(), why.c_str());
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
  if (how == kFileRead) {
    const long length = (long)file.bytes.size();
    file.bytes.push_back(0);  // keeps the text terminated
    Records read = CurrentRecords();
    bool comboSound = false;
    const unsigned found = DecodeRecords(file.bytes.data(), length, &read, &comboSound);
    if (found & (1u << kMusicEntry)) musicOn = read.music;
    if (found & (1u << kSoundEntry)) soundOn = read.sound;
    if (found & (1u << kKeysEntry)) std::memcpy(playerKeys, read.keys, sizeof playerKeys);
    if (found & (1u << kTableEntry)) std::memcpy(scores, read.table, sizeof scores);
    if (found & (1u << kComboEntry)) best = comboSound ? read.combo : defaultBest;
    int entries = 0;
    for (int e = 0; e < kEntries; e++) entries += (found >> e) & 1;
    if (found != kAllEntries) {
      // Something the file may hold could not be read: it is said, and kept.
      std::fprintf(stderr, "Quarvel: the preferences %s hold %d of the %d settings in a form the game reads%s; %s\n",
                   path, entries, (int)kEntries, file.cutShort ? " within their first 65536 bytes" : "", kKeptNote);
      keepBeforeSaving = path;
    }
  } else if (how != kFileAbsent) {
    // There is a file, and the player's records may be in it: it is kept aside
    // before anything is saved over it.
    std::fprintf(stderr, "Quarvel: cannot read the preferences %s: %s; %s\n", path,
                 how == kFileNotRegular ? "it is not a regular file" : std::strerror(file.error), kKeptNote);
    keepBeforeSaving = path;
  }
  synced = CurrentRecords();
  haveSynced = true;
}

void SavePrefs() {
  KeepDisplayModeSaved(true);
  const std::string path = PreferenceData("Preferences", 0, ".ini");
  // What the file holds now, merged with what this game holds.
  const Records now = CurrentRecords();
  Records out = now;
  FileBytes file;
  const FileReading how = ReadBoundedFile(path.c_str(), kPrefsBufferSize, &file);
  if (how == kFileRead) {
    const long length = (long)file.bytes.size();
    file.bytes.push_back(0);
    Records disk = now;
    bool comboSound = false;
    const unsigned found = DecodeRecords(file.bytes.data(), length, &disk, &comboSound);
    if (haveSynced) {
      if ((found & (1u << kMusicEntry)) && now.music == synced.music) out.music = disk.music;
      if ((found & (1u << kSoundEntry)) && now.sound == synced.sound) out.sound = disk.sound;
      if ((found & (1u << kKeysEntry)) && std::memcmp(now.keys, synced.keys, sizeof now.keys) == 0)
        std::memcpy(out.keys, disk.keys, sizeof out.keys);
    }
    if (found & (1u << kTableEntry)) MergeTables(now.table, disk.table, out.table);
    if ((found & (1u << kComboEntry)) && comboSound && disk.combo.value > now.combo.value) out.combo = disk.combo;
    // A file changed since it was read, now with less in it than the game reads, is
    // kept too.
    if (found != kAllEntries) keepBeforeSaving = path;
  } else if (how != kFileAbsent) {
    keepBeforeSaving = path;
  }
  // The table and the combo are records: the game shows what both copies made.
  std::memcpy(scores, out.table, sizeof scores);
  best = out.combo;
  const std::string text = RecordsText(out);
  if (how == kFileRead && keepBeforeSaving != path &&
      std::string(file.bytes.begin(), file.bytes.end() - 1) == text) {
    // The file holds all of it already: it is left as it is.
    failing = false;
    failureSaid.clear();
    synced = CurrentRecords();
    haveSynced = true;
    return;
  }

  if (keepBeforeSaving == path) {
    // The file this run could not read stays beside the new one, under a name of its own.
    std::string kept;
    if (!KeepUnreadFile(path, &kept)) {
      const int error = errno;
      SaveFailed(path, std::string("cannot keep the old file as ") + kept + ": " + std::strerror(error) +
                           "; the preferences are not saved over it", error);
      return;
    }
    keepBeforeSaving.clear();
    RemoveOldKeptFiles(path, text);
  }

  std::string why;
  int error = 0;
  if (!ReplaceFile(path.c_str(), text, &why, &error)) {
    SaveFailed(path, why, error);
    return;
  }
  if (failing) std::fprintf(stderr, "Quarvel: the preferences are saved to %s again\n", path.c_str());
  failing = false;
  failureSaid.clear();
  synced = CurrentRecords();
  haveSynced = true;
}

void KeepPrefsSaved() {
  KeepDisplayModeSaved(false);
  if (!RecordsChanged()) return;
  if (failing && MTickCount() - failedAtTick < kRetryTicks) return;
  SavePrefs();
}

bool PrefsSaveFailing() { return failing; }

const char* PrefsFailureNotice(int* failure) {
  if (failure) *failure = failureCount;
  return failing ? failureNotice.c_str() : nullptr;
}
