// The dialog framework: the growing, colour-turning box that every dialog runs
// in, the pause menu, and the continue, name-entry and controls pages.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

struct VuzodovuRove;

// Dialog ids, the argument of HandleDialog.
enum {
  kPauseDialog = 0,
  kHiScoreDialog = 1,
  kContinueDialog = 2,
  kControlsDialog = 4
};

// What a dialog ended with (dialogItem); -1 is none.
enum {
  kItemNone = -1,
  kItemMusic = 0,
  kItemEndGame = 1,
  kItemSound = 2,
  kItemHideGame = 3,
  kItemControls = 4,
  kItemResume = 5,
  kItemWarpSpot = 7,
  kItemWarp = 8,
  kItemContinue = 11,
  kItemKeyField = 13,  // 13..20: one per key field
  kItemOK = 21,
  kItemReset = 22
};

// Colour modes of DrawRainbowText.
enum {
  kTextRainbow = 0,
  kTextBrightRainbow = 1,
  kTextWhite = 2,
  kTextBlueGlow = 3,
  kTextGray = 4,
  kTextLightGray = 5
};

// The continue page's countdown ran out (after 1000 ticks of the open page).
extern bool continueTimeOut;
// The key field waiting for a key on the controls page: -1 none, else 0..7
// (player i & 1, action i >> 1).
extern int controlToReplace;

// Runs one dialog to its end, then carries out what its result asks for.
void HandleDialog(int id);

// One frame of the box: *rect holds the previous box on entry, the new one on
// return; true once the stage has reached its last step.
bool DrawDialogBox(bool tall, int stage, int* step, int increment, float* colorWrap, float colorInc,
                   MRect* rect);
void DrawDialogCursor(MRect* box, int* shade);
void DrawDialogLogo(MRect* box, int shade);
MPoint DrawRainbowText(VuzodovuRove* font, const char* text, MPoint at, float phase, int mode);
void ItsTimeToRedraw();

// The pages: draw(item, shade) and select(item, typed, key) -> close.
void DrawPauseContents(int* item, int shade);
bool PauseSelected(int* item, unsigned char typed, SDLKey key);
void DrawContinueContents(int* item, int shade);
bool ContinueSelected(int* item, unsigned char typed, SDLKey key);
void DrawHiScoreContents(int* item, int shade);
bool HiScoreSelected(int* item, unsigned char typed, SDLKey key);
void DrawControlsContents(int* item, int shade);
bool ControlsSelected(int* item, unsigned char typed, SDLKey key);
