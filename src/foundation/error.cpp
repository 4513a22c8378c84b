// The one fatal-error path.
#include "foundation/error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

  // A message may name a file of any length.
  static std::string text;
  text = "Sorry, a critical error has occurred. Please report the following error message:\n    ";
  text += message;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (errorBoxHook) errorBoxHook("Quarvel", text.c_str());
  if (errorLastWords) errorLastWords();
  // A fatal error is never reported as success.
  std::exit(1);
}
