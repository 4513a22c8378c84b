/*
 * Draws shapes, gradients, noise and blurs in floating-point colour and saves the results as PNG
 * or BMP. A shape is a function giving the signed distance from a point to its edge; the
 * antialiased fills hand such a function and a pixel box around the shape to PaintShape, which
 * turns distance into coverage and blends. Colours stay float until a writer rounds them to bytes.
 * No state is kept between calls, so pictures are built up on the caller's Canvas in painter's
 * order, and file failures end the program through ArtError.
 */
#include "canvas.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Does not return, so callers go on to use a file, surface or libpng pointer after their check
// without another branch. Because it leaves through exit, destructors of the caller's locals do
// not run.
void ArtError(const std::string& message) {
  std::fprintf(stderr, "quarvel_artgen: %s\n", message.c_str());
  std::exit(1);
}

RGB Hsv(float h, float s, float v) {
  // Wraps any hue into one turn, negative ones too: 1.25 and -0.75 both become 0.25. With s = v =
  // 1 that gives f = 1.5, sector 1, q = 0.5 and the colour (0.5, 1, 0).
  h = h - std::floor(h);
  float f = h * 6;
  int i = (int)f;
  float q = f - i;
  float p0 = v * (1 - s), p1 = v * (1 - s * q), p2 = v * (1 - s * (1 - q));
  // A tiny negative hue can round to exactly 1 after wrapping, which makes i 6; the modulo brings
  // it back to sector 0.
  switch (i % 6) {
    case 0: return RGB{v, p2, p0};
    case 1: return RGB{p1, v, p0};
    case 2: return RGB{p0, v, p2};
    case 3: return RGB{p0, p1, v};
    case 4: return RGB{p2, p0, v};
    default: return RGB{v, p0, p1};
  }
}
RGB Lighten(RGB c, float t) { return Mix(c, RGB{1, 1, 1}, t); }
RGB Darken(RGB c, float t) { return Mix(c, RGB{0, 0, 0}, t); }

// ---- Signed distances -------------------------------------------------------------
float SdCircle(float x, float y, float cx, float cy, float r) { return Len(x - cx, y - cy) - r; }

// hw and hh are half sizes that already include the rounding: the box is shrunk by radius,
// measured, then grown again. With hw = hh = 10 and radius 3, a point 12 to the right of the
// centre has qx = 5, qy = -7, so the result is 5 + 0 - 3 = 2.
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return Len(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // Clamping the projection to 0..1 gives the segment round ends. A segment of zero length would
  // divide by zero, so it is treated as a dot of radius r at its start.
  float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
  return Len(px - dx * t, py - dy * t) - r;
}

float SdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  // A good approximation: distance scaled by the local gradient.
  float nx = (x - cx) / rx, ny = (y - cy) / ry;
  float k = std::sqrt(nx * nx + ny * ny);
  float gx = nx / rx, gy = ny / ry;
  float g = std::sqrt(gx * gx + gy * gy);
  // At the centre the gradient vanishes and the division below would fail; the distance there is
  // the shorter radius, negative for inside.
  if (g < 1e-6f) return -std::min(rx, ry);
  return (k - 1) * k / g;
}

float SdPolygon(float x, float y, const float* xy, int n) {
  float d = 1e9f;
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
    d = std::min(d, SdSegment(x, y, ax, ay, bx, by, 0));
    // Even-odd test: each edge crossing the horizontal ray to the right of the point flips the
    // state, so the winding of the corners does not matter. The first half also guarantees ay !=
    // by, which keeps the division valid.
    if (((by > y) != (ay > y)) && (x < (ax - bx) * (y - by) / (ay - by) + bx)) in = !in;
  }
  return in ? -d : d;
}

float SdTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  float p[6] = {ax, ay, bx, by, cx, cy};
  return SdPolygon(x, y, p, 3);
}

float SdStar(float x, float y, float cx, float cy, float r, float inner, int points, float turn) {
  float p[64];
  // Each point needs a tip and a notch of two floats each, so 16 points fill p exactly; larger
  // counts are cut to 16.
  int n = std::min(points, 16) * 2;
  for (int i = 0; i < n; i++) {
    // Corners are half a point apart: 5 points give n = 10 and steps of 36 degrees. The last term
    // puts the first tip straight up when turn is 0, as y grows downward; turn counts whole turns.
    float a = (float)(turn * 2 * M_PI + i * M_PI / (n / 2) - M_PI / 2);
    float rr = (i & 1) ? r * inner : r;
    p[2 * i] = cx + std::cos(a) * rr;
    p[2 * i + 1] = cy + std::sin(a) * rr;
  }
  return SdPolygon(x, y, p, n);
}

float SdHeart(float x, float y, float cx, float cy, float s) {
  // Two circles and a point at the bottom.
  float a = SdCircle(x, y, cx - s * 0.5f, cy - s * 0.25f, s * 0.55f);
  float b = SdCircle(x, y, cx + s * 0.5f, cy - s * 0.25f, s * 0.55f);
  // The triangle's upper corners lie almost on the circles' outline, which at that height reaches
  // 0.5 + sqrt(0.55² - 0.2²), about 1.01 s, from the middle, so the sides join without a visible
  // step.
  float t = SdTriangle(x, y, cx - s * 1.02f, cy - s * 0.05f, cx + s * 1.02f, cy - s * 0.05f, cx, cy + s * 1.05f);
  return SdUnion(SdUnion(a, b), t);
}

float SdSmoothUnion(float a, float b, float k) {
  // k must not be 0. It sets the width of the blend: once a and b differ by k or more, h is 0 or 1
  // and the result is the plain minimum. With a = b = 2 and k = 4, h is 0.5 and the result 1,
  // which fills the crease between the shapes.
  float h = Clamp01(0.5f + 0.5f * (b - a) / k);
  return b + (a - b) * h - k * h * (1 - h);
}

// ---- Noise -----------------------------------------------------------------------
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  // Unsigned arithmetic wraps by definition, so the same inputs give the same value on every
  // machine. Changing any constant here changes all pictures that use the noise.
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
float Hash01(uint32_t a, uint32_t b, uint32_t c) { return (Hash(a, b, c) >> 8) / 16777216.0f; }

float ValueNoise(float x, float y, uint32_t seed) {
  // Floor rather than a plain cast, which would round towards zero: x = -0.3 belongs to cell -1
  // with tx = 0.7.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = (int)fx, iy = (int)fy;
  float tx = x - fx, ty = y - fy;
  // Eases the fraction so the slope is zero at lattice points; straight interpolation would show
  // the grid as creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; i++) {
    // Each octave gets its own seed, so the layers do not repeat one another's lattice values.
    sum += ValueNoise(x, y, seed + i * 101) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  // Dividing by the summed weights keeps the result in 0..1 for any octave count from 1 up; three
  // octaves sum to 0.875.
  return sum / norm;
}

// ---- Drawing -----------------------------------------------------------------------
void FillCircle(Canvas& cv, float cx, float cy, float r, RGB c, float alpha) {
  PaintShape(cv, c, alpha, (int)(cx - r - 2), (int)(cy - r - 2), (int)(cx + r + 3), (int)(cy + r + 3),
             [&](float x, float y) { return SdCircle(x, y, cx, cy, r); });
}

void FillRoundRect(Canvas& cv, float l, float t, float r, float b, float radius, RGB c, float alpha) {
  float cx = (l + r) / 2, cy = (t + b) / 2, hw = (r - l) / 2, hh = (b - t) / 2;
  PaintShape(cv, c, alpha, (int)l - 1, (int)t - 1, (int)r + 2, (int)b + 2,
             [&](float x, float y) { return SdBox(x, y, cx, cy, hw, hh, radius); });
}

void FillRect(Canvas& cv, int l, int t, int r, int b, RGB c) {
  for (int y = std::max(t, 0); y < std::min(b, cv.h); y++)
    for (int x = std::max(l, 0); x < std::min(r, cv.w); x++) cv.at(x, y) = c;
}

void VerticalGradient(Canvas& cv, int l, int t, int r, int b, RGB top, RGB bottom) {
  for (int y = std::max(t, 0); y < std::min(b, cv.h); y++) {
    // The fraction is counted from the unclipped t, so a rectangle partly off the canvas keeps its
    // gradient. The last row gets bottom exactly: t = 10, b = 14 gives 0, 1/3, 2/3, 1. A single
    // row takes top.
    RGB c = Mix(top, bottom, (b - t) > 1 ? (float)(y - t) / (b - t - 1) : 0);
    for (int x = std::max(l, 0); x < std::min(r, cv.w); x++) cv.at(x, y) = c;
  }
}

void StrokeCircle(Canvas& cv, float cx, float cy, float r, float width, RGB c, float alpha) {
  // The absolute distance turns the disc into a ring centred on r: r = 10 and width 4 cover
  // distances 8 to 12.
  PaintShape(cv, c, alpha, (int)(cx - r - width - 2), (int)(cy - r - width - 2), (int)(cx + r + width + 3),
             (int)(cy + r + width + 3),
             [&](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, r)) - width / 2; });
}

void DrawLine(Canvas& cv, float ax, float ay, float bx, float by, float width, RGB c, float alpha) {
  int x0 = (int)(std::min(ax, bx) - width - 2), x1 = (int)(std::max(ax, bx) + width + 3);
  int y0 = (int)(std::min(ay, by) - width - 2), y1 = (int)(std::max(ay, by) + width + 3);
  PaintShape(cv, c, alpha, x0, y0, x1, y1,
             [&](float x, float y) { return SdSegment(x, y, ax, ay, bx, by, width / 2); });
}

// The box is sized from r alone, so inner is expected to be at most 1; longer notches would be cut
// off.
void FillStar(Canvas& cv, float cx, float cy, float r, float inner, int points, float turn, RGB c, float alpha) {
  PaintShape(cv, c, alpha, (int)(cx - r - 2), (int)(cy - r - 2), (int)(cx + r + 3), (int)(cy + r + 3),
             [&](float x, float y) { return SdStar(x, y, cx, cy, r, inner, points, turn); });
}

void PaintPlane(Canvas& cv, const Plane& p, int ox, int oy, RGB c, float alpha) {
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      float a = p.at(x, y);
      if (a > 0) cv.blend(ox + x, oy + y, c, a * alpha);
    }
}

void Blit(Canvas& dst, const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++)
      if (dst.inside(dx + x, dy + y)) dst.at(dx + x, dy + y) = src.at(x, y);
}

void Vignette(Canvas& cv, float strength) {
  // rr is half the diagonal, so d reaches about 1 in the corners. Strength 0.5 halves the corners
  // but leaves 0.875 of the light halfway out.
  float cx = cv.w / 2.0f, cy = cv.h / 2.0f, rr = Len(cx, cy);
  for (int y = 0; y < cv.h; y++)
    for (int x = 0; x < cv.w; x++) {
      float d = Len(x + 0.5f - cx, y + 0.5f - cy) / rr;
      cv.at(x, y) = Scale(cv.at(x, y), 1 - strength * d * d);
    }
}

// ---- Files --------------------------------------------------------------------------
static uint8_t To8(float v) {
  v = Clamp01(v);
  return (uint8_t)(v * 255.0f + 0.5f);
}

// The game keeps at most the six highest bits of a picture's channel: its drawing
// surfaces hold five (rounded or cut off by turns, a checkerboard dither) and its
// screen five, six for green, cut off. A colour picture's two lowest bits are written
// as zeros, so the game draws exactly the same pixels from a file about 40 % smaller.
static uint8_t ToScreenLevel(float v) { return To8(v) & 0xFC; }

namespace {
struct PngFile {
  FILE* f = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngFile(const std::string& path, int level, int filters) {
    f = std::fopen(path.c_str(), "wb");
    if (!f) ArtError("cannot write " + path);
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) ArtError("libpng failed for " + path);
    png_init_io(png, f);
    // Fixed settings so every run writes the same bytes.
    png_set_compression_level(png, level);
    png_set_compression_mem_level(png, 9);
    png_set_filter(png, 0, filters);
  }
  ~PngFile() {
    // libpng's structures go first, while the file they write to is still open; closing it then
    // flushes the buffered bytes.
    png_destroy_write_struct(&png, &info);
    if (f) std::fclose(f);
  }
};
}  // namespace

void WriteColorPng(const std::string& path, const Canvas& cv, int level) {
  // Smooth pictures: each pixel predicted from its three neighbours above and left.
  PngFile out(path, level, PNG_FILTER_PAETH);
  // libpng reports errors by jumping back here with a nonzero value, so this must be set before
  // the write calls below.
  if (setjmp(png_jmpbuf(out.png))) ArtError("libpng failed writing " + path);
  png_set_IHDR(out.png, out.info, cv.w, cv.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(out.png, out.info);
  std::vector<uint8_t> row((size_t)cv.w * 3);
  for (int y = 0; y < cv.h; y++) {
    for (int x = 0; x < cv.w; x++) {
      const RGB& c = cv.at(x, y);
      row[3 * x] = ToScreenLevel(c.r);
      row[3 * x + 1] = ToScreenLevel(c.g);
      row[3 * x + 2] = ToScreenLevel(c.b);
    }
    png_write_row(out.png, row.data());
  }
  png_write_end(out.png, nullptr);
}

void WriteRgbaPng(const std::string& path, const Canvas& cv, const Plane& alpha) {
  PngFile out(path, 9, PNG_FILTER_SUB);
  if (setjmp(png_jmpbuf(out.png))) ArtError("libpng failed writing " + path);
  png_set_IHDR(out.png, out.info, cv.w, cv.h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(out.png, out.info);
  std::vector<uint8_t> row((size_t)cv.w * 4);
  for (int y = 0; y < cv.h; y++) {
    for (int x = 0; x < cv.w; x++) {
      const RGB& c = cv.at(x, y);
      // The plane is read without a bounds check, so it must be at least as large as the canvas.
      const float a = alpha.at(x, y);
      row[4 * x] = To8(c.r);
      row[4 * x + 1] = To8(c.g);
      row[4 * x + 2] = To8(c.b);
      row[4 * x + 3] = To8(a);
    }
    png_write_row(out.png, row.data());
  }
  png_write_end(out.png, nullptr);
}

static void WriteIndexed(const std::string& path, int w, int h, const png_color* palette,
                         const std::vector<uint8_t>& index) {
  PngFile out(path, 9, PNG_FILTER_NONE);
  if (setjmp(png_jmpbuf(out.png))) ArtError("libpng failed writing " + path);
  png_set_IHDR(out.png, out.info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(out.png, out.info, palette, 256);
  png_write_info(out.png, out.info);
  // index must hold w * h bytes, row after row without padding.
  for (int y = 0; y < h; y++) png_write_row(out.png, index.data() + (size_t)y * w);
  png_write_end(out.png, nullptr);
}

void WriteMaskPng(const std::string& path, const Plane& in) {
  png_color palette[256];
  for (int i = 0; i < 256; i++) palette[i].red = palette[i].green = palette[i].blue = i == 0 ? 0 : 255;
  std::vector<uint8_t> index((size_t)in.w * in.h);
  // Coverage of exactly one half counts as inside the mask.
  for (size_t i = 0; i < index.size(); i++) index[i] = in.v[i] >= 0.5f ? 0 : 1;
  WriteIndexed(path, in.w, in.h, palette, index);
}

void WriteInkPng(const std::string& path, int w, int h, const std::vector<uint8_t>& ink) {
  png_color palette[256];
  for (int i = 0; i < 256; i++) palette[i].red = palette[i].green = palette[i].blue = (png_byte)(255 - i);
  WriteIndexed(path, w, h, palette, ink);
}

void WriteBmp(const std::string& path, const Canvas& cv) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, cv.w, cv.h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
  if (!s) ArtError("cannot make the bitmap surface");
  SDL_LockSurface(s);
  for (int y = 0; y < cv.h; y++) {
    // Rows are found through pitch, as SDL may pad them beyond 3 * w bytes.
    uint8_t* row = (uint8_t*)s->pixels + y * s->pitch;
    for (int x = 0; x < cv.w; x++) {
      const RGB& c = cv.at(x, y);
      row[3 * x] = To8(c.r);
      row[3 * x + 1] = To8(c.g);
      row[3 * x + 2] = To8(c.b);
    }
  }
  SDL_UnlockSurface(s);
  if (SDL_SaveBMP(s, path.c_str()) != 0) ArtError("cannot write " + path);
  SDL_FreeSurface(s);
}

// Softens a rectangle of a picture with three passes of a box blur of the given radius.
void BlurRegion(Canvas& cv, int l, int t, int r, int b, int radius) {
  l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, cv.w), b = std::min(b, cv.h);
  if (l >= r || t >= b) return;
  std::vector<RGB> line;
  for (int pass = 0; pass < 3; pass++) {
    for (int y = t; y < b; y++) {  // across
      // The row is copied first because results are written in place; otherwise the average would
      // take in pixels already blurred.
      line.assign(cv.px.begin() + (size_t)y * cv.w + l, cv.px.begin() + (size_t)y * cv.w + r);
      for (int x = l; x < r; x++) {
        RGB sum{0, 0, 0};
        int n = 0;
        // The window is cut at the rectangle's edge and divided by the pixels really summed, so
        // borders neither darken nor pick up outside colours. With radius 2 the first pixel
        // averages 3 values, an inner one 5.
        for (int k = std::max(l, x - radius); k <= std::min(r - 1, x + radius); k++) sum = Add(sum, line[k - l]), n++;
        cv.at(x, y) = Scale(sum, 1.0f / n);
      }
    }
    for (int x = l; x < r; x++) {  // down
      line.clear();
      for (int y = t; y < b; y++) line.push_back(cv.at(x, y));
      for (int y = t; y < b; y++) {
        RGB sum{0, 0, 0};
        int n = 0;
        for (int k = std::max(t, y - radius); k <= std::min(b - 1, y + radius); k++) sum = Add(sum, line[k - t]), n++;
        cv.at(x, y) = Scale(sum, 1.0f / n);
      }
    }
  }
}
