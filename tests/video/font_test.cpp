// Bitmap fonts: reading the ruler, measuring text, and drawing glyphs with their
// ink, their shadow and at partial strength.
#include "video/font.h"

#include <cstring>
#include <memory>

#include "support/testsupport.h"
#include "video/SDLU.h"
#include "videofixture.h"

namespace {

// A 22 x 6 font picture of "AB": margin 2, markers at 2, 15 and 21, cell A 3..14
// (12 wide: glyph 10 wide from x 4), cell B 16..20 (5 wide: glyph 3 wide from x 17).
SDL_Surface* MakeFontPicture() {
  SDL_Surface* s = MakePicture8(22, 6);
  for (int x : {2, 15, 21}) BytePixel(s, x, 5) = 255;
  const int a = 4;
  BytePixel(s, a + 0, 0) = 255;
  BytePixel(s, a + 1, 0) = 248;
  BytePixel(s, a + 2, 0) = 8;
  BytePixel(s, a + 3, 0) = 7;
  BytePixel(s, a + 4, 0) = 128;
  BytePixel(s, a + 5, 0) = 255;
  BytePixel(s, a + 8, 0) = 128;  // past the first eight pixels
  BytePixel(s, a + 1, 1) = 255;
  BytePixel(s, 17, 2) = 255;  // B
  return s;
}

const unsigned char kAB[] = "AB";

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessSDL();
    folder.reset(new PictureFolder);
    SDL_Surface* picture = MakeFontPicture();
    folder->Write(250, ".png", picture);
    SDL_FreeSurface(picture);
    std::memset(&font, 0, sizeof font);
    LoadFont(&font, 250, kAB);
    dest = MakeSurface(40, 12, Rgb(16, 16, 16));
    SDLU_AcquireSurface(dest);
  }
  void TearDown() override {
    SDLU_ReleaseSurface(dest);
    SDL_FreeSurface(dest);
    SDL_FreeSurface(font.surface);
    folder.reset();
  }
  std::unique_ptr<PictureFolder> folder;
  VuzodovuRove font;
  SDL_Surface* dest = nullptr;
};

TEST_F(Fonts, TheRulerGivesEachGlyphItsPlaceAndWidth) {
  EXPECT_EQ(font.width['A'], 10);
  EXPECT_EQ(font.across['A'], 4);
  EXPECT_EQ(font.width['B'], 3);
  EXPECT_EQ(font.across['B'], 17);
  EXPECT_EQ(font.width['C'], 0);
  EXPECT_EQ(font.surface->format->BitsPerPixel, 8);
  EXPECT_EQ(GetTextWidth(&font, "ABA"), 23);
  EXPECT_EQ(GetTextWidth(&font, "AzB"), 13);
  EXPECT_EQ(GetTextWidth(&font, ""), 0);
}

TEST_F(Fonts, MissingOrCorruptFontsAndUnknownNumbersEndTheGame) {
  VuzodovuRove other;
  std::memset(&other, 0, sizeof other);
  const unsigned char abc[] = "ABC";  // the ruler has no cell for C
  EXPECT_EXIT(LoadFont(&other, 250, abc), ::testing::ExitedWithCode(1), "LoadFont: files are missing or corrupt");
  EXPECT_EXIT(LoadFont(&other, 251, kAB), ::testing::ExitedWithCode(1), "LoadFont: files are missing or corrupt");
  EXPECT_EXIT(GetFont(249), ::testing::ExitedWithCode(1), "GetFont: fontID");
  EXPECT_EXIT(GetFont(261), ::testing::ExitedWithCode(1), "GetFont: fontID");
  EXPECT_EQ(GetFont(260) - GetFont(250), 10);
}

TEST_F(Fonts, InkDecidesHowFarEachPixelGoesTowardTheColour) {
  MPoint at = {2, 3};
  SurfaceBlitCharacter(&font, 'A', &at, 0, 31, 16, 0);
  EXPECT_EQ(at.h, 13);
  EXPECT_EQ(at.v, 2);
  EXPECT_EQ(PixelAt(dest, 3, 2), Rgb(0, 31, 16));    // ink 255
  EXPECT_EQ(PixelAt(dest, 4, 2), Rgb(0, 31, 16));    // ink 248
  EXPECT_EQ(PixelAt(dest, 5, 2), Rgb(15, 16, 16));   // ink 8: one 32nd of the way
  EXPECT_EQ(PixelAt(dest, 6, 2), Rgb(16, 16, 16));   // ink 7: none
  EXPECT_EQ(PixelAt(dest, 7, 2), Rgb(8, 23, 16));    // ink 128: half way
  EXPECT_EQ(PixelAt(dest, 11, 2), Rgb(8, 23, 16));   // ink 128 again, ninth pixel
  EXPECT_EQ(PixelAt(dest, 2, 2), Rgb(16, 16, 16));   // left of the glyph
  SurfaceBlitCharacter(&font, 'C', &at, 0, 0, 0, 0);  // not in the font
  EXPECT_EQ(at.h, 13);
}

TEST_F(Fonts, GlyphsAreDrawnWholeOrNotAtAll) {
  struct Case {
    short h, v;
    bool drawn;
  } cases[] = {{30, 0, true}, {31, 0, false}, {-1, 0, false}, {0, 6, true}, {0, 7, false}, {0, -1, false}};
  for (const Case& c : cases) {
    SDL_FillRect(dest, nullptr, Rgb(16, 16, 16));
    MPoint at = {c.v, c.h};
    SurfaceBlitCharacter(&font, 'A', &at, 0, 0, 0, 0);
    EXPECT_EQ(at.h, c.h + 10) << c.h << "," << c.v;
    int inked = 0;
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 40; x++) inked += PixelAt(dest, x, y) != Rgb(16, 16, 16);
    EXPECT_EQ(inked > 0, c.drawn) << c.h << "," << c.v;
  }
}

TEST_F(Fonts, TheShadowFallsUnderTheGlyph) {
  MPoint at = {0, 0};
  SurfaceBlitCharacter(&font, 'A', &at, 31, 31, 31, 1);
  EXPECT_EQ(PixelAt(dest, 6, 1), 0);                  // under the full-ink pixel at (5, 0)
  EXPECT_EQ(PixelAt(dest, 1, 1), Rgb(31, 31, 31));    // covered by the next row's ink
  EXPECT_EQ(PixelAt(dest, 5, 1), Rgb(8, 8, 8));       // under ink 128: darkened by half
  EXPECT_EQ(PixelAt(dest, 9, 1), Rgb(8, 8, 8));       // and under the ninth pixel
  EXPECT_EQ(PixelAt(dest, 0, 0), Rgb(31, 31, 31));
  // Shadows past the surface's edge are skipped, the glyph itself still drawn.
  MPoint corner = {6, 30};
  SurfaceBlitCharacter(&font, 'A', &corner, 0, 0, 0, 9);
  EXPECT_EQ(PixelAt(dest, 30, 6), 0);
}

TEST_F(Fonts, WeightedGlyphsFade) {
  MPoint at = {1, 1};
  SurfaceBlitWeightedCharacter(&font, 'A', &at, 0, 0, 0, 0);
  EXPECT_EQ(at.h, 1);
  for (int x = 0; x < 40; x++) EXPECT_EQ(PixelAt(dest, x, 1), Rgb(16, 16, 16)) << x;

  SurfaceBlitWeightedCharacter(&font, 'A', &at, 0, 31, 8, 16);
  EXPECT_EQ(at.h, 11);
  // Full ink at weight 16: e = 31 x 16 / 32 = 15, blended rather than set.
  EXPECT_EQ(PixelAt(dest, 1, 1), Rgb(16 * 17 / 32, (16 * 17 + 31 * 15) / 32, (16 * 17 + 8 * 15) / 32));
  EXPECT_EQ(PixelAt(dest, 3, 1), Rgb(16, 16, 16));  // ink 8: e = 1 x 16 / 32 = 0
  // Every pixel of the glyph, the first eight and the rest alike, follows the rule.
  for (int weight : {1, 7, 16, 30}) {
    SDL_FillRect(dest, nullptr, Rgb(16, 16, 16));
    MPoint pen = {1, 1};
    SurfaceBlitWeightedCharacter(&font, 'A', &pen, 0, 31, 8, weight);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 10; x++) {
        const int e = (BytePixel(font.surface, font.across['A'] + x, y) >> 3) * weight / 32;
        const Uint16 want = Rgb((16 * (32 - e)) / 32, (16 * (32 - e) + 31 * e) / 32, (16 * (32 - e) + 8 * e) / 32);
        ASSERT_EQ(PixelAt(dest, 1 + x, 1 + y), want) << "weight " << weight << " at " << x << "," << y;
      }
  }

  SDL_Surface* plain = MakeSurface(40, 12, Rgb(16, 16, 16));
  SDL_FillRect(dest, nullptr, Rgb(16, 16, 16));
  MPoint a = {2, 2}, b = {2, 2};
  SurfaceBlitWeightedCharacter(&font, 'A', &a, 3, 20, 9, 31);
  SDLU_AcquireSurface(plain);
  SurfaceBlitCharacter(&font, 'A', &b, 3, 20, 9, 0);
  SDLU_ReleaseSurface(plain);
  EXPECT_EQ(a.h, b.h);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(PixelAt(dest, x, y), PixelAt(plain, x, y)) << x << "," << y;
  SDL_FreeSurface(plain);
}

}  // namespace
