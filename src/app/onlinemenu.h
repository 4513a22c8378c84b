// The choice behind "2 Players" in the start menu: the same keyboard, hosting an
// online match, joining one or going back, with the text entry of the address to join.
#pragma once

#include "foundation/MTypes.h"

// Runs the choice; returns 0 for the same keyboard, 1 when an online match has
// begun, -1 to go back to the start menu.
int ChooseTwoPlayerGame();

// A panel over the backdrop in the dialogs' look: a title, lines of text, the line
// `lit` (or -1) lit, a note (or null) on how to go on, and the pointer when
// `pointer` is set. Tells where each line stands.
void ShowOnlinePanel(const char* title, const char* const* lines, int count, int lit, bool pointer,
                     const char* note, MRect* lineRects);
