// The desktop has no page around the game: no file is handed over or dropped.
#include "platform/PageFiles.h"

bool CanHandFilesOver() { return false; }

bool HandFileOver(const char* path, const char* name) {
  (void)path;
  (void)name;
  return false;
}

bool DroppedFileWaits() { return false; }

bool TakeDroppedFile(char* path, size_t size) {
  if (size > 0) path[0] = '\0';
  return false;
}
