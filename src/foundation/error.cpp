// The one fatal-error path.
#include <cstdio>
#include <cstdlib>

#include "foundation/main.h"
#include "platform/MessageBox.h"

void Error(const char* message) {
  static bool reporting = false;
  if (reporting) std::_Exit(1);  // a failure while reporting a failure
  reporting = true;

  char text[1024];
  std::snprintf(text, sizeof text,
                "Sorry, a critical error has occurred. Please report the following error message:\n    %s", message);
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  ShowMessageBox("Quarvel", text);
  // A fatal error is never reported as success.
  std::exit(1);
}
