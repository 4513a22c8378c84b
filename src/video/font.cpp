// Bitmap fonts. Each font picture is loaded as an 8-bit surface with inverted
// grays, so a pixel's value is its ink: 0 none, 255 full. The bottom row is a
// ruler: a white margin of L pixels, then for every character a dark marker and
// a white cell of R pixels; the glyph starts L / 2 into the cell, R - L wide.
#include "video/font.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/error.h"
#include "video/SDLU.h"
#include "video/gworld.h"

namespace {

constexpr int kFirstFont = picFont;
constexpr int kFontCount = picBatsuFont - picFont + 1;

VuzodovuRove s_font[kFontCount];

// Character lists in picture order.
const unsigned char kFontChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!:,.()*?0123456789'|-/#\xC1\xAA\xA3\xA2\xB0 ";
const unsigned char kHiScoreChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*().,/-=_+<>?|'\":; ";
const unsigned char kContinueChars[] = "0123456789";
const unsigned char kBalloonChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()-=_+;:,./<>? \xC1\xAA'\"~";
const unsigned char kZapChars[] = "0123456789*PS";
const unsigned char kZapOutlineChars[] = "0123456789*";
const unsigned char kVictoryChars[] = "AB";
const unsigned char kStarChars[] = "*";
const unsigned char kTinyChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.! ':-()?/+";
const unsigned char kDashedLineChars[] = ".";
const unsigned char kBatsuChars[] = "X";

const unsigned char* const kCharacterLists[kFontCount] = {
    kFontChars,   kHiScoreChars,    kContinueChars, kBalloonChars,     kZapChars,  kZapOutlineChars,
    kVictoryChars, kStarChars,      kTinyChars,     kDashedLineChars,  kBatsuChars};

// The font's message, with the file and what is wrong with it on lines of their own.
[[noreturn]] void FontFailed(const std::string& why) {
  static std::string message;
  message = "LoadFont: files are missing or corrupt:\n    " + why;
  Error(message.c_str());
}

inline uint16_t* Row16(SDL_Surface* s, int y) {
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}
inline const uint8_t* Row8(const SDL_Surface* s, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
}

// Reads the ruler of the font surface into width and across; false when it runs
// out before every character has its cell.
bool ReadRuler(VuzodovuRove* font, const unsigned char* characters) {
  SDL_Surface* s = font->surface;
  const int w = s->w;
  const uint8_t* ruler = Row8(s, s->h - 1);
  const Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
  int pos = 0;
  while (pos < w && ruler[pos] == white) pos++;
  const int margin = pos;
  for (const unsigned char* ch = characters; *ch; ch++) {
    while (pos < w && ruler[pos] != white) pos++;
    if (pos >= w) return false;
    const int start = pos;
    font->across[*ch] = start + margin / 2;
    while (pos < w && ruler[pos] == white) pos++;
    font->width[*ch] = (pos - start) - margin;
  }
  return true;
}

// One glyph pixel of ink k (0..31): full ink sets the colour exactly, none leaves
// the pixel, anything between moves it k / 32 of the way.
inline uint16_t InkPixel(uint32_t d, int k, int r, int g, int b, uint16_t colour) {
  if (k == 0) return static_cast<uint16_t>(d);
  if (k == 31) return colour;
  const uint32_t keep = static_cast<uint32_t>(32 - k), kk = static_cast<uint32_t>(k);
  return static_cast<uint16_t>(((((d >> 10) * keep + r * kk) >> 5) << 10) |
                               (((((d >> 5) & 31) * keep + g * kk) >> 5) << 5) | (((d & 31) * keep + b * kk) >> 5));
}
// The shadow under it: black under full ink, darkened by k / 32 otherwise.
inline uint16_t ShadePixel(uint32_t s, int k) {
  if (k == 0) return static_cast<uint16_t>(s);
  if (k == 31) return 0;
  const uint32_t keep = static_cast<uint32_t>(32 - k);
  return static_cast<uint16_t>(((((s >> 10) * keep) >> 5) << 10) | (((((s >> 5) & 31) * keep) >> 5) << 5) |
                               (((s & 31) * keep) >> 5));
}

#if defined(__SSE2__)
inline __m128i Load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store8(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Eight ink bytes as ink levels 0..31 in 16-bit lanes.
inline __m128i Ink8(const uint8_t* p) {
  return _mm_srli_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()),
                        3);
}
inline __m128i Channel8(__m128i p, int shift) { return _mm_and_si128(_mm_srli_epi16(p, shift), _mm_set1_epi16(31)); }
inline __m128i Join8(__m128i r, __m128i g, __m128i b) {
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
}
inline __m128i Ink8Pixels(__m128i d, __m128i k, __m128i r, __m128i g, __m128i b, __m128i colour) {
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(32), k);
  auto mix = [&](__m128i dc, __m128i c) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, keep), _mm_mullo_epi16(c, k)), 5);
  };
  const __m128i out = Join8(mix(Channel8(d, 10), r), mix(Channel8(d, 5), g), mix(Channel8(d, 0), b));
  const __m128i full = _mm_cmpeq_epi16(k, _mm_set1_epi16(31));
  return _mm_or_si128(_mm_and_si128(full, colour), _mm_andnot_si128(full, out));
}
inline __m128i Shade8(__m128i s, __m128i k) {
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(32), k);
  auto dim = [&](__m128i c) { return _mm_srli_epi16(_mm_mullo_epi16(c, keep), 5); };
  const __m128i out = Join8(dim(Channel8(s, 10)), dim(Channel8(s, 5)), dim(Channel8(s, 0)));
  return _mm_andnot_si128(_mm_cmpeq_epi16(k, _mm_set1_epi16(31)), out);
}
#endif

// Whether the whole glyph fits the current surface's clip rectangle.
bool GlyphFits(SDL_Surface* dest, const MPoint* at, int width, int height) {
  if (dest->format->BytesPerPixel != 2) return false;  // glyphs go onto 15-bit surfaces
  const SDL_Rect& c = dest->clip_rect;
  return !(at->h + width > c.x + c.w || at->v + height > c.y + c.h || at->h < c.x || at->v < c.y);
}

}  // namespace

void InitFont() {
  for (int i = 0; i < kFontCount; i++) LoadFont(&s_font[i], kFirstFont + i, kCharacterLists[i]);
}

VuzodovuRove* LoadFont(VuzodovuRove* font, int pictureNumber, const unsigned char* characters) {
  std::string why;
  SDL_Surface* picture = LoadPICTOrSayWhy(pictureNumber, 8, &why);
  if (!picture) FontFailed(why.empty() ? PICTFileName(pictureNumber) + "\n    it is missing" : why);
  SDL_Rect all = {0, 0, static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
  SDL_Surface* copy = SDLU_InitSurface(&all, 8);
  SDL_Rect from = all, to = all;
  SDLU_BlitSurface(picture, &from, copy, &to);
  SDL_FreeSurface(picture);

  if (font->surface) SDL_FreeSurface(font->surface);
  std::memset(font, 0, sizeof *font);
  font->surface = copy;
  if (copy->w <= 0 || copy->h <= 0 || !ReadRuler(font, characters))
    FontFailed(PICTFileName(pictureNumber) + "\n    its bottom row, the ruler, ends before every character has its cell");
  return font;
}

VuzodovuRove* GetFont(int number) {
  if (number < kFirstFont || number >= kFirstFont + kFontCount) Error("GetFont: fontID");
  return &s_font[number - kFirstFont];
}

int GetTextWidth(VuzodovuRove* font, const char* text) {
  int width = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) width += font->width[*c];
  return width;
}

void SurfaceBlitCharacter(VuzodovuRove* font, unsigned char c, MPoint* at, int r, int g, int b, int shadow) {
  SDL_Surface* dest = SDLU_GetCurrentSurface();
  SDL_Surface* glyphs = font->surface;
  const int width = font->width[c], height = glyphs->h;
  if (GlyphFits(dest, at, width, height)) {
    const uint16_t colour = static_cast<uint16_t>((r << 10) | (g << 5) | b);
    const int across = font->across[c];
    const int dw = dest->w, dh = dest->h;
    // Eight glyph pixels at a time while their ink bytes lie inside the font's row.
    const int inRow = glyphs->pitch - across;
#if defined(__SSE2__)
    const __m128i colour8 = _mm_set1_epi16(static_cast<short>(colour));
    const __m128i r8 = _mm_set1_epi16(static_cast<short>(r)), g8 = _mm_set1_epi16(static_cast<short>(g)),
                  b8 = _mm_set1_epi16(static_cast<short>(b));
#endif
    for (int y = 0; y < height; y++) {
      const uint8_t* ink = Row8(glyphs, y) + across;
      uint16_t* target = Row16(dest, at->v + y) + at->h;
      // The shadows of a row land on another row, so they can all go first.
      const int sy = at->v + y + shadow;
      if (shadow != 0 && sy >= 0 && sy < dh) {
        uint16_t* shade = Row16(dest, sy) + at->h + shadow;
        const int sx0 = at->h + shadow;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 8 <= width && x + 8 <= inRow && sx0 + x >= 0 && sx0 + x + 8 <= dw; x += 8)
          Store8(shade + x, Shade8(Load8(shade + x), Ink8(ink + x)));
#endif
        for (; x < width; x++)
          if (sx0 + x >= 0 && sx0 + x < dw) shade[x] = ShadePixel(shade[x], ink[x] >> 3);
      }
      int x = 0;
#if defined(__SSE2__)
      for (; x + 8 <= width && x + 8 <= inRow; x += 8)
        Store8(target + x, Ink8Pixels(Load8(target + x), Ink8(ink + x), r8, g8, b8, colour8));
#endif
      for (; x < width; x++) target[x] = InkPixel(target[x], ink[x] >> 3, r, g, b, colour);
    }
  }
  at->h = static_cast<short>(at->h + width);
}

void SurfaceBlitWeightedCharacter(VuzodovuRove* font, unsigned char c, MPoint* at, int r, int g, int b,
                                  int weight) {
  if (weight == 31) {
    SurfaceBlitCharacter(font, c, at, r, g, b, 0);
    return;
  }
  if (weight == 0) return;
  SDL_Surface* dest = SDLU_GetCurrentSurface();
  SDL_Surface* glyphs = font->surface;
  const int width = font->width[c], height = glyphs->h;
  if (GlyphFits(dest, at, width, height)) {
    const int across = font->across[c];
    const int inRow = glyphs->pitch - across;
#if defined(__SSE2__)
    // Eight pixels at a time for weights 1..30: the strength e then stays below 31, so
    // the ink rule's mix is the whole rule, and e = 0 leaves a pixel exactly as it was.
    const __m128i weight8 = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i r8 = _mm_set1_epi16(static_cast<short>(r)), g8 = _mm_set1_epi16(static_cast<short>(g)),
                  b8 = _mm_set1_epi16(static_cast<short>(b));
    const __m128i unused = _mm_setzero_si128();
#endif
    for (int y = 0; y < height; y++) {
      const uint8_t* ink = Row8(glyphs, y) + across;
      uint16_t* target = Row16(dest, at->v + y) + at->h;
      int x = 0;
#if defined(__SSE2__)
      for (; weight > 0 && weight < 31 && x + 8 <= width && x + 8 <= inRow; x += 8) {
        const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(Ink8(ink + x), weight8), 5);
        Store8(target + x, Ink8Pixels(Load8(target + x), e, r8, g8, b8, unused));
      }
#endif
      for (; x < width; x++) {
        const int e = (ink[x] >> 3) * weight / 32;
        if (e <= 0) continue;
        const uint32_t d = target[x], keep = static_cast<uint32_t>(32 - e), ee = static_cast<uint32_t>(e);
        target[x] = static_cast<uint16_t>(((((d >> 10) * keep + r * ee) >> 5) << 10) |
                                          (((((d >> 5) & 31) * keep + g * ee) >> 5) << 5) |
                                          (((d & 31) * keep + b * ee) >> 5));
      }
    }
  }
  at->h = static_cast<short>(at->h + width);
}
