// The keyboard and mouse queries shared by every screen, waiting for release and
// for the focus, and the screen fades.
#pragma once

#include "foundation/MTypes.h"

bool AnyKeyIsPressed();
bool ControlKeyIsPressed();
bool OptionKeyIsPressed();
// Escape held; the game's preferences are saved first (through exitKeyHook).
bool ExitKeyIsPressed();
void WaitForRelease();
void WaitForRegainFocus();

void QuickFadeIn(MRGBColor* color);
void QuickFadeOut(MRGBColor* color);

// Called by ExitKeyIsPressed before it reads the keys; the game saves its preferences.
extern void (*exitKeyHook)();
