// In the browser the page does the handing over (a download the browser saves) and
// hears the drops; the game reads and writes the page's files through Emscripten's
// file system.
#include <emscripten.h>

#include "platform/PageFiles.h"

namespace {

EM_JS(int, PageCanHandFilesOver, (), {
  var page = Module['quarvelPage'];
  return page && page.handFileOver ? 1 : 0;
});

EM_JS(int, PageHandFileOver, (const char* path, const char* name), {
  var page = Module['quarvelPage'];
  if (!page || !page.handFileOver) return 0;
  try {
    var bytes = FS.readFile(UTF8ToString(path));
    return page.handFileOver(UTF8ToString(name), bytes) ? 1 : 0;
  } catch (err) {
    return 0;
  }
});

EM_JS(int, PageDroppedFileWaits, (), {
  var page = Module['quarvelPage'];
  return page && page.droppedFile && page.droppedFile() ? 1 : 0;
});

// The length of the path written, or -1 when none waits or it does not fit.
EM_JS(int, PageTakeDroppedFile, (char* path, int size), {
  var page = Module['quarvelPage'];
  var file = page && page.takeDroppedFile ? page.takeDroppedFile() : null;
  if (!file || lengthBytesUTF8(file) + 1 > size) return -1;
  return stringToUTF8(file, path, size);
});

}  // namespace

bool CanHandFilesOver() { return PageCanHandFilesOver() != 0; }

bool HandFileOver(const char* path, const char* name) { return PageHandFileOver(path, name) != 0; }

bool DroppedFileWaits() { return PageDroppedFileWaits() != 0; }

bool TakeDroppedFile(char* path, size_t size) {
  if (size == 0) return false;
  path[0] = '\0';
  const int limit = size > 4096 ? 4096 : static_cast<int>(size);
  return PageTakeDroppedFile(path, limit) >= 0;
}
