// The choice behind "2 Players" in the start menu: the same keyboard, hosting an
// online match, joining one or going back, with the text entry of the address to join.
#pragma once

#include "foundation/MTypes.h"

// Runs the choice; returns 0 for the same keyboard, 1 when an online match has
// begun, -1 to go back to the start menu.
int ChooseTwoPlayerGame();

// One of a panel's lines chosen with the pointer, the keys (or a pad's d-pad, typed
// as arrows) or its number, `note` under them; -1 when the player went back (Escape
// or the last line), -3 as soon as `goOn` (asked on every pass) says no.
int ChooseFromPanelWhile(const char* title, const char* const* lines, int count, const char* note, bool (*goOn)());

// A panel over the backdrop in the dialogs' look: a title, lines of text, the line
// `lit` (or -1) lit, a note (or null) on how to go on, and the pointer when
// `pointer` is set. Tells where each line stands.
void ShowOnlinePanel(const char* title, const char* const* lines, int count, int lit, bool pointer,
                     const char* note, MRect* lineRects);
