// The pause menu and the other dialogs as the game runs them: each opens its page
// in the dialog box, and what it ended with is carried out here.
#pragma once

#include "flow/dialog.h"

// Runs one dialog to its end, then carries out what its result asks for.
void HandleDialog(int id);
// Called, when set, as soon as the player chooses "End Game", before the closing pages.
extern void (*endGameHook)();
