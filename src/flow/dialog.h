// The dialog framework: every dialog grows a translucent, rounded box out of the
// middle of the screen, washes it with four slowly turning corner colours taken
// from the board picture, fades the logo in and lets its page draw and answer
// input, then shrinks away and leaves the screen exactly as it found it.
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
  kTextLightGray = 5,
  kTextLit = 6  // the item under the pointer or the keys' focus
};

// One place of a page that answers the mouse: the item it stands for, the area
// that lights up and takes the click, and where its text starts; a text of row -1
// draws nothing. Both the page's drawing and its hit-testing read the same table.
struct DialogArea {
  int item;
  MRect hot;
  MPoint text;
};
// The item of the first area under the mouse, or kItemNone.
int DialogItemAt(const DialogArea* areas, int count, MPoint mouse);

// The keys' focus on a page: an index into its `count` items laid out in rows of
// `columns`, or -1 for none. The arrows move it across and down the rows (the first
// arrow pressed puts it on the first item), Tab to the next item, round to the first.
// Returns true when the key chooses the focused item: Return, the keypad's Enter or
// Space.
bool MoveDialogFocus(int count, int columns, SDLKey key, int* focus);

// A page: draw(item, shade) and select(item, typed, key), which returns true to
// close the dialog; the tall box (controls) or the normal one; the logo or not.
struct DialogPage {
  int id;
  void (*draw)(int* item, int shade);
  bool (*select)(int* item, unsigned char typed, SDLKey key);
  bool tall;
  bool logo;
};

// Runs one dialog box with its page until the page closes it and the box has
// shrunk away; returns the item it ended with (kItemNone when nothing opened).
int RunDialog(const DialogPage* page);

// What the pages draw into and with while a dialog is open.
extern SDL_Surface* dialogSurface;
extern VuzodovuRove* smallFont;
extern VuzodovuRove* tinyFont;
extern VuzodovuRove* bigFont;
extern VuzodovuRove* dashedLineFont;
extern VuzodovuRove* continueFont;

// How far the open box covers the picture behind it, in 32nds: a glimpse of the game
// stays, too faint to fight with the labels.
constexpr int kBoxWeight = 31;
// Darkens a ring colour (three channels 0..31), keeping its hue, to a deep tint that
// light text reads on, whatever the stage.
void DeepenColor(float* rgb);

// One frame of the box: *rect holds the previous box on entry, the new one on
// return; true once the stage has reached its last step.
bool DrawDialogBox(bool tall, int stage, int* step, int increment, float* colorWrap, float colorInc,
                   MRect* rect);
void DrawDialogCursor(MRect* box, int* shade);
void DrawDialogLogo(MRect* box, int shade);
MPoint DrawRainbowText(VuzodovuRove* font, const char* text, MPoint at, float phase, int mode);
void ItsTimeToRedraw();

