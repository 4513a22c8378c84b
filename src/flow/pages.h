// The dialogs' pages: the pause menu, the continue page, the name entry and the
// controls page. Each reads one table of areas for its drawing and its mouse.
#pragma once

#include <SDL.h>

#include "flow/dialog.h"

// The page of a dialog id, or null.
const DialogPage* FindDialogPage(int id);

// The continue page's countdown ran out (after 1000 ticks of the open page).
extern bool continueTimeOut;
// The pause menu offers only "Resume" and "End Game"; the other items show grayed
// (a game shared with another machine must not be changed from one side).
extern bool pauseOffersOnlyResumeAndEnd;
// The key field waiting for a key on the controls page: -1 none, else 0..7
// (player i & 1, action i >> 1).
extern int controlToReplace;

// Every opening of a dialog starts with no keys' focus: the pointer lights its item
// until an arrow or Tab is pressed, and moving the pointer again gives it back.
void ResetPageFocus();

// The pages: draw(item, shade) and select(item, typed, key) -> close.
void DrawPauseContents(int* item, int shade);
bool PauseSelected(int* item, unsigned char typed, SDLKey key);
void DrawContinueContents(int* item, int shade);
bool ContinueSelected(int* item, unsigned char typed, SDLKey key);
void DrawHiScoreContents(int* item, int shade);
bool HiScoreSelected(int* item, unsigned char typed, SDLKey key);
void DrawControlsContents(int* item, int shade);
bool ControlsSelected(int* item, unsigned char typed, SDLKey key);
