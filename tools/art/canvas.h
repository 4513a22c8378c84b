// Drawing helpers of the picture generator: floating-point RGB canvases, coverage
// planes, signed-distance shapes, deterministic noise and the file writers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct RGB {
  float r, g, b;
};

inline RGB Rgb8(int r, int g, int b) { return RGB{r / 255.0f, g / 255.0f, b / 255.0f}; }
inline RGB Mix(RGB a, RGB b, float t) {
  return RGB{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline RGB Scale(RGB a, float k) { return RGB{a.r * k, a.g * k, a.b * k}; }
inline RGB Add(RGB a, RGB b) { return RGB{a.r + b.r, a.g + b.g, a.b + b.b}; }
inline float Len(float x, float y) { return std::sqrt(x * x + y * y); }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Coverage of a pixel whose centre lies at signed distance d (pixels) from an edge.
inline float Cover(float d) { return Clamp01(0.5f - d); }
RGB Hsv(float h, float s, float v);  // h in turns (0..1)
RGB Lighten(RGB c, float t);         // toward white
RGB Darken(RGB c, float t);          // toward black

// A colour picture.
struct Canvas {
  int w = 0, h = 0;
  std::vector<RGB> px;
  Canvas() = default;
  Canvas(int width, int height, RGB fill = RGB{1, 1, 1}) : w(width), h(height), px((size_t)width * height, fill) {}
  RGB& at(int x, int y) { return px[(size_t)y * w + x]; }
  const RGB& at(int x, int y) const { return px[(size_t)y * w + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  void blend(int x, int y, RGB c, float a) {
    if (a <= 0 || !inside(x, y)) return;
    RGB& d = at(x, y);
    d = Mix(d, c, a > 1 ? 1 : a);
  }
};

// A coverage (or ink, or alpha) plane, 0..1.
struct Plane {
  int w = 0, h = 0;
  std::vector<float> v;
  Plane() = default;
  Plane(int width, int height, float fill = 0) : w(width), h(height), v((size_t)width * height, fill) {}
  float& at(int x, int y) { return v[(size_t)y * w + x]; }
  float at(int x, int y) const { return v[(size_t)y * w + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  float get(int x, int y) const { return inside(x, y) ? at(x, y) : 0.0f; }
  void max(int x, int y, float a) {
    if (inside(x, y) && a > at(x, y)) at(x, y) = a;
  }
};

// ---- Signed distances (negative inside), in pixels ---------------------------------
float SdCircle(float x, float y, float cx, float cy, float r);
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float radius);
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r);
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry);
float SdStar(float x, float y, float cx, float cy, float r, float inner, int points, float turn);
float SdHeart(float x, float y, float cx, float cy, float size);
float SdTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy);
float SdPolygon(float x, float y, const float* xy, int n);
inline float SdUnion(float a, float b) { return a < b ? a : b; }
inline float SdCut(float a, float b) { return a > -b ? a : -b; }
float SdSmoothUnion(float a, float b, float k);

// ---- Deterministic noise --------------------------------------------------------
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float ValueNoise(float x, float y, uint32_t seed);
float Fbm(float x, float y, uint32_t seed, int octaves);

// ---- Drawing on canvases ------------------------------------------------------------
// Paints c wherever the shape function gives a negative distance, antialiased.
template <class F>
void PaintShape(Canvas& cv, RGB c, float alpha, int x0, int y0, int x1, int y1, F sd) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > cv.w) x1 = cv.w;
  if (y1 > cv.h) y1 = cv.h;
  // Blocks of 8 x 8 whose centre lies far outside the shape are skipped (the shapes'
  // distances change by at most about one and a half pixels per pixel).
  for (int by = y0; by < y1; by += 8)
    for (int bx = x0; bx < x1; bx += 8) {
      if (sd(bx + 4.0f, by + 4.0f) > 9.0f) continue;
      for (int y = by; y < by + 8 && y < y1; y++)
        for (int x = bx; x < bx + 8 && x < x1; x++) {
          float a = Cover(sd(x + 0.5f, y + 0.5f));
          if (a > 0) cv.blend(x, y, c, a * alpha);
        }
    }
}
void FillCircle(Canvas& cv, float cx, float cy, float r, RGB c, float alpha = 1);
void FillRoundRect(Canvas& cv, float l, float t, float r, float b, float radius, RGB c, float alpha = 1);
void FillRect(Canvas& cv, int l, int t, int r, int b, RGB c);
void VerticalGradient(Canvas& cv, int l, int t, int r, int b, RGB top, RGB bottom);
void StrokeCircle(Canvas& cv, float cx, float cy, float r, float width, RGB c, float alpha = 1);
void DrawLine(Canvas& cv, float ax, float ay, float bx, float by, float width, RGB c, float alpha = 1);
void FillStar(Canvas& cv, float cx, float cy, float r, float inner, int points, float turn, RGB c, float alpha = 1);
// Paints a coverage plane onto a canvas at (ox, oy) in colour c.
void PaintPlane(Canvas& cv, const Plane& p, int ox, int oy, RGB c, float alpha = 1);
// Copies a region of one canvas into another.
void Blit(Canvas& dst, const Canvas& src, int dx, int dy);
// A soft glossy sphere-like candy dot used by screens and icons.
void DrawCandyBall(Canvas& cv, float cx, float cy, float r, RGB base, int mark);
void Vignette(Canvas& cv, float strength);
// Softens a rectangle of a picture (cut to it) with three passes of a box blur.
void BlurRegion(Canvas& cv, int l, int t, int r, int b, int radius);

// ---- Files --------------------------------------------------------------------------
// 24-bit RGB PNG, each channel at the six bits the game's screens keep.
void WriteColorPng(const std::string& path, const Canvas& cv, int level = 9);
// 32-bit RGBA PNG: the colours with a coverage plane as their opacity.
void WriteRgbaPng(const std::string& path, const Canvas& cv, const Plane& alpha);
// 8-bit palettized mask: entry 0 black (in the mask), all others white (out).
void WriteMaskPng(const std::string& path, const Plane& in);
// 8-bit palettized font picture with the inverted gray palette (entry i = 255 - i).
void WriteInkPng(const std::string& path, int w, int h, const std::vector<uint8_t>& ink);
// Windows bitmap through SDL's writer.
void WriteBmp(const std::string& path, const Canvas& cv);
void ArtError(const std::string& message);
