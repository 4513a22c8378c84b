// The tutorial's speech balloon on the screen: its white body with the tail, the text
// typed into it a character at a time, and the backdrop again when it goes.
#pragma once

struct VuzodovuRove;

extern VuzodovuRove* balloonFont;  // the balloon's face

// Loads the balloon's face, gives the rules the widths of its glyphs, and makes its
// surface, once the backdrop is there.
void InitBalloon();
// The name of the second key set's key in a slot, as the balloon says it.
const char* KeyNameOfSlot(int slot);
// Draws what the balloon's step left for the screen (balloonToShow), and forgets it.
void ShowBalloonStep();
