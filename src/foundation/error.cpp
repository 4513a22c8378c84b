// The one fatal-error path.
#include "foundation/error.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/ending.h"

void (*errorBoxHook)(const char* title, const char* text) = nullptr;

void (*errorLastWords)() = nullptr;

void Error(const char* message) {
  static bool reporting = false;
  if (reporting) std::_Exit(1);  // a failure while reporting a failure
  reporting = true;
  // The box waits for the player; a signal from now on ends the game at once.
  EndAtOnceOnSignal();
  RunFatalErrorHook();

  char text[1024];
  std::snprintf(text, sizeof text,
                "Sorry, a critical error has occurred. Please report the following error message:\n    %s", message);
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  if (errorBoxHook) errorBoxHook("Quarvel", text);
  if (errorLastWords) errorLastWords();
  // A fatal error is never reported as success.
  std::exit(1);
}
