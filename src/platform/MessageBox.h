// A small modal message box with one OK button, for the fatal-error path.
#pragma once

// Shows `text` in a box titled `title` and waits until the player closes it. Without an
// X display it returns at once.
void ShowMessageBox(const char* title, const char* text);
