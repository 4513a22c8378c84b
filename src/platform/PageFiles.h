// Files passed between the game and the web page it runs in: a file handed to the
// player to save on their own machine, and a file the player dropped on the page.
// On the desktop there is no page: nothing is handed over and nothing is dropped
// (a replay file opens from the desktop through the command line instead).
#pragma once

#include <cstddef>

// True where a file can be handed to the player to save (the browser).
bool CanHandFilesOver();

// Hands the file at `path` to the player to save, under the name `name` (no folder).
// False when there is no page or the file could not be read.
bool HandFileOver(const char* path, const char* name);

// True while a file the player dropped on the page waits to be opened.
bool DroppedFileWaits();

// Takes the dropped file: its path among the game's files goes into `path` (at most
// `size` bytes with the terminating zero). False when none waits or the path does
// not fit.
bool TakeDroppedFile(char* path, size_t size);
