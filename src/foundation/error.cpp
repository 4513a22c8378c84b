// The one fatal-error path.
#include <cstdio>
#include <cstdlib>

#include "foundation/ending.h"
#include "foundation/main.h"
#include "platform/MessageBox.h"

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
  ShowMessageBox("Quarvel", text);
  if (errorLastWords) errorLastWords();
  // A fatal error is never reported as success.
  std::exit(1);
}
