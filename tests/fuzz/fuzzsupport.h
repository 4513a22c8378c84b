// Shared by the fuzz targets: the game started headless on the virtual clock with
// its resources loaded, a private copy of the data folder whose files a target may
// replace, and a way to see the fatal-error path taken without ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fatal-error path, thrown instead of ending the process while a target runs.
struct FatalError {
  std::string message;
};

// Starts SDL on the dummy drivers as the tests do; the scratch configuration
// folder that makes goes, with everything in it, when the process ends.
void StartHeadlessFuzz();

// Makes a folder of this process's own under `parent` (TMPDIR, or /tmp, when
// empty); it goes, with everything in it, when the process ends. Empty when it
// cannot be made.
std::string MakeRunFolder(const std::string& parent = "");

// Starts SDL on the dummy drivers, points the data prefix at a private copy of
// the generated data, and loads every resource once.
void FuzzStartGame();

// Replaces data file `name` (e.g. "PICT_200.png") of the private folder with `bytes`;
// RestoreDataFile puts the generated file back.
void PutDataFile(const std::string& name, const void* bytes, size_t size);
void RestoreDataFile(const std::string& name);
// Removes both spellings of picture id, so that only the one put afterwards counts.
void RemovePicture(int id);

// Removes the preferences files a save kept aside (unreadable ones, under dated
// names) from the configuration folder, so that a campaign does not pile them up.
void RemoveKeptPreferences();

// A PNG of w x h pixels, 8-bit gray (channels 1) or RGB (channels 3), rows top
// first; `pixels` is repeated to fill it.
std::vector<uint8_t> MakePNG(int w, int h, int channels, const uint8_t* pixels, size_t size);

// Runs `body`; returns false and keeps the message when it ended in the fatal-error path.
template <typename Body>
bool SurvivesOrFails(Body body, std::string* message) {
  try {
    body();
    return true;
  } catch (const FatalError& e) {
    if (message) *message = e.message;
    return false;
  }
}

// Stops the run with a report when a check fails.
void FuzzCheck(bool ok, const char* what);
