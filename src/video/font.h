// Bitmap fonts: eleven pictures whose bottom row is a ruler marking the glyph
// cells. Text is measured and drawn glyph by glyph into the current surface.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

enum {
  picFont = 250,
  picHiScoreFont = 251,
  picContinueFont = 252,
  picBalloonFont = 253,
  picZapFont = 254,
  picZapOutlineFont = 255,
  picVictoryFont = 256,
  picStarFont = 257,
  picTinyFont = 258,
  picDashedLineFont = 259,
  picBatsuFont = 260
};

struct VuzodovuRove {
  SDL_Surface* surface;  // 8-bit, inverted grays: 0 no ink, 255 full ink
  int width[256];        // glyph width by character byte, 0 when absent
  int across[256];       // x of the glyph's first column in the picture
};

void InitFont();
// A font picture that is missing, cannot be read whole or whose ruler runs out ends
// the game with "LoadFont: files are missing or corrupt", the file and what is wrong.
VuzodovuRove* LoadFont(VuzodovuRove* font, int pictureNumber, const unsigned char* characters);
VuzodovuRove* GetFont(int number);
int GetTextWidth(VuzodovuRove* font, const char* text);

// Draws glyph c at `at` (top-left) in colour (r, g, b), with a drop shadow `shadow`
// pixels right and down when shadow is not 0, then advances at->h by its width.
void SurfaceBlitCharacter(VuzodovuRove* font, unsigned char c, MPoint* at, int r, int g, int b,
                          int shadow);
// The glyph at strength weight / 32 (0..31), no shadow; weight 0 leaves `at` alone.
void SurfaceBlitWeightedCharacter(VuzodovuRove* font, unsigned char c, MPoint* at, int r, int g,
                                  int b, int weight);
