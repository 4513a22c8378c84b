// The eleven bitmap fonts. Each picture is one row of glyphs above a ruler: the last
// pixel row starts with a white margin of kMargin pixels, then for every character of
// the font's list a dark marker pixel and a white cell of (glyph width + kMargin)
// pixels; the glyph's image starts kMargin / 2 pixels into its cell.
#include <algorithm>
#include <cmath>
#include <functional>

#include "artgen.h"
#include "text.h"

static const int kMargin = 2;

struct FontGlyph {
  Plane ink;  // width = the glyph's advance, height = picture height - 1
};

// Renders a character of a typeface into a glyph image whose width is its advance,
// widened where the ink would stick out.
static FontGlyph TypeGlyph(Typeface face, int size, int height, int baseline, unsigned char c, int extra = 0) {
  Glyph g = RenderGlyph(face, size, c);
  int shift = std::max(0, -g.left) + extra;
  int width = std::max(g.advance + shift + extra, g.left + shift + g.ink.w + extra);
  if (width < 1) width = 1;
  FontGlyph out{Plane(width, height - 1)};
  int oy = baseline - g.top;
  for (int y = 0; y < g.ink.h; y++)
    for (int x = 0; x < g.ink.w; x++)
      if (out.ink.inside(g.left + shift + x, oy + y)) out.ink.at(g.left + shift + x, oy + y) = g.ink.at(x, y);
  return out;
}

template <class F>
static FontGlyph ShapeGlyph(int width, int height, F sd) {
  FontGlyph out{Plane(width, height - 1)};
  for (int y = 0; y < height - 1; y++)
    for (int x = 0; x < width; x++) out.ink.at(x, y) = Cover(sd(x + 0.5f, y + 0.5f));
  return out;
}


static void WriteFont(int id, const std::vector<FontGlyph>& glyphs, int height) {
  int width = kMargin;
  for (const FontGlyph& g : glyphs) width += 1 + g.ink.w + kMargin;
  std::vector<uint8_t> ink((size_t)width * height, 0);
  int pos = kMargin;
  for (const FontGlyph& g : glyphs) {
    ink[(size_t)(height - 1) * width + pos] = 255;  // the marker
    int start = pos + 1 + kMargin / 2;
    for (int y = 0; y < height - 1; y++)
      for (int x = 0; x < g.ink.w; x++) {
        float v = Clamp01(g.ink.at(x, y));
        ink[(size_t)y * width + start + x] = (uint8_t)(v * 255.0f + 0.5f);
      }
    pos += 1 + g.ink.w + kMargin;
  }
  WriteInkPng(PictPath(id), width, height, ink);
  Canvas view(width, height);
  for (size_t i = 0; i < ink.size(); i++) {
    float v = 1 - ink[i] / 255.0f;
    view.px[i] = RGB{v, v, v};
  }
  Keep(id, view);
}

static std::vector<FontGlyph> TypeGlyphs(const std::string& list, Typeface face, int size, int height, int baseline) {
  std::vector<FontGlyph> out;
  for (unsigned char c : list) out.push_back(TypeGlyph(face, size, height, baseline, c));
  return out;
}

// Font 250's signs: check-box on and off, bullet, cursor fill and outline.
static FontGlyph CheckBox(int height, bool on) {
  return ShapeGlyph(17, height, [=](float x, float y) {
    float box = std::fabs(SdBox(x, y, 8, 10, 6.5f, 6.5f, 2.5f)) - 0.9f;
    if (!on) return box;
    float tick = SdUnion(SdSegment(x, y, 4.5f, 10, 7.5f, 13.5f, 1.5f), SdSegment(x, y, 7.5f, 13.5f, 14.5f, 3.0f, 1.6f));
    return SdUnion(box, tick);
  });
}

static float ArrowSd(float x, float y) {
  float pts[14] = {1.5f, 1.0f, 1.5f, 16.0f, 5.2f, 12.6f, 8.2f, 18.6f, 11.0f, 17.2f, 8.2f, 11.4f, 13.0f, 11.4f};
  return SdPolygon(x, y, pts, 7);
}

static void MakeMenuFont() {
  // 20 rows with the ruler: the menu cursor, drawn whole or not at all, must fit at y 460.
  const int H = 20, size = 17, base = 15;
  std::string list = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!:,.()*?0123456789'|-/#";  // / and # for links
  std::vector<FontGlyph> g = TypeGlyphs(list, kFaceRoundedSoft, size, H, base);
  g.push_back(CheckBox(H, true));   // 0xC1
  g.push_back(CheckBox(H, false));  // 0xAA
  g.push_back(ShapeGlyph(12, H, [](float x, float y) {  // 0xA3 the bullet: a little wrapped candy
    float body = SdCircle(x, y, 6, 10, 3.6f);
    float ends = SdUnion(SdTriangle(x, y, 0.5f, 6.5f, 0.5f, 13.5f, 4.0f, 10), SdTriangle(x, y, 11.5f, 6.5f, 11.5f, 13.5f, 8.0f, 10));
    return SdUnion(body, ends);
  }));
  g.push_back(ShapeGlyph(16, H, [](float x, float y) { return ArrowSd(x, y); }));            // 0xA2 fill
  g.push_back(ShapeGlyph(16, H, [](float x, float y) { return ArrowSd(x, y) - 1.4f; }));     // 0xB0 outline
  g.push_back(TypeGlyph(kFaceRoundedSoft, size, H, base, ' '));
  WriteFont(250, g, H);
}

static void MakeOutlinedDigits() {
  // 254 the score popup digits (and "P", "S"), 255 their outlines in the same cells.
  const int H = 16, size = 18, base = 14;
  std::string faces = "0123456789*PS";
  std::vector<FontGlyph> face, ring;
  for (unsigned char c : faces) {
    FontGlyph g = TypeGlyph(kFaceCondensed, size, H, base, c, 1);
    if (c == '*') {
      g = ShapeGlyph(11, H, [](float x, float y) {
        return SdUnion(SdSegment(x, y, 2.5f, 4, 8.5f, 10, 1.3f), SdSegment(x, y, 8.5f, 4, 2.5f, 10, 1.3f));
      });
    }
    face.push_back(g);
    if (c != 'P' && c != 'S') {
      Plane grown = Dilate(g.ink, 1.3f);
      FontGlyph o{Plane(g.ink.w, g.ink.h)};
      for (size_t i = 0; i < o.ink.v.size(); i++) o.ink.v[i] = Clamp01(grown.v[i] - g.ink.v[i]);
      ring.push_back(o);
    }
  }
  WriteFont(254, face, H);
  WriteFont(255, ring, H);
}

void MakeFonts() {
  MakeMenuFont();
  {
    const int H = 27;
    std::string list = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*().,/-=_+<>?|'\":; ";
    WriteFont(251, TypeGlyphs(list, kFaceRounded, 21, H, 20), H);
  }
  {
    const int H = 72;
    WriteFont(252, TypeGlyphs("0123456789", kFaceRounded, 74, H, 62), H);
  }
  {
    const int H = 20, size = 16, base = 15;
    std::vector<FontGlyph> g = TypeGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()-=_+;:,./<>? ",
                                          kFaceComic, size, H, base);
    // The balloon's tail, pointing down and to the right toward the portrait.
    auto tail = [](float x, float y) {
      float pts[6] = {1.0f, -3.0f, 15.0f, -3.0f, 19.0f, 18.0f};
      return SdPolygon(x, y, pts, 3);
    };
    g.push_back(ShapeGlyph(22, H, [&](float x, float y) { return tail(x, y) - 1.5f; }));  // 0xC1 outline
    g.push_back(ShapeGlyph(22, H, [&](float x, float y) { return tail(x, y); }));         // 0xAA fill
    g.push_back(TypeGlyph(kFaceComic, size, H, base, '\''));
    g.push_back(TypeGlyph(kFaceComic, size, H, base, '"'));
    g.push_back(TypeGlyph(kFaceComic, size, H, base, '~'));  // a home folder in a notice
    WriteFont(253, g, H);
  }
  MakeOutlinedDigits();
  {
    const int H = 22;
    std::vector<FontGlyph> g;
    for (const char* word : {"TIME", "BONUS"}) {
      int w = MeasureText(kFaceRounded, 18, word) + 2;
      FontGlyph fg{Plane(w, H - 1)};
      TextToPlane(fg.ink, kFaceRounded, 18, word, 1, 17);
      g.push_back(fg);
    }
    WriteFont(256, g, H);
  }
  {
    // A sugar burst of ten points: a star whose body is wide enough that the credit
    // lines laid on it, left-aligned under their heading, stay inside it down to the
    // last line.
    const int H = 249;
    std::vector<FontGlyph> g{ShapeGlyph(252, H, [](float x, float y) {
      return SdStar(x, y, 126, 124.5f, 122, 0.87f, 10, 0) - 2.0f;
    })};
    WriteFont(257, g, H);
  }
  {
    const int H = 14;
    WriteFont(258, TypeGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.! ':-()?/+", kFaceSans, 11, H, 11), H);
  }
  {
    const int H = 6;
    WriteFont(259, {ShapeGlyph(6, H, [](float x, float y) { return SdCircle(x, y, 3, 2.5f, 1.4f); })}, H);
  }
  {
    const int H = 20;
    WriteFont(260, {ShapeGlyph(18, H, [](float x, float y) {
                  return SdUnion(SdSegment(x, y, 3, 3, 15, 16, 2.2f), SdSegment(x, y, 15, 3, 3, 16, 2.2f));
                })},
              H);
  }
}
