// The fatal-error message in the browser: the page shows it in place of the game.
#include <emscripten.h>

#include "platform/MessageBox.h"

EM_JS(void, ShowMessageInPage, (const char* title, const char* text), {
  var page = Module['quarvelPage'];
  if (page) page.fatal(UTF8ToString(text));
});

void ShowMessageBox(const char* title, const char* text) { ShowMessageInPage(title, text); }
