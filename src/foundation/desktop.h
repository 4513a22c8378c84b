// The game on the desktop: where it keeps its configuration, and the window mode it
// remembers between runs.
#pragma once

// Fills `prefix` (kPathBufferSize bytes) with the configuration folder, ending in '/',
// and creates the folder. While the executable's folder (ending in '/') is writable, the
// configuration stays beside the game in `Configuration/`; when it is not (an installed
// game), it is `$XDG_CONFIG_HOME/quarvel/`, or `~/.config/quarvel/` when the variable is
// unset. An unknown executable folder ("") leaves the prefix empty: the current folder.
void ChooseConfigurationFolder(const char* executableFolder, char* prefix);

// `Display.ini` beside the preferences holds one line, "fullscreen: yes" or "fullscreen: no".
bool LoadDisplayMode();  // true (full screen) when the file is missing or unreadable
void SaveDisplayMode(bool fullScreen);
