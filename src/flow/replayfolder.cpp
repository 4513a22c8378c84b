#include "flow/replayfolder.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/fileio.h"
#include "foundation/files.h"

namespace {

constexpr char kFolderName[] = "Replays";
// A folder holds at most this many files the page reads: the rest is not looked at.
constexpr size_t kMostListed = 1000;

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

const char* KindWord(uint8_t kind) {
  switch (kind) {
    case kReplayOnePlayer: return "1 Player";
    case kReplayTwoPlayers: return "2 Players";
    case kReplayOneBoard: return "Solitaire";
    case kReplayOnline: return "Online";
    default: return "Game";
  }
}

// The replay files' names in the folder, sorted: oldest first.
std::vector<std::string> ReplayNames() {
  std::vector<std::string> names;
  const std::string folder = ReplayFolder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || !EndsWith(name, kReplayExtension)) continue;
    names.push_back(name);
    if (names.size() >= 4 * kMostListed) break;
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// A folder written through to a store of its own (the browser's) hears of every file
// removed or renamed as it does of every file saved.
void TellTheStore(const std::string& path) {
  if (fileReplacedHook) fileReplacedHook(path.c_str());
}

bool NameIsKept(const std::string& name) {
  return EndsWith(name, (std::string(kKeptMark) + kReplayExtension).c_str());
}

}  // namespace

std::string ReplayFolder() { return PreferenceResource + kFolderName + "/"; }

bool ReplayIsMarkedKept(const std::string& path) { return NameIsKept(path); }

bool KeepReplay(const Replay& replay, std::string* path, std::string* why) {
  const time_t when = static_cast<time_t>(replay.date);
  struct tm utc;
  gmtime_r(&when, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d-%02d-%02d %s", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, KindWord(replay.kind));
  // Two matches begun in the same second (or a file in the way) get a number.
  std::string file;
  for (int n = 1; n < 100; n++) {
    file = ReplayFolder() + stamp + (n > 1 ? " " + std::to_string(n) : std::string()) + kReplayExtension;
    const std::string kept = file.substr(0, file.size() - std::strlen(kReplayExtension)) + kKeptMark + kReplayExtension;
    if (access(file.c_str(), F_OK) != 0 && access(kept.c_str(), F_OK) != 0) break;
  }
  if (!SaveReplay(file.c_str(), replay, why)) return false;
  if (path) *path = file;
  PruneReplays(kReplaysKept);
  return true;
}

void PruneReplays(int kept) {
  std::vector<std::string> names = ReplayNames();
  std::vector<std::string> loose;
  for (const std::string& name : names)
    if (!NameIsKept(name)) loose.push_back(name);
  const std::string folder = ReplayFolder();
  bool removed = false;
  for (size_t i = 0; i + static_cast<size_t>(kept) < loose.size(); i++)
    if (unlink((folder + loose[i]).c_str()) == 0) removed = true;
  if (removed) TellTheStore(folder);
}

std::vector<ReplayEntry> ListReplays() {
  std::vector<std::string> names = ReplayNames();
  std::vector<ReplayEntry> entries;
  const std::string folder = ReplayFolder();
  for (size_t i = names.size(); i-- > 0 && entries.size() < kMostListed;) {
    ReplayEntry e;
    e.path = folder + names[i];
    e.kept = NameIsKept(names[i]);
    e.reading = LoadReplay(e.path.c_str(), &e.replay, &e.why);
    entries.push_back(std::move(e));
  }
  // Newest first by the date each holds; the names' order where dates are equal.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ReplayEntry& a, const ReplayEntry& b) { return a.replay.date > b.replay.date; });
  return entries;
}

bool MarkReplayKept(std::string* path, bool keep) {
  if (NameIsKept(*path) == keep || !EndsWith(*path, kReplayExtension)) return NameIsKept(*path) == keep;
  const std::string base = path->substr(0, path->size() - std::strlen(kReplayExtension));
  std::string to;
  if (keep) {
    to = base + kKeptMark + kReplayExtension;
  } else {
    to = base.substr(0, base.size() - std::strlen(kKeptMark)) + kReplayExtension;
  }
  if (access(to.c_str(), F_OK) == 0) return false;
  if (rename(path->c_str(), to.c_str()) != 0) return false;
  *path = to;
  TellTheStore(to);
  return true;
}
