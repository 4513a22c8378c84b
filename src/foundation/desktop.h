// The game on the desktop: its command line, where it finds its data and keeps its
// configuration, and the window mode it remembers between runs.
#pragma once

#include <cstdio>
#include <string>

// Answers `--version` and `--help` on `out`, and any other argument with a complaint on
// `err`. Returns the exit status when the game should not start (0 after an answer, 2
// for an argument it does not know), or -1 to start the game.
int AnswerCommandLine(int argc, const char* const argv[], FILE* out, FILE* err);

// Sets `prefix` to the data folder, ending in '/', and tells
// whether the game is installed. A game run from its build folder or an unpacked folder
// has its data beside it in `Quarvel-Data/`; an installed game, as in `/usr/games/`, has
// them in `share/games/quarvel/` under the executable folder's parent, as in
// `/usr/share/games/quarvel/`. When neither is there the data are looked for beside the
// game, whose messages then name that folder. An unknown executable folder ("") leaves
// the prefix empty: the current folder.
bool ChooseDataFolder(const char* executableFolder, std::string* prefix);

// Sets `prefix` to the configuration folder, ending in '/',
// and creates the folder. An installed game keeps it in `$XDG_CONFIG_HOME/quarvel/`, or
// `~/.config/quarvel/` when the variable is unset, whoever runs it. A game that is not
// installed keeps it beside itself in `Configuration/` while the executable's folder
// (ending in '/') is writable, and in the user's folder above when it is not. An unknown
// executable folder ("") leaves the prefix empty: the current folder.
void ChooseConfigurationFolder(const char* executableFolder, bool installed, std::string* prefix);

// `Display.ini` beside the preferences holds the line "fullscreen: yes" or "fullscreen:
// no" and, once the player has resized the window, "window: W x H".
bool LoadDisplayMode();  // true (full screen) when the file is missing or unreadable
void SaveDisplayMode(bool fullScreen);
// A mode whose save failed is saved again: every few seconds, or at once when `now`.
void KeepDisplayModeSaved(bool now);
bool LoadWindowSize(int* w, int* h);  // the size read by LoadDisplayMode, if there was one
void SaveWindowSize(int w, int h);
