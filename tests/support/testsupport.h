// Support shared by the tests: headless SDL on the virtual clock, scripted input,
// the generated data and a scratch configuration folder.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Starts SDL once per test binary on the dummy drivers, installs the game's event
// filter, points the data prefix at the generated data (QUARVEL_TEST_DATA) and the
// configuration prefix at a fresh scratch folder, and turns the virtual clock and
// scripted input on.
void StartHeadlessSDL();

// Opens the headless display and the game's own screen (`frontSurface`) once.
void OpenHeadlessScreen();

// Loads every resource of the game from the generated data, once per test binary.
void LoadGameResources();

// Lets go of every scripted key, pad and the mouse button.
void ReleaseScriptedInput();

// A scene of the whole game: headless SDL, every resource loaded, the scripted input
// let go and the game not finished.
void StartGameScene();

// Plays frames of the real main loop, one per tick of the virtual clock, until
// `ticks` have passed, the game has ended or it went back to the start menu.
void PlayTicks(unsigned int ticks);

// The scratch configuration folder (ends with '/').
const std::string& ScratchFolder();

// Sets the virtual clock to the first millisecond at which MTickCount() reads `tick`.
void SetTickCount(unsigned int tick);
// Moves the virtual clock on until MTickCount() has advanced by `ticks`.
void AdvanceTicks(unsigned int ticks);

// What `run` writes to standard error while it runs.
std::string StandardErrorOf(void (*run)(void*), void* with);
template <class Run>
std::string StandardErrorOf(Run run) {
  return StandardErrorOf([](void* r) { (*static_cast<Run*>(r))(); }, &run);
}

// The names of the unreadable preferences files kept in a folder, oldest first.
std::vector<std::string> KeptPreferenceBackups(const std::string& folder);

// Writes what the player sees (the display surface) to a BMP file.
bool SaveScreenshot(const std::string& path);
