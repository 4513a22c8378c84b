// Small effects that keep the boards alive: hint glows, fading scorch marks
// and candies that blink now and then.
#pragma once

#include "foundation/match.h"

inline auto& hintTime = match.hintTime;
inline auto& fadeCharTime = match.fadeCharTime;
inline auto& boredTime = match.boredTime;
inline auto& hintGlow = match.hintGlow;  // phase of the glow pulse, 0..29
extern const int glowColors[9][3];    // by cell code; also the score popup colours

void ChooseGlowingBlobs(int p);
void ConsiderGlow(int p, int colour, int x, int y);
void GlowBlobs(int p);
void FadeCharred(int p);
void BlinkBored(int p);
