// Screen geometry shared by the whole game: rectangles, points and colours.
#pragma once

#include <cstdint>

// A screen rectangle; bottom and right are outside it.
struct MRect {
  short top;
  short left;
  short bottom;
  short right;
};

// A screen point: v is the row, h the column.
struct MPoint {
  short v;
  short h;
};

// Named in the fades' signatures only; nothing reads it.
struct MRGBColor {
  unsigned short red;
  unsigned short green;
  unsigned short blue;
};

// A key of the keyboard as the platform numbers it (SDL's key codes), kept in 32 bits.
using MKey = int32_t;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A board: columns by rows of candy cells, each cell 24 x 24 pixels.
constexpr int kGridAcross = 6;   // columns 0..5
constexpr int kGridDown = 13;    // rows 0..12; row 0 is hidden above the window
constexpr int kBlobHorizSize = 24;
constexpr int kBlobVertSize = 24;

// Phases of a glow's pulse (the portrait's glows, the board hints).
constexpr int kGlowPhases = 30;

void UnionMRect(const MRect* a, const MRect* b, MRect* out);
void OffsetMRect(MRect* r, int h, int v);
bool MPointInMRect(MPoint p, const MRect* r);
short min(short a, short b);
short max(short a, short b);
void CenterRectOnScreen(MRect* r, double fx, double fy);
// A pair of windows of one size (`zero`, at the origin, `height` x `width`), one for
// each board, placed at `leftX` and `rightX` across and `y` down the screen.
void PlaceWindowPair(MRect* zero, MRect pair[2], short height, short width, double leftX, double rightX, double y);
