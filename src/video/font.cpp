// Bitmap fonts. Each font picture is loaded as an 8-bit surface with inverted
// grays, so a pixel's value is its ink: 0 none, 255 full. The bottom row is a
// ruler: a white margin of L pixels, then for every character a dark marker and
// a white cell of R pixels; the glyph starts L / 2 into the cell, R - L wide.
#include "video/font.h"

#include <cstdint>
#include <cstring>

#include "foundation/main.h"
#include "video/SDLU.h"
#include "video/gworld.h"

namespace {

constexpr int kFirstFont = picFont;
constexpr int kFontCount = picBatsuFont - picFont + 1;

VuzodovuRove s_font[kFontCount];

// Character lists in picture order.
const unsigned char kFontChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!:,.()*?0123456789'|-\xC1\xAA\xA3\xA2\xB0 ";
const unsigned char kHiScoreChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*().,/-=_+<>?|'\":; ";
const unsigned char kContinueChars[] = "0123456789";
const unsigned char kBalloonChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()-=_+;:,./<>? \xC1\xAA'\"";
const unsigned char kZapChars[] = "0123456789*PS";
const unsigned char kZapOutlineChars[] = "0123456789*";
const unsigned char kVictoryChars[] = "AB";
const unsigned char kStarChars[] = "*";
const unsigned char kTinyChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.! ";
const unsigned char kDashedLineChars[] = ".";
const unsigned char kBatsuChars[] = "X";

const unsigned char* const kCharacterLists[kFontCount] = {
    kFontChars,   kHiScoreChars,    kContinueChars, kBalloonChars,     kZapChars,  kZapOutlineChars,
    kVictoryChars, kStarChars,      kTinyChars,     kDashedLineChars,  kBatsuChars};

[[noreturn]] void FontFailed() { Error("LoadFont: files are missing or corrupt"); }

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

// Whether the whole glyph fits the current surface's clip rectangle.
bool GlyphFits(SDL_Surface* dest, const MPoint* at, int width, int height) {
  const SDL_Rect& c = dest->clip_rect;
  return !(at->h + width > c.x + c.w || at->v + height > c.y + c.h || at->h < c.x || at->v < c.y);
}

}  // namespace

void InitFont() {
  for (int i = 0; i < kFontCount; i++) LoadFont(&s_font[i], kFirstFont + i, kCharacterLists[i]);
}

VuzodovuRove* LoadFont(VuzodovuRove* font, int pictureNumber, const unsigned char* characters) {
  SDL_Surface* picture = LoadPICTAsSurface(pictureNumber, 8);
  if (!picture) FontFailed();
  SDL_Rect all = {0, 0, static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
  SDL_Surface* copy = SDLU_InitSurface(&all, 8);
  SDL_Rect from = all, to = all;
  SDLU_BlitSurface(picture, &from, copy, &to);
  SDL_FreeSurface(picture);

  if (font->surface) SDL_FreeSurface(font->surface);
  std::memset(font, 0, sizeof *font);
  font->surface = copy;
  if (copy->w <= 0 || copy->h <= 0 || !ReadRuler(font, characters)) FontFailed();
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
    for (int y = 0; y < height; y++) {
      const uint8_t* ink = Row8(glyphs, y) + across;
      uint16_t* target = Row16(dest, at->v + y) + at->h;
      const int sy = at->v + y + shadow;
      uint16_t* shade = (shadow != 0 && sy >= 0 && sy < dh) ? Row16(dest, sy) : nullptr;
      for (int x = 0; x < width; x++) {
        const int k = ink[x] >> 3;
        if (k == 0) continue;
        if (shade) {
          const int sx = at->h + x + shadow;
          if (sx >= 0 && sx < dw) {
            if (k == 31) {
              shade[sx] = 0;
            } else {
              const uint32_t s = shade[sx], keep = static_cast<uint32_t>(32 - k);
              shade[sx] = static_cast<uint16_t>(((((s >> 10) * keep) >> 5) << 10) |
                                                (((((s >> 5) & 31) * keep) >> 5) << 5) | (((s & 31) * keep) >> 5));
            }
          }
        }
        if (k == 31) {
          target[x] = colour;
        } else {
          const uint32_t d = target[x], keep = static_cast<uint32_t>(32 - k), kk = static_cast<uint32_t>(k);
          target[x] = static_cast<uint16_t>(
              ((((d >> 10) * keep + r * kk) >> 5) << 10) | (((((d >> 5) & 31) * keep + g * kk) >> 5) << 5) |
              (((d & 31) * keep + b * kk) >> 5));
        }
      }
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
    for (int y = 0; y < height; y++) {
      const uint8_t* ink = Row8(glyphs, y) + across;
      uint16_t* target = Row16(dest, at->v + y) + at->h;
      for (int x = 0; x < width; x++) {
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
