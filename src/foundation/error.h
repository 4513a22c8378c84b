// The one fatal-error path.
#pragma once

// Writes the message to standard error, shows it in the error box when a box has
// been installed, and ends the process with status 1.
[[noreturn]] void Error(const char* message);

// Shows the fatal-error text to the player (the start-up installs the X11 box);
// null writes to standard error alone.
extern void (*errorBoxHook)(const char* title, const char* text);
