// The picture and font generator: every picture the game reads is there at its size
// and in the format its loader expects, the fonts read back through their rulers,
// the candy sheet's joins and alphas line up, and two runs write the same bytes.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chains/hints.h"
#include "chains/zap.h"
#include "flow/pictures.h"
#include "show/vaporize.h"
#include "support/testsupport.h"
#include "video/font.h"
#include "video/gworld.h"

namespace fs = std::filesystem;

namespace {

enum Kind { kColour, kMask, kFontPicture };

struct Picture {
  int id, w, h;
  Kind kind;
  int depth;  // the depth the game loads it at
};

std::vector<Picture> Catalogue() {
  std::vector<Picture> all = {
      {200, 672, 264, kColour, 16}, {201, 672, 264, kMask, 1},   {202, 672, 264, kMask, 1},
      {203, 656, 32, kColour, 16},  {204, 656, 32, kMask, 1},    {205, 72, 1008, kColour, 16},
      {206, 72, 1008, kColour, 16}, {300, 640, 480, kColour, 16}, {301, 640, 480, kColour, 16},
      {302, 640, 480, kColour, 16}, {303, 640, 480, kColour, 16}, {500, 246, 111, kColour, 16},
      {501, 246, 111, kColour, 16}, {502, 246, 111, kMask, 1},   {666, 640, 480, kColour, 16},
      {1313, 640, 480, kColour, 16}, {10000, 32, 32, kColour, 16}, {10001, 32, 32, kMask, 1},
  };
  for (int page = 0; page < 7; page++) all.push_back({304 + page, 640, 730, kColour, 16});
  for (int s = 0; s <= 13; s++) {
    if (s == 12) continue;
    int b = 1000 + 100 * s;
    all.push_back({b, 144, 288, kColour, 16});
    all.push_back({b + 1, 640, 480, kColour, 16});
    all.push_back({b + 2, 32, 72, kColour, 16});
    all.push_back({b + 4, 144, 288, kColour, 16});
    all.push_back({b + 5, 144, 288, kColour, 16});
    all.push_back({5000 + s, 960, 64, kColour, 16});
    all.push_back({5100 + s, 960, 192, kMask, 1});
  }
  return all;
}

struct FontEntry {
  int id;
  std::string list;
};

std::vector<FontEntry> FontLists() {
  return {
      {250, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!:,.()*?0123456789'|-/#\xC1\xAA\xA3\xA2\xB0 "},
      {251, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*().,/-=_+<>?|'\":; "},
      {252, "0123456789"},
      {253, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()-=_+;:,./<>? \xC1\xAA'\"~"},
      {254, "0123456789*PS"},
      {255, "0123456789*"},
      {256, "AB"},
      {257, "*"},
      {258, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.! ':-()?/+"},
      {259, "."},
      {260, "X"},
  };
}

std::string DataFolder() {
  const char* d = std::getenv("QUARVEL_TEST_DATA");
  return d ? d : "";
}

std::string PictureFile(const std::string& folder, int id) { return folder + "PICT_" + std::to_string(id) + ".png"; }

// Reads a pixel of a surface loaded at its own format as 8-bit channels.
SDL_Color PixelAt(SDL_Surface* s, int x, int y) {
  SDL_LockSurface(s);
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  Uint32 v = 0;
  std::memcpy(&v, p, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  SDL_Color c{0, 0, 0, 0};
  if (s->format->palette) return s->format->palette->colors[p[0]];
  SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
  return c;
}

bool InMask(SDL_Surface* mask, int x, int y) { return PixelAt(mask, x, y).r == 0; }

struct Loaded {
  SDL_Surface* s;
  explicit Loaded(const std::string& file) : s(IMG_Load(file.c_str())) {}
  ~Loaded() {
    if (s) SDL_FreeSurface(s);
  }
};

std::vector<char> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Colour measures ------------------------------------------------------------------
struct Lin {
  double r, g, b;  // linear light, 0..1
};

double ToLinear(double c8) {
  double c = c8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
Lin LinearOf(double r8, double g8, double b8) { return Lin{ToLinear(r8), ToLinear(g8), ToLinear(b8)}; }
double Luminance(const Lin& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }
// WCAG contrast ratio of two relative luminances.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
// A channel of the game's three-channel 0..31 colours as the screen shows it.
double Expand5(int v) { return (v << 3) | (v >> 2); }

struct Lab {
  double L, a, b;
};
Lab LabOf(const Lin& c) {
  double x = (0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b) / 0.95047;
  double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  double z = (0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double DeltaE2000(const Lab& p, const Lab& q) {
  const double kPi = 3.14159265358979323846, deg = kPi / 180;
  double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cm = (c1 + c2) / 2;
  double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
  double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  double cc1 = std::hypot(a1, p.b), cc2 = std::hypot(a2, q.b);
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    double h = std::atan2(b, a) / deg;
    return h < 0 ? h + 360 : h;
  };
  double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  double dL = q.L - p.L, dC = cc2 - cc1, dh = 0;
  if (cc1 * cc2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  double dH = 2 * std::sqrt(cc1 * cc2) * std::sin(dh / 2 * deg);
  double lm = (p.L + q.L) / 2, ccm = (cc1 + cc2) / 2, hm = h1 + h2;
  if (cc1 * cc2 != 0) {
    if (std::fabs(h1 - h2) <= 180) hm = (h1 + h2) / 2;
    else hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  double t = 1 - 0.17 * std::cos((hm - 30) * deg) + 0.24 * std::cos(2 * hm * deg) +
             0.32 * std::cos((3 * hm + 6) * deg) - 0.20 * std::cos((4 * hm - 63) * deg);
  double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
  double rc = 2 * std::sqrt(std::pow(ccm, 7) / (std::pow(ccm, 7) + std::pow(25.0, 7)));
  double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
  double sc = 1 + 0.045 * ccm, sh = 1 + 0.015 * ccm * t;
  double rt = -std::sin(2 * dTheta * deg) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// Machado, Oliveira and Fernandes (2009), full severity, applied to linear RGB.
struct Vision {
  const char* name;
  double m[3][3];
};
const Vision kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia", {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia", {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia", {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};
Lin Simulate(const Vision& v, const Lin& c) {
  auto clamp = [](double x) { return std::min(1.0, std::max(0.0, x)); };
  return Lin{clamp(v.m[0][0] * c.r + v.m[0][1] * c.g + v.m[0][2] * c.b),
             clamp(v.m[1][0] * c.r + v.m[1][1] * c.g + v.m[1][2] * c.b),
             clamp(v.m[2][0] * c.r + v.m[2][1] * c.g + v.m[2][2] * c.b)};
}

// The mean colour of a picture's rectangle, 8-bit channels.
struct Mean {
  double r = 0, g = 0, b = 0;
};
Mean MeanOf(SDL_Surface* s, int l, int t, int r, int b) {
  Mean m;
  int n = 0;
  for (int y = t; y < b; y++)
    for (int x = l; x < r; x++) {
      SDL_Color c = PixelAt(s, x, y);
      m.r += c.r, m.g += c.g, m.b += c.b, n++;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

std::vector<int> Stages() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}; }

// Relative luminances of every pixel of a rectangle (cut to the picture), sorted, and
// how busy the rectangle is: the mean luminance step between neighbours across.
std::vector<double> LuminancesOf(SDL_Surface* s, int l, int t, int r, int b, double* roughness = nullptr) {
  std::vector<double> out;
  double steps = 0;
  int count = 0;
  l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, s->w), b = std::min(b, s->h);
  SDL_LockSurface(s);
  for (int y = t; y < b; y++)
    for (int x = l; x < r; x++) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
      Uint32 v = 0;
      std::memcpy(&v, p, s->format->BytesPerPixel);
      Uint8 cr, cg, cb;
      SDL_GetRGB(v, s->format, &cr, &cg, &cb);
      out.push_back(Luminance(LinearOf(cr, cg, cb)));
      if (x > l) steps += std::fabs(out.back() - out[out.size() - 2]), count++;
    }
  SDL_UnlockSurface(s);
  if (roughness) *roughness = count ? steps / count : 0;
  std::sort(out.begin(), out.end());
  return out;
}
double Percentile(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * (sorted.size() - 1) + 0.5))];
}

class Art : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessSDL(); }
};

TEST_F(Art, EveryPictureIsThereInItsFormatAndLoadsThroughTheGameAtItsSize) {
  for (const Picture& p : Catalogue()) {
    SCOPED_TRACE("picture " + std::to_string(p.id));
    Loaded raw(PictureFile(DataFolder(), p.id));
    ASSERT_NE(raw.s, nullptr);
    if (p.kind == kColour) {
      EXPECT_EQ(raw.s->format->BitsPerPixel, 24);  // RGB, no alpha channel
      EXPECT_EQ(raw.s->format->Amask, 0u);
    } else {
      ASSERT_NE(raw.s->format->palette, nullptr);
      EXPECT_EQ(raw.s->format->BitsPerPixel, 8);
    }
    SDL_Surface* s = LoadPICTAsSurface(p.id, p.depth);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, p.w);
    EXPECT_EQ(s->h, p.h);
    SDL_FreeSurface(s);
  }
  Loaded splash(DataFolder() + "Splash.bmp");
  EXPECT_NE(splash.s, nullptr);
}

TEST_F(Art, MasksAreBlackInWhiteOutAndNeverEmptyOrFull) {
  for (const Picture& p : Catalogue()) {
    if (p.kind != kMask) continue;
    SCOPED_TRACE("mask " + std::to_string(p.id));
    Loaded m(PictureFile(DataFolder(), p.id));
    ASSERT_NE(m.s, nullptr);
    int in = 0;
    for (int y = 0; y < m.s->h; y++)
      for (int x = 0; x < m.s->w; x++) {
        SDL_Color c = PixelAt(m.s, x, y);
        ASSERT_TRUE((c.r == 0 && c.g == 0 && c.b == 0) || (c.r == 255 && c.g == 255 && c.b == 255));
        in += c.r == 0;
      }
    EXPECT_GT(in, 0);
    EXPECT_LT(in, m.s->w * m.s->h);
  }
}

TEST_F(Art, JoinedCandiesReachTheEdgesTheyJoinAndMeetTheirNeighboursExactly) {
  Loaded sprite(PictureFile(DataFolder(), 201)), body(PictureFile(DataFolder(), 202));
  ASSERT_NE(sprite.s, nullptr);
  ASSERT_NE(body.s, nullptr);
  for (int row = 0; row < 7; row++)
    for (int join = 0; join < 16; join++) {
      SCOPED_TRACE("row " + std::to_string(row) + " join " + std::to_string(join));
      int l = join * 24, t = row * 24;
      EXPECT_EQ(InMask(sprite.s, l + 12, t), (join & 1) != 0);
      EXPECT_EQ(InMask(sprite.s, l + 23, t + 12), (join & 2) != 0);
      EXPECT_EQ(InMask(sprite.s, l + 12, t + 23), (join & 4) != 0);
      EXPECT_EQ(InMask(sprite.s, l, t + 12), (join & 8) != 0);
      // The body that tints and scorch use lies inside the sprite's shape.
      for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
          if (InMask(body.s, l + x, t + y)) {
            ASSERT_TRUE(InMask(sprite.s, l + x, t + y));
          }
    }
  // A candy joined right meets one joined left along the very same pixel rows.
  for (int row = 0; row < 7; row++)
    for (int y = 0; y < 24; y++)
      EXPECT_EQ(InMask(sprite.s, 2 * 24 + 23, row * 24 + y), InMask(sprite.s, 8 * 24, row * 24 + y)) << row << " " << y;
}

TEST_F(Art, SeeThroughPicturesShowTheBoardWhereverTheirShapeIsNot) {
  // Row 10 is the alpha of row 9: white (the board unchanged) in the cell's corners,
  // mostly the board outside each gray's shape, neither white nor black across the
  // see-through body. White is the top of the five bits a channel the game keeps.
  Loaded sheet(PictureFile(DataFolder(), 200)), sprite(PictureFile(DataFolder(), 201));
  ASSERT_NE(sheet.s, nullptr);
  for (int column : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22}) {
    SCOPED_TRACE("gray column " + std::to_string(column));
    int seeThrough = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 24; x++) {
        SDL_Color a = PixelAt(sheet.s, column * 24 + x, 240 + y);
        if ((x == 0 || x == 23) && (y == 0 || y == 23) && column < 8) {
          ASSERT_EQ((a.r >> 3) + (a.g >> 3) + (a.b >> 3), 3 * 31) << x << " " << y;
        } else if (!InMask(sprite.s, column * 24 + x, 216 + y)) {
          ASSERT_GE(a.r, 128) << x << " " << y;
        } else if (a.r > 40 && a.r < 250) {
          seeThrough++;
        }
      }
    EXPECT_GT(seeThrough, 0);
  }
  // The blast's alpha lets the board show unchanged around every frame.
  Loaded blastAlpha(PictureFile(DataFolder(), 206));
  ASSERT_NE(blastAlpha.s, nullptr);
  for (int f = 0; f < 14; f++) {
    SDL_Color corner = PixelAt(blastAlpha.s, 0, f * 72);
    EXPECT_EQ(corner.r >> 3, 31) << f;
  }
  EXPECT_LT(PixelAt(blastAlpha.s, 36, 3 * 72 + 36).r, 128);  // the fireball covers its middle
}

TEST_F(Art, EachFontReadsBackExactlyItsCharacterList) {
  for (const FontEntry& e : FontLists()) {
    SCOPED_TRACE("font " + std::to_string(e.id));
    VuzodovuRove font;
    std::memset(&font, 0, sizeof font);
    LoadFont(&font, e.id, reinterpret_cast<const unsigned char*>(e.list.c_str()));
    ASSERT_NE(font.surface, nullptr);
    for (int c = 0; c < 256; c++) {
      bool listed = e.list.find(static_cast<char>(c)) != std::string::npos;
      if (!listed) {
        EXPECT_EQ(font.width[c], 0) << c;
        continue;
      }
      EXPECT_GT(font.width[c], 0) << c;
      EXPECT_LE(font.across[c] + font.width[c], font.surface->w) << c;
      // Every listed sign but the blank carries ink above the ruler.
      if (c == ' ') continue;
      int ink = 0;
      SDL_LockSurface(font.surface);
      for (int y = 0; y < font.surface->h - 1; y++)
        for (int x = 0; x < font.width[c]; x++)
          ink += static_cast<Uint8*>(font.surface->pixels)[y * font.surface->pitch + font.across[c] + x] > 0;
      SDL_UnlockSurface(font.surface);
      EXPECT_GT(ink, 0) << c;
    }
    SDL_FreeSurface(font.surface);
  }
}

TEST_F(Art, FontsFitTheAreasThatDrawAndEraseThem) {
  InitFont();
  // Glyphs are never drawn in part, and several areas are erased by fixed heights.
  struct Limit {
    int id, maxHeight;
  } limits[] = {
      {250, 21},   // "MISS" and the catch count at y 360 in a 20-row area that is wiped
      {258, 18},   // "COMBO" at y 363 in the same area
      {254, 16},   // the score popup erases 15 rows under its top
      {253, 25},   // the balloon's tail hangs in the 25 rows under its body
      {257, 250},  // the star at y 230 must fit the screen
  };
  for (const Limit& l : limits) {
    VuzodovuRove* font = GetFont(l.id);
    EXPECT_LE(font->surface->h, l.maxHeight) << l.id;
  }
  VuzodovuRove* menu = GetFont(250);
  EXPECT_EQ(menu->width[0xA2], menu->width[0xB0]);  // the cursor's fill and outline line up
  EXPECT_LE(menu->width[0xB0], 32);
  EXPECT_LE(GetFont(257)->width['*'], 300);  // the star at x 340 fits the screen
  // The popup outlines are drawn over the faces pen for pen: same widths.
  for (char c : std::string("0123456789*"))
    EXPECT_EQ(GetFont(254)->width[(unsigned char)c], GetFont(255)->width[(unsigned char)c]) << c;
}

TEST_F(Art, EachCandyWearsTheHintAndPopupColourOfItsCode) {
  // The hint glow and the score popups colour a candy of code c with glowColors[c]; the
  // plain candy of row c - 1 must be nearest in hue to that triple of all seven.
  Loaded sheet(PictureFile(DataFolder(), 200)), sprite(PictureFile(DataFolder(), 201));
  ASSERT_NE(sheet.s, nullptr);
  ASSERT_NE(sprite.s, nullptr);
  auto chroma = [](double r, double g, double b, double* u, double* v) {
    double sum = r + g + b;
    *u = r / sum;
    *v = g / sum;
  };
  double lightness[8] = {0};
  int shape[8] = {0};
  for (int code = 1; code <= 7; code++) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 24; x++) {
        if (!InMask(sprite.s, x, (code - 1) * 24 + y)) continue;
        SDL_Color c = PixelAt(sheet.s, x, (code - 1) * 24 + y);
        r += c.r, g += c.g, b += c.b, n++;
      }
    ASSERT_GT(n, 200) << code;
    r /= n, g /= n, b /= n;
    lightness[code] = 0.3 * r + 0.59 * g + 0.11 * b;
    shape[code] = n;
    double u, v;
    chroma(r, g, b, &u, &v);
    int nearest = 0;
    double best = 1e9;
    for (int t = 1; t <= 7; t++) {
      double tu, tv;
      chroma(glowColors[t][0], glowColors[t][1], glowColors[t][2], &tu, &tv);
      double d = (u - tu) * (u - tu) + (v - tv) * (v - tv);
      if (d < best) best = d, nearest = t;
    }
    EXPECT_EQ(nearest, code) << "candy " << code << " mean " << r << "," << g << "," << b;
  }
  // The two pinkish candies part by lightness and by outline as well as by mark.
  EXPECT_GT(lightness[7] - lightness[3], 40);
  EXPECT_NE(shape[3], shape[7]);
}

// The maker's page is one gentle gradient behind its text. Seen at five bits a channel,
// as the game shows it, and as the eye takes in a few rows at once (four, the dither's
// own period), it brightens evenly: no four rows stand a whole level above the four
// before them, as the edge of a band would.
TEST_F(Art, TheMakersGradientShowsNoBandsAtFiveBits) {
  Loaded page(PictureFile(DataFolder(), 666));
  ASSERT_NE(page.s, nullptr);
  double worstStep = 0;
  int worstRow = -1;
  std::vector<double> means;
  for (int y = 0; y + 4 <= 148; y += 4) {  // above the text
    double sum = 0;
    for (int row = y; row < y + 4; row++)
      for (int x = 0; x < 640; x++) sum += PixelAt(page.s, x, row).r >> 3;
    means.push_back(sum / (4 * 640));
  }
  for (size_t y = 1; y < means.size(); y++)
    if (std::fabs(means[y] - means[y - 1]) > worstStep) worstStep = std::fabs(means[y] - means[y - 1]), worstRow = (int)y * 4;
  std::printf("maker's page: the largest step between four rows and the next is %.2f of a five-bit level (row %d)\n", worstStep,
              worstRow);
  EXPECT_LT(worstStep, 0.4);
}

TEST_F(Art, MenuIsBlackWhereverTheCandiesAndTheirSplashesFlyAndEveryItemHasItsLabel) {
  Loaded menu(PictureFile(DataFolder(), 302));
  ASSERT_NE(menu.s, nullptr);
  // The first pixel of r (cut to the screen) that is not black, or false.
  auto notBlack = [&](MRect r, int* px, int* py) {
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, 480); y++)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, 640); x++) {
        SDL_Color c = PixelAt(menu.s, x, y);
        if (c.r + c.g + c.b != 0) return *px = x, *py = y, true;
      }
    return false;
  };
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      if (x < 140 || x >= 500) {
        SDL_Color c = PixelAt(menu.s, x, y);
        ASSERT_EQ(c.r + c.g + c.b, 0) << x << " " << y;
      }
  // A candy lands with its left edge at 0..109 or 507..616 on the bottom row, and its
  // six pieces fly the fan of the vaporize style 4 through the odd frames 1..17.
  InitZapStyle();
  int pieces = 0;
  for (int left = 0; left < 640; left++) {
    if (left > 109 && left < 507) continue;
    if (left > 616) break;
    for (int f = 1; f <= 17; f += 2)
      for (int k = -3; k <= 3; k++) {
        if (k == 0) continue;
        MRect piece = {456, (short)left, 480, (short)(left + 24)};
        int colour = 1, frame = 0;
        GetZapStyle(0, &piece, &colour, &frame, k, f, 4);
        int x = 0, y = 0;
        ASSERT_FALSE(notBlack(piece, &x, &y)) << "a splash piece of " << left << " flies over " << x << " " << y;
        pieces++;
      }
  }
  EXPECT_EQ(pieces, 220 * 9 * 6);
  // Every label sits inside its item's hot area: no white text anywhere else below the logo.
  const int areas[8][4] = {{155, 183, 207, 318}, {225, 179, 281, 451}, {297, 182, 352, 454}, {358, 183, 428, 458},
                           {429, 280, 478, 390}, {433, 390, 477, 446}, {430, 187, 479, 280}, {155, 322, 207, 458}};
  int inside[8] = {0};
  for (int y = 150; y < 480; y++)
    for (int x = 140; x < 500; x++) {
      SDL_Color c = PixelAt(menu.s, x, y);
      if (c.r <= 235 || c.g <= 235 || c.b <= 235) continue;
      int item = -1;
      for (int i = 0; i < 8 && item < 0; i++)
        if (y >= areas[i][0] && x >= areas[i][1] && y < areas[i][2] && x < areas[i][3]) item = i;
      ASSERT_GE(item, 0) << "white outside every item at " << x << " " << y;
      inside[item]++;
    }
  for (int i = 0; i < 8; i++) EXPECT_GT(inside[i], 20) << "item " << i;
}

TEST_F(Art, TheSplashIsCutOutByItsKeyColour) {
  Loaded splash(DataFolder() + "Splash.bmp");
  ASSERT_NE(splash.s, nullptr);
  int key = 0, inside = 0;
  for (int y = 0; y < splash.s->h; y++)
    for (int x = 0; x < splash.s->w; x++) {
      SDL_Color c = PixelAt(splash.s, x, y);
      bool isKey = c.r == 128 && c.g == 128 && c.b == 128;
      key += isKey;
      inside += !isKey;
    }
  SDL_Color corner = PixelAt(splash.s, 0, 0);
  EXPECT_EQ(corner.r, 128);
  EXPECT_EQ(corner.g, 128);
  EXPECT_EQ(corner.b, 128);
  EXPECT_GT(key, 0);
  EXPECT_GT(inside, splash.s->w * splash.s->h / 2);
}

TEST_F(Art, TwoRunsWriteTheSameBytes) {
  fs::path scratch = fs::temp_directory_path() / ("quarvel-art-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  std::vector<fs::path> runs = {scratch / "a" / "Quarvel-Data", scratch / "b" / "Quarvel-Data"};
  for (const fs::path& out : runs) {
    fs::create_directories(out.parent_path());
    std::string command = std::string("\"") + QUARVEL_ARTGEN + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Every file, the desktop icons' folder included.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(runs[0]))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), runs[0]).string());
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(runs[1])) count += entry.is_regular_file();
  EXPECT_EQ(names.size(), count);
  EXPECT_GE(names.size(), Catalogue().size() + 11 + 1);  // pictures, fonts, splash
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(fs::exists(runs[1] / n));
    EXPECT_TRUE(Bytes(runs[0] / n) == Bytes(runs[1] / n));
  }
  fs::remove_all(scratch);
}

}  // namespace

namespace {

// A candy's mean colour as it lies on the sheet (plain cell, inside its sprite mask).
Mean CandyMean(SDL_Surface* sheet, SDL_Surface* sprite, int code) {
  Mean m;
  int n = 0;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) {
      if (!InMask(sprite, x, (code - 1) * 24 + y)) continue;
      SDL_Color c = PixelAt(sheet, x, (code - 1) * 24 + y);
      m.r += c.r, m.g += c.g, m.b += c.b, n++;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

// The plain gray's mean colour seen over a board of the given colour: the sheet's gray
// mixed with the board by the alpha row under it, as the game mixes them.
Mean GrayMeanOver(SDL_Surface* sheet, SDL_Surface* sprite, const Mean& board) {
  Mean m;
  int n = 0;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) {
      if (!InMask(sprite, x, 216 + y)) continue;
      SDL_Color c = PixelAt(sheet, x, 216 + y), a = PixelAt(sheet, x, 240 + y);
      double k = a.r / 255.0;
      m.r += c.r * (1 - k) + board.r * k, m.g += c.g * (1 - k) + board.g * k, m.b += c.b * (1 - k) + board.b * k;
      n++;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

TEST_F(Art, EveryScorePopupStandsOutFromEveryStagesBoards) {
  // The popup of a group of code c is drawn in glowColors[c] (with a dark outline) over
  // the board it was made on: at least 3:1 against the board's mean colour, both boards.
  const double kMinimum = 3.0;
  double lowest = 1e9;
  std::string where;
  for (int s : Stages())
    for (int id : {1000 + 100 * s, 1005 + 100 * s}) {
      Loaded board(PictureFile(DataFolder(), id));
      ASSERT_NE(board.s, nullptr) << id;
      Mean m = MeanOf(board.s, 0, 0, board.s->w, board.s->h);
      double back = Luminance(LinearOf(m.r, m.g, m.b));
      for (int code = 1; code <= 7; code++) {
        double popup = Luminance(LinearOf(Expand5(glowColors[code][0]), Expand5(glowColors[code][1]),
                                          Expand5(glowColors[code][2])));
        double ratio = Contrast(popup, back);
        EXPECT_GE(ratio, kMinimum) << "picture " << id << " popup of code " << code;
        if (ratio < lowest) lowest = ratio, where = std::to_string(id) + " code " + std::to_string(code);
      }
    }
  std::printf("lowest popup contrast %.2f:1 (picture %s), at least %.1f:1 wanted\n", lowest, where.c_str(), kMinimum);
}

TEST_F(Art, CandiesAndTheGrayStayApartForColourBlindPlayersOnEveryStage) {
  // Mean colours of the seven candies and of the gray over each stage's board, through a
  // simulation of each kind of dichromacy: every pair stays this far apart in CIEDE2000
  // (a difference of 9 reads at a glance, several times the smallest one an eye sees).
  const double kMinimum = 9.0;
  Loaded sheet(PictureFile(DataFolder(), 200)), sprite(PictureFile(DataFolder(), 201));
  ASSERT_NE(sheet.s, nullptr);
  ASSERT_NE(sprite.s, nullptr);
  std::vector<Mean> candies(8);
  for (int code = 1; code <= 7; code++) candies[code] = CandyMean(sheet.s, sprite.s, code);
  for (const Vision& v : kVisions) {
    double lowest = 1e9;
    std::string pair;
    for (int s : Stages()) {
      Loaded board(PictureFile(DataFolder(), 1000 + 100 * s));
      ASSERT_NE(board.s, nullptr);
      std::vector<Mean> seen = candies;
      seen[0] = GrayMeanOver(sheet.s, sprite.s, MeanOf(board.s, 0, 0, board.s->w, board.s->h));
      for (int i = 0; i <= 7; i++)
        for (int j = i + 1; j <= 7; j++) {
          Lab a = LabOf(Simulate(v, LinearOf(seen[i].r, seen[i].g, seen[i].b)));
          Lab b = LabOf(Simulate(v, LinearOf(seen[j].r, seen[j].g, seen[j].b)));
          double d = DeltaE2000(a, b);
          EXPECT_GE(d, kMinimum) << v.name << " stage " << s << ": " << (i ? "candy " : "gray ") << i << " and candy " << j;
          if (d < lowest) lowest = d, pair = "stage " + std::to_string(s) + ", " + std::to_string(i) + "/" + std::to_string(j);
        }
    }
    std::printf("%-12s nearest pair %.1f (%s, 0 = gray), at least %.1f wanted\n", v.name, lowest, pair.c_str(), kMinimum);
  }
}

TEST_F(Art, TheGrayIsNeutralAndShapedUnlikeEveryCandy) {
  Loaded sheet(PictureFile(DataFolder(), 200)), sprite(PictureFile(DataFolder(), 201));
  ASSERT_NE(sheet.s, nullptr);
  ASSERT_NE(sprite.s, nullptr);
  // Neutral: the opaque gray has (almost) no hue of its own.
  Mean body = GrayMeanOver(sheet.s, sprite.s, Mean{});
  Mean solid;
  int n = 0;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++)
      if (InMask(sprite.s, x, 216 + y)) {
        SDL_Color c = PixelAt(sheet.s, x, 216 + y);
        solid.r += c.r, solid.g += c.g, solid.b += c.b, n++;
      }
  ASSERT_GT(n, 0);
  (void)body;
  Lab lab = LabOf(LinearOf(solid.r / n, solid.g / n, solid.b / n));
  double chroma = std::hypot(lab.a, lab.b);
  EXPECT_LE(chroma, 4.0);
  std::printf("gray chroma %.1f, at most 4 wanted\n", chroma);
  // Its own outline: the silhouettes of the gray and of each plain candy overlap by
  // clearly less than the whole of either.
  for (int code = 1; code <= 7; code++) {
    int both = 0, either = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 24; x++) {
        bool g = InMask(sprite.s, x, 216 + y), c = InMask(sprite.s, x, (code - 1) * 24 + y);
        both += g && c, either += g || c;
      }
    double overlap = static_cast<double>(both) / either;
    EXPECT_LE(overlap, 0.85) << "candy " << code;
  }
}

}  // namespace

namespace {

// What a text passes over on a page that scrolls 250 rows under it: its own box and
// the 250 rows below it, with the luminance figures of that band.
struct Band {
  std::vector<double> lum;
  double roughness;
};
Band BandUnder(SDL_Surface* page, int left, int top, int width, int height) {
  Band b;
  b.lum = LuminancesOf(page, left, top, left + width, top + height + 250, &b.roughness);
  return b;
}

TEST_F(Art, EndingCaptionsAndCreditsEachSitOnACalmBandThatSetsThemOff) {
  // White captions (with a black shadow) and black credit lines: at least 3:1 against
  // their text colour for 99 of every 100 pixels they pass over, and a calm band (a mean
  // luminance step between neighbouring pixels of at most 0.01).
  const double kMinimum = 3.0, kCalm = 0.01;
  InitFont();
  VuzodovuRove* captionFont = GetFont(251);
  VuzodovuRove* lineFont = GetFont(250);
  const int captionHeight = captionFont->surface->h - 1, lineHeight = lineFont->surface->h - 1;
  static const int kBlock[7][3] = {{340, 230, 40}, {30, 230, 19}, {30, 230, 19}, {30, 30, 19},
                                   {340, 30, 23},  {340, 230, 19}, {30, 230, 23}};
  double worstWhite = 1e9, worstBlack = 1e9, worstRoughness = 0;
  for (int p = 0; p < 7; p++) {
    SCOPED_TRACE("page " + std::to_string(p));
    Loaded page(PictureFile(DataFolder(), 304 + p));
    ASSERT_NE(page.s, nullptr);
    int bx = kBlock[p][0], by = kBlock[p][1];
    for (const char* const* captions : {victoryCaptions[p], newCreditCaptions[p]})
      for (int q = 0; q < 2; q++) {
        if (!captions[q][0]) continue;
        int width = GetTextWidth(captionFont, captions[q]);
        Band band = BandUnder(page.s, 320 - width / 2, (by == 230 ? 100 : 400) + 30 * q, width + 1, captionHeight + 1);
        double ratio = Contrast(1.0, Percentile(band.lum, 0.99));
        EXPECT_GE(ratio, kMinimum) << captions[q];
        EXPECT_LE(band.roughness, kCalm) << captions[q];
        worstWhite = std::min(worstWhite, ratio), worstRoughness = std::max(worstRoughness, band.roughness);
      }
    for (int k = 0; k < 6; k++) {
      const char* text = gameCredits[p][k];
      if (!text[0]) continue;
      VuzodovuRove* font = k == 0 ? captionFont : lineFont;
      int width = GetTextWidth(font, text);
      int x = bx + (GetTextWidth(GetFont(257), "*") - width) / 2;
      if (k > 0) x = bx;  // the lines start at the block's left at the latest
      int y = k == 0 ? by + 45 : by + 65 + kBlock[p][2] * k;
      Band band = BandUnder(page.s, std::min(x, bx), y, width + std::abs(x - bx) + 1,
                            (k == 0 ? captionHeight : lineHeight) + 1);
      double ratio = Contrast(0.0, Percentile(band.lum, 0.01));
      EXPECT_GE(ratio, kMinimum) << text;
      EXPECT_LE(band.roughness, kCalm) << text;
      worstBlack = std::min(worstBlack, ratio), worstRoughness = std::max(worstRoughness, band.roughness);
    }
  }
  std::printf("ending pages: captions %.2f:1, credits %.2f:1 (at least %.1f:1), roughness %.4f (at most %.2f)\n",
              worstWhite, worstBlack, kMinimum, worstRoughness, kCalm);
}

}  // namespace

namespace {

TEST_F(Art, BackdropsAreCalmAndDarkUnderTheGameWindowsAndTheScoreTable) {
  // The high-score table is written in white (fading toward a lighter tint of the
  // picture) from x 85 to the scores' end near 560, rows 20 to about 440; the boards and
  // the windows between them span x 76..560, rows 48..430. Under all of that the backdrop
  // is dark (at least 7:1 against white for 99 of every 100 pixels) and calm (a mean
  // luminance step between neighbours of at most 0.005).
  const double kMinimum = 7.0, kCalm = 0.005;
  double worst = 1e9, roughest = 0;
  for (int s : Stages()) {
    Loaded backdrop(PictureFile(DataFolder(), 1001 + 100 * s));
    ASSERT_NE(backdrop.s, nullptr);
    double roughness = 0;
    std::vector<double> lum = LuminancesOf(backdrop.s, 70, 16, 570, 444, &roughness);
    double ratio = Contrast(1.0, Percentile(lum, 0.99));
    EXPECT_GE(ratio, kMinimum) << "stage " << s;
    EXPECT_LE(roughness, kCalm) << "stage " << s;
    worst = std::min(worst, ratio), roughest = std::max(roughest, roughness);
  }
  std::printf("backdrops: white text %.1f:1 (at least %.0f:1), roughness %.4f (at most %.3f)\n", worst, kMinimum,
              roughest, kCalm);
}

}  // namespace

namespace {

// The ink of glyph c of a font at (x, y) of its cell, 0..1.
double GlyphInk(VuzodovuRove* font, unsigned char c, int x, int y) {
  SDL_Surface* s = font->surface;
  if (x < 0 || y < 0 || x >= font->width[c] || y >= s->h - 1) return 0.0;
  return static_cast<const Uint8*>(s->pixels)[y * s->pitch + font->across[c] + x] / 255.0;
}

TEST_F(Art, EndingCreditLinesStayInsideTheirStar) {
  // The credit lines of each ending page stand on the star, laid out as the pages lay
  // them out: centred on the star's width, then all started at the leftmost of them.
  // Every pixel of their ink over half strength lies where the star is over half
  // strength too.
  InitFont();
  VuzodovuRove* lineFont = GetFont(250);
  VuzodovuRove* star = GetFont(257);
  ASSERT_NE(lineFont, nullptr);
  ASSERT_NE(star, nullptr);
  const int starWidth = star->width['*'];
  static const int kSpacing[7] = {40, 19, 19, 19, 23, 19, 23};
  int outside = 0, worstPage = -1;
  double closest = 1e9;  // the least star under any strong pixel of a line
  for (int p = 0; p < 7; p++) {
    int left = 1 << 20;
    for (int k = 1; k < 6; k++)
      if (gameCredits[p][k][0]) left = std::min(left, (starWidth - GetTextWidth(lineFont, gameCredits[p][k])) / 2);
    for (int k = 1; k < 6; k++) {
      const char* text = gameCredits[p][k];
      int pen = left, misses = 0;
      const int top = 65 + kSpacing[p] * k;
      for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
        for (int y = 0; y < lineFont->surface->h - 1; y++)
          for (int x = 0; x < lineFont->width[*c]; x++) {
            if (GlyphInk(lineFont, *c, x, y) <= 0.5) continue;
            const double under = GlyphInk(star, '*', pen + x, top + y);
            closest = std::min(closest, under);
            if (under <= 0.5) misses++;
          }
        pen += lineFont->width[*c];
      }
      EXPECT_EQ(misses, 0) << "page " << p << ": \"" << text << "\" runs out of its star";
      if (misses > 0) worstPage = p;
      outside += misses;
    }
  }
  std::printf("ending credits: %d pixels of the lines outside their star (last on page %d), least star under a line %.2f\n",
              outside, worstPage, closest);
}

}  // namespace
