/*
 * Rasterizes strings with FreeType into coverage planes and paints them on a canvas. InitText has
 * to run before the other text functions, which share its library handle, its open faces and one
 * glyph cache. Measuring and drawing both take their glyphs from RenderGlyph, so a measured width
 * equals the distance the pen moves. DrawText builds the text in a padded scratch plane, grows
 * that plane for an outline, then paints shadow, outline and fill. Strings are read one byte at a
 * time, each byte being one character code.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

static FT_Library library;
static FT_Face faces[kFaceCount];
static const char* const kFacePaths[kFaceCount] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
    "/usr/share/fonts/opentype/lobster/lobster.otf",
};

void InitText() {
  if (FT_Init_FreeType(&library)) ArtError("FreeType does not start");
  for (int i = 0; i < kFaceCount; i++)
    if (FT_New_Face(library, kFacePaths[i], 0, &faces[i]))
      ArtError(std::string("missing typeface ") + kFacePaths[i] + " (install the font packages of scripts/setup)");
}

// The size is state of the shared face, so it is set again before each load or metric read; a
// width of 0 makes FreeType use the height for both.
static FT_Face SizedFace(Typeface face, int pixelSize) {
  FT_Face f = faces[face];
  FT_Set_Pixel_Sizes(f, 0, pixelSize);
  return f;
}

static std::map<std::tuple<int, int, unsigned long>, Glyph> glyphCache;

Glyph RenderGlyph(Typeface face, int pixelSize, unsigned long code) {
  auto key = std::make_tuple((int)face, pixelSize, code);
  auto hit = glyphCache.find(key);
  if (hit != glyphCache.end()) return hit->second;
  FT_Face f = SizedFace(face, pixelSize);
  Glyph g;
  FT_UInt index = FT_Get_Char_Index(f, code);
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL))
    ArtError("FreeType cannot render a glyph");
  // The bitmap lives in the face's single glyph slot and the next load overwrites it, so its
  // pixels are copied out. Rows start pitch bytes apart, which can be more than the width.
  FT_Bitmap& bm = f->glyph->bitmap;
  g.ink = Plane((int)bm.width, (int)bm.rows);
  for (unsigned y = 0; y < bm.rows; y++)
    for (unsigned x = 0; x < bm.width; x++) g.ink.at(x, y) = bm.buffer[y * bm.pitch + x] / 255.0f;
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  // The advance is in 1/64 pixel and adding 32 rounds it: 672 (10.5 pixels) becomes 704 >> 6 = 11.
  g.advance = (int)((f->glyph->advance.x + 32) >> 6);
  glyphCache[key] = g;
  return g;
}

int MeasureText(Typeface face, int pixelSize, const std::string& text) {
  int w = 0;
  for (unsigned char ch : text) w += RenderGlyph(face, pixelSize, ch).advance;
  return w;
}

int FaceAscent(Typeface face, int pixelSize) {
  FT_Face f = SizedFace(face, pixelSize);
  return (int)((f->size->metrics.ascender + 32) >> 6);
}

void TextToPlane(Plane& p, Typeface face, int pixelSize, const std::string& text, int x, int baseline) {
  int pen = x;
  for (unsigned char ch : text) {
    Glyph g = RenderGlyph(face, pixelSize, ch);
    int ox = pen + g.left, oy = baseline - g.top;
    for (int yy = 0; yy < g.ink.h; yy++)
      for (int xx = 0; xx < g.ink.w; xx++) {
        float a = g.ink.at(xx, yy);
        if (a > 0 && p.inside(ox + xx, oy + yy)) {
          float& d = p.at(ox + xx, oy + yy);
          // Neighbouring glyphs can overlap, so coverage adds up but stops at full; the early exit
          // in Dilate relies on that ceiling of 1.
          d = std::min(1.0f, d + a);
        }
      }
    pen += g.advance;
  }
}

Plane Dilate(const Plane& p, float r) {
  // Taps of a round brush, strongest first, so a pixel stops looking once no tap can win.
  struct Tap {
    int dx, dy;
    float k;
  };
  // The brush fades over one pixel at its rim: for r = 2, R is 3 and a tap at distance 1 weighs 1,
  // at 2 weighs 0.5, at 3 nothing.
  int R = (int)std::ceil(r + 0.5f);
  std::vector<Tap> taps;
  for (int dy = -R; dy <= R; dy++)
    for (int dx = -R; dx <= R; dx++) {
      float k = Clamp01(r + 0.5f - std::sqrt((float)(dx * dx + dy * dy)));
      if (k > 0) taps.push_back(Tap{dx, dy, k});
    }
  std::stable_sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.k > b.k; });
  // Rows and columns with any ink within R, to skip the empty parts quickly.
  std::vector<uint8_t> rowNear(p.h, 0), near((size_t)p.w * p.h, 0);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      if (p.at(x, y) > 0)
        for (int yy = std::max(0, y - R); yy <= std::min(p.h - 1, y + R); yy++) rowNear[yy] = 1;
  for (int y = 0; y < p.h; y++) {
    if (!rowNear[y]) continue;
    int last = -1000000;
    for (int x = 0; x < p.w + R; x++) {
      if (x < p.w)
        for (int yy = std::max(0, y - R); yy <= std::min(p.h - 1, y + R); yy++)
          if (p.at(x, yy) > 0) {
            last = x;
            break;
          }
      // x runs R columns ahead of the centre cx, so ink at or after x - 2R lies within R of it.
      // With R = 3, ink in column 10 marks centres 7 to 13.
      if (x - last <= 2 * R) {
        int cx = x - R;
        if (cx >= 0 && cx < p.w) near[(size_t)y * p.w + cx] = 1;
      }
    }
  }
  Plane out(p.w, p.h);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      if (!near[(size_t)y * p.w + x]) continue;
      float best = 0;
      for (const Tap& t : taps) {
        if (t.k <= best) break;
        float v = p.get(x + t.dx, y + t.dy) * t.k;
        if (v > best) best = v;
      }
      out.at(x, y) = best;
    }
  return out;
}

void DrawText(Canvas& cv, Typeface face, int pixelSize, const std::string& text, int x, int baseline, RGB fill,
              float outline, RGB outlineColor, int shadow) {
  int width = MeasureText(face, pixelSize, text);
  int pad = (int)outline + shadow + pixelSize / 2 + 4;
  int ox = x - pad, oy = baseline - pixelSize - pad;
  Plane p(width + 2 * pad + pixelSize, pixelSize * 2 + 2 * pad);
  TextToPlane(p, face, pixelSize, text, x - ox, baseline - oy);
  Plane o = outline > 0 ? Dilate(p, outline) : Plane();
  // The shadow takes the outlined shape when there is one, and is painted first so that outline
  // and fill cover it.
  if (shadow) PaintPlane(cv, outline > 0 ? o : p, ox + shadow, oy + shadow, RGB{0, 0, 0}, 0.45f);
  if (outline > 0) PaintPlane(cv, o, ox, oy, outlineColor);
  PaintPlane(cv, p, ox, oy, fill);
}

void DrawTextCentred(Canvas& cv, Typeface face, int pixelSize, const std::string& text, int cx, int baseline,
                     RGB fill, float outline, RGB outlineColor, int shadow) {
  DrawText(cv, face, pixelSize, text, cx - MeasureText(face, pixelSize, text) / 2, baseline, fill, outline,
           outlineColor, shadow);
}
