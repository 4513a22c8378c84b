// Small effects that keep the boards alive: hint glows, fading scorch marks
// and candies that blink now and then.
#pragma once

#include "board/state.h"
#include "foundation/match.h"

inline auto& hintTime = match.hintTime;
inline auto& fadeCharTime = match.fadeCharTime;
inline auto& boredTime = match.boredTime;
inline auto& hintGlow = match.hintGlow;  // phase of the glow pulse, 0..29
extern const int glowColors[9][3];    // by cell code; also the score popup colours

void ChooseGlowingBlobs(int p);
void ConsiderGlow(int p, int colour, int x, int y);
// Moves the hints' pulse on when it is due; true when it did (the glowing candies
// then show the new phase).
bool GlowBlobs(int p);
// The scorch marks fade a step when due while a pair falls; the cells whose mark
// faded (outside bouncing columns) are set in `faded`, when given.
void FadeCharred(int p, CellMask* faded = nullptr);
// Blinking candies open their eyes and others start to blink, when due; the cells
// that changed are set in `changed`, when given.
void BlinkBored(int p, CellMask* changed = nullptr);
