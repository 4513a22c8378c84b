// Typefaces rendered with FreeType into coverage planes.
#pragma once

#include <string>

#include "canvas.h"

enum Typeface {
  kFaceRounded,      // Comfortaa Bold: friendly headings and the menu
  kFaceRoundedSoft,  // Quicksand Bold: body text
  kFaceCondensed,    // Dosis ExtraBold: digits and narrow cells
  kFaceSans,         // DejaVu Sans Bold: tiny text that must stay readable
  kFaceComic,        // Comic Neue Bold: the guide's speech
  kFaceScript,       // Lobster: the title and the logo
  kFaceCount
};

void InitText();
// One glyph's coverage; advance and the pen offset of the bitmap's origin.
struct Glyph {
  Plane ink;
  int left = 0;     // bitmap left relative to the pen
  int top = 0;      // bitmap top relative to the baseline (positive is up)
  int advance = 0;  // pixels
};
Glyph RenderGlyph(Typeface face, int pixelSize, unsigned long code);
// Width of a text line in pixels.
int MeasureText(Typeface face, int pixelSize, const std::string& text);
// Ascender of the face at a size, in pixels.
int FaceAscent(Typeface face, int pixelSize);
// Adds the text's coverage into a plane with its baseline at y, pen starting at x.
void TextToPlane(Plane& p, Typeface face, int pixelSize, const std::string& text, int x, int baseline);
// Draws text on a canvas: optional outline and soft shadow, then the fill.
void DrawText(Canvas& cv, Typeface face, int pixelSize, const std::string& text, int x, int baseline, RGB fill,
              float outline = 0, RGB outlineColor = RGB{0, 0, 0}, int shadow = 0);
// The same, centred on cx.
void DrawTextCentred(Canvas& cv, Typeface face, int pixelSize, const std::string& text, int cx, int baseline,
                     RGB fill, float outline = 0, RGB outlineColor = RGB{0, 0, 0}, int shadow = 0);
// Grows a coverage plane by r pixels (for outlines).
Plane Dilate(const Plane& p, float r);
