// The Replays folder of the configuration folder: every match the game recorded, one
// file each, named by the moment the match began so that the names sort oldest
// first. The newest kReplaysKept are kept; a replay the player marked to keep is
// never removed (its name carries kKeptMark before the extension).
#pragma once

#include <string>
#include <vector>

#include "foundation/replayfile.h"

constexpr int kReplaysKept = 50;
constexpr char kKeptMark[] = " (kept)";

// The folder, ending with '/'.
std::string ReplayFolder();

// Writes a replay into the folder under a new name from its date and kind, then
// removes the oldest unmarked replays beyond kReplaysKept. The path written is put
// in `path` when given. False, with `why`, when it could not be written.
bool KeepReplay(const Replay& replay, std::string* path, std::string* why);

// Removes the oldest unmarked replays beyond `kept`.
void PruneReplays(int kept);

// One file of the folder, as the Replays page lists it.
struct ReplayEntry {
  std::string path;
  bool kept = false;
  ReplayReading reading = kReplayUnreadable;
  std::string why;  // what is wrong, when it does not play
  Replay replay;    // what could be read of it
};

// Every replay of the folder, newest first, each read (bounded, checked).
std::vector<ReplayEntry> ListReplays();

// Marks a replay to keep, or takes the mark away: the file is renamed. The new path
// is put in `path`. False when it could not be renamed.
bool MarkReplayKept(std::string* path, bool keep);
bool ReplayIsMarkedKept(const std::string& path);
