/*
 * Hooks Xlib's I/O error handler to run a stored callback and then leave through _exit.
 */
#include "platform/DisplayWatch.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

void (*s_lastWords)() = nullptr;

int OnLostDisplay(Display*) {
  static bool ending = false;
  if (!ending) {
    // Set before the call, so a loss inside lastWords cannot re-enter it.
    ending = true;
    if (s_lastWords) s_lastWords();
  }
  std::fputs("Quarvel: the connection to the display was lost\n", stderr);
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void WatchForLostDisplay(void (*lastWords)()) {
  s_lastWords = lastWords;
  XSetIOErrorHandler(OnLostDisplay);
}
