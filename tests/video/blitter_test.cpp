// The compositing rules of the blitter and the dirty cells of the board windows.
#include "video/blitter.h"

#include <vector>

#include "board/state.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/gworld.h"
#include "videofixture.h"

namespace {

class Blitter : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessSDL(); }
  void TearDown() override {
    for (SDL_Surface* s : owned_) SDL_FreeSurface(s);
  }
  SDL_Surface* Keep(SDL_Surface* s) {
    owned_.push_back(s);
    return s;
  }
  SDL_Surface* Surface(int w, int h, Uint16 fill) { return Keep(MakeSurface(w, h, fill)); }
  SDL_Surface* Mask(int w, int h) { return Keep(MakeMask(w, h)); }

 private:
  std::vector<SDL_Surface*> owned_;
};

// A source whose every pixel tells where it came from.
SDL_Surface* Numbered(int w, int h) {
  SDL_Surface* s = MakeSurface(w, h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) PixelAt(s, x, y) = static_cast<Uint16>(y * 64 + x + 1);
  return s;
}

TEST_F(Blitter, RectangleWalkClipsToTheDestinationAndReadsMatchingOffsets) {
  SDL_Surface* src = Keep(Numbered(8, 4));
  SDL_Surface* mask = Mask(8, 4);
  FillMask(mask, 0, 0, 8, 4);
  const MRect source = Rect(0, 0, 4, 8);
  struct Case {
    const char* what;
    MRect dest;
    int drawnFrom, drawnTo;  // destination columns written
    int sourceOffset;        // source column of destination column 0
  } cases[] = {
      {"partly left of the surface", Rect(0, -3, 4, 5), 0, 5, 3},
      {"partly right of the surface", Rect(0, 4, 4, 12), 4, 8, -4},
      {"entirely left", Rect(0, -20, 4, -12), 0, 0, 0},
      {"left edge on the right edge", Rect(0, 8, 4, 16), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SDL_Surface* dest = Surface(8, 4, 0x7FFF);
    SurfaceBlitMask(src, mask, dest, &source, &source, &c.dest);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 8; x++) {
        const bool drawn = x >= c.drawnFrom && x < c.drawnTo;
        const Uint16 want = drawn ? PixelAt(src, x + c.sourceOffset, y) : 0x7FFF;
        ASSERT_EQ(PixelAt(dest, x, y), want) << c.what << " at " << x << "," << y;
      }
  }
}

TEST_F(Blitter, ADestinationSmallerThanTheSizeNeverWritesPastTheSurface) {
  // A 10-pixel source into a 2-pixel slot at the right edge: the clip test passes
  // (right 8 is inside), so the size rectangle alone would run into the next row.
  SDL_Surface* src = Keep(Numbered(10, 2));
  SDL_Surface* dest = Surface(8, 2, 0x7FFF);
  const MRect size = Rect(0, 0, 2, 10), slot = Rect(0, 6, 1, 8);
  SurfaceBlitColorOver(src, dest, &size, &slot, 0, 0, 0, 0);
  SDL_Surface* mask = Mask(16, 2);
  FillMask(mask, 0, 0, 16, 2);
  SurfaceBlitMask(src, mask, dest, &size, &size, &slot);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(PixelAt(dest, x, y), 0x7FFF) << x << "," << y;
  EXPECT_EQ(PixelAt(dest, 6, 0), PixelAt(src, 0, 0));
  EXPECT_EQ(PixelAt(dest, 7, 0), PixelAt(src, 1, 0));
  // A surface of another depth is never written as if it had 16-bit pixels.
  SDL_Rect small = {0, 0, 4, 1};
  SDL_Surface* grays = Keep(SDLU_InitSurface(&small, 8));
  const MRect four = Rect(0, 0, 1, 4);
  SurfaceBlitColorOver(src, grays, &four, &four, 31, 31, 31, 32);
  for (int x = 0; x < 4; x++) EXPECT_EQ(static_cast<Uint8*>(grays->pixels)[x], 0) << x;
}

TEST_F(Blitter, MaskBitsRunFromTheTopBitOfEachByte) {
  SDL_Surface* src = Keep(Numbered(16, 1));
  SDL_Surface* mask = Mask(16, 1);
  static_cast<Uint8*>(mask->pixels)[0] = 0xA1;  // pixels 0, 2 and 7
  static_cast<Uint8*>(mask->pixels)[1] = 0x80;  // pixel 8
  SDL_Surface* dest = Surface(16, 1, 0);
  const MRect all = Rect(0, 0, 1, 16);
  SurfaceBlitMask(src, mask, dest, &all, &all, &all);
  for (int x = 0; x < 16; x++) {
    const bool set = x == 0 || x == 2 || x == 7 || x == 8;
    EXPECT_EQ(PixelAt(dest, x, 0), set ? PixelAt(src, x, 0) : 0) << x;
  }
  // The mask rectangle starts at byte left / 8: left 8 reads the second byte.
  SDL_Surface* dest2 = Surface(8, 1, 0);
  const MRect eight = Rect(0, 0, 1, 8), maskAt8 = Rect(0, 8, 1, 16);
  SurfaceBlitMask(src, mask, dest2, &eight, &maskAt8, &eight);
  EXPECT_EQ(PixelAt(dest2, 0, 0), PixelAt(src, 0, 0));
  for (int x = 1; x < 8; x++) EXPECT_EQ(PixelAt(dest2, x, 0), 0) << x;
  // Clipped on the left, the mask is read from the same offset as the object.
  SDL_Surface* dest3 = Surface(8, 1, 0);
  const MRect left = Rect(0, -2, 1, 6);
  SurfaceBlitMask(src, mask, dest3, &eight, &eight, &left);
  EXPECT_EQ(PixelAt(dest3, 0, 0), PixelAt(src, 2, 0));  // mask bit 2
  EXPECT_EQ(PixelAt(dest3, 1, 0), 0);                    // mask bit 3 clear
  EXPECT_EQ(PixelAt(dest3, 5, 0), PixelAt(src, 7, 0));  // mask bit 7
}

TEST_F(Blitter, ColorTintsOnlyMaskedPixelsByItsWeight) {
  SDL_Surface* mask = Mask(9, 1);
  SetMaskBit(mask, 1, 0);
  SetMaskBit(mask, 8, 0);
  const MRect r = Rect(0, 0, 1, 9);
  struct Case {
    int w;
    Uint16 want;
  } cases[] = {
      {0, Rgb(31, 16, 0)},   // unchanged
      {32, Rgb(2, 9, 20)},   // exactly the colour
      {3, Rgb(28, 15, 1)},   // 31*29/32 = 28, (16*29+9*3)/32 = 15, (0+20*3)/32 = 1
      {16, Rgb(16, 12, 10)}, // (31+2)/2 = 16.5, (16+9)/2 = 12.5, 20/2
  };
  for (const Case& c : cases) {
    SDL_Surface* dest = Surface(9, 1, Rgb(31, 16, 0));
    SurfaceBlitColor(mask, dest, &r, &r, 2, 9, 20, c.w);
    EXPECT_EQ(PixelAt(dest, 1, 0), c.want) << "w " << c.w;
    EXPECT_EQ(PixelAt(dest, 8, 0), c.want) << "ninth pixel, w " << c.w;
    EXPECT_EQ(PixelAt(dest, 0, 0), Rgb(31, 16, 0)) << "unmasked, w " << c.w;
    EXPECT_EQ(PixelAt(dest, 2, 0), Rgb(31, 16, 0)) << "unmasked, w " << c.w;
  }
}

// Rows of 25 pixels run sixteen at a time (where the processor has AVX2), then eight,
// then one at a time: every path must follow the rule.
TEST_F(Blitter, AlphaMergesEachChannelByItsOwnAlpha) {
  const MRect r = Rect(0, 0, 1, 25);
  struct Case {
    const char* what;
    Uint16 white, black, alpha, want;
  } cases[] = {
      {"white alpha takes the white side", Rgb(3, 5, 7), Rgb(9, 9, 9), 0x7FFF, Rgb(3, 5, 7)},
      {"black alpha takes the black side", Rgb(3, 5, 7), Rgb(9, 9, 9), 0, Rgb(9, 9, 9)},
      {"alpha 16 over white is one step dark", 0x7FFF, 0x7FFF, Rgb(16, 16, 16), Rgb(30, 30, 30)},
      // r: 20*31/32 = 19; g: 8*31/32 = 7; b: (30*15 + 5*16)/32 = 16
      {"per channel", Rgb(20, 10, 5), Rgb(4, 8, 30), Rgb(31, 0, 16), Rgb(19, 7, 16)},
      // Not the white shortcut: 31 x 31 / 32 = 30, 30 x 30 / 32 = 28.
      {"near-white alpha still merges", Rgb(31, 31, 30), 0, Rgb(31, 31, 30), Rgb(30, 30, 28)},
  };
  for (const Case& c : cases) {
    SDL_Surface* w = Surface(25, 1, c.white);
    SDL_Surface* b = Surface(25, 1, c.black);
    SDL_Surface* a = Surface(25, 1, c.alpha);
    SDL_Surface* d = Surface(25, 1, 0x1234);
    SurfaceBlitAlpha(w, b, a, d, &r, &r, &r, &r);
    for (int x = 0; x < 25; x++) EXPECT_EQ(PixelAt(d, x, 0), c.want) << c.what << " at " << x;
  }
}

TEST_F(Blitter, WeightedDualAlphaScalesTheAlphaAndKeepsToTheMask) {
  const MRect r = Rect(0, 0, 1, 9);
  SDL_Surface* mask = Mask(9, 1);
  SetMaskBit(mask, 0, 0);
  SetMaskBit(mask, 8, 0);
  struct Case {
    const char* what;
    Uint16 alpha;
    int w;
    Uint16 want;
  } cases[] = {
      {"weight 0 keeps the candy", 0x7FFF, 0, Rgb(31, 20, 10)},
      {"full alpha at 32 is the overlay", 0x7FFF, 32, Rgb(0, 4, 8)},
      // s = 31*30/32 = 29: r = 31*2/32 = 1; g = (4*29 + 20*2)/32 = 4; b = (8*29+10*2)/32 = 7
      {"full alpha at 30", 0x7FFF, 30, Rgb(1, 4, 7)},
      // s = (16, 0, 31): r = 31*15/32 = 14; g = 20*31/32 = 19; b = 8*31/32 = 7
      {"mixed channels", Rgb(16, 0, 31), 32, Rgb(14, 19, 7)},
  };
  for (const Case& c : cases) {
    SDL_Surface* back = Surface(9, 1, Rgb(31, 20, 10));
    SDL_Surface* overlay = Surface(9, 1, Rgb(0, 4, 8));
    SDL_Surface* alpha = Surface(9, 1, c.alpha);
    SurfaceBlitWeightedDualAlpha(back, overlay, mask, alpha, back, &r, &r, &r, &r, &r, c.w);
    EXPECT_EQ(PixelAt(back, 0, 0), c.want) << c.what;
    EXPECT_EQ(PixelAt(back, 8, 0), c.want) << c.what << ": the ninth pixel";
    EXPECT_EQ(PixelAt(back, 1, 0), Rgb(31, 20, 10)) << c.what << ": outside the mask";
  }
}

TEST_F(Blitter, ColorOverWashesEveryPixel) {
  SDL_Surface* src = Surface(11, 2, 0x7FFF);
  SDL_Surface* dest = Surface(11, 2, Rgb(1, 2, 3));
  const MRect r = Rect(0, 0, 2, 11);
  SurfaceBlitColorOver(src, dest, &r, &r, 0, 0, 0, 16);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 11; x++) EXPECT_EQ(PixelAt(dest, x, y), Rgb(15, 15, 15)) << x << "," << y;
  SurfaceBlitColorOver(src, dest, &r, &r, 7, 8, 9, 32);
  EXPECT_EQ(PixelAt(dest, 3, 1), Rgb(7, 8, 9));
  EXPECT_EQ(PixelAt(dest, 10, 1), Rgb(7, 8, 9));
}

// Draws the gradient wash of equal corners (c, c, c) on a w x h board of source colour p.
void Wash(SDL_Surface* src, SDL_Surface* dest, const MRect* at, int c, int w) {
  const MRect from = *at;
  SurfaceBlitBlendOver(src, dest, &from, at, c, c, c, c, c, c, c, c, c, c, c, c, w);
}

TEST_F(Blitter, BlendOverDithersEqualCornersIntoACheckerboard) {
  const MRect r = Rect(0, 0, 4, 6);
  SDL_Surface* black = Surface(6, 4, 0);
  SDL_Surface* dest = Surface(6, 4, 0x7FFF);
  Wash(black, dest, &r, 20, 32);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++) {
      // Odd rows start their pairs on the full value, even rows on the lowered one.
      const bool full = ((x & 1) == 0) == ((y & 1) == 1);
      EXPECT_EQ(PixelAt(dest, x, y), full ? Rgb(20, 20, 20) : Rgb(19, 19, 19)) << x << "," << y;
    }
  // Zero corners: the lowered accumulator is held at 0, never below.
  SDL_Surface* dest0 = Surface(6, 4, 0x7FFF);
  Wash(black, dest0, &r, 0, 32);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(PixelAt(dest0, x, y), 0) << x << "," << y;
  // Parity counts from the destination rectangle's top, not from the first row drawn.
  SDL_Surface* dest1 = Surface(6, 4, 0x7FFF);
  const MRect above = Rect(-1, 0, 3, 6);
  Wash(black, dest1, &above, 20, 32);
  EXPECT_EQ(PixelAt(dest1, 0, 0), Rgb(20, 20, 20));  // row i = 1 (odd)
  EXPECT_EQ(PixelAt(dest1, 1, 0), Rgb(19, 19, 19));
  EXPECT_EQ(PixelAt(dest1, 0, 1), Rgb(19, 19, 19));  // row i = 2
}

TEST_F(Blitter, BlendOverStepsAcrossInPairsAndMixesTheSource) {
  // Red from 0 on the left to 31 on the right, w = 32: the step is 2 x 31 S / cols.
  // cols 8: 7.75 per pair; cols 5: 12.4 per pair and the fifth pixel uses E.
  struct Case {
    int cols;
    std::vector<int> reds;
  } cases[] = {{8, {0, 0, 7, 7, 15, 15, 23, 23}}, {5, {0, 0, 12, 12, 24}}};
  for (const Case& c : cases) {
    SDL_Surface* src = Surface(c.cols, 1, 0);
    SDL_Surface* dest = Surface(c.cols, 1, 0x7FFF);
    const MRect r = Rect(0, 0, 1, c.cols);
    SurfaceBlitBlendOver(src, dest, &r, &r, 0, 0, 0, 31, 0, 0, 0, 0, 0, 31, 0, 0, 32);
    for (int x = 0; x < c.cols; x++) EXPECT_EQ(PixelAt(dest, x, 0), Rgb(c.reds[x], 0, 0)) << c.cols << ":" << x;
  }
  // Down the left edge: dL = (31 - 0) S / rows per row; the source weighs (32 - w) / 32.
  SDL_Surface* white = Surface(2, 4, 0x7FFF);
  SDL_Surface* dest = Surface(2, 4, 0);
  const MRect tall = Rect(0, 0, 4, 2);
  SurfaceBlitBlendOver(white, dest, &tall, &tall, 0, 0, 0, 0, 0, 0, 31, 0, 0, 31, 0, 0, 16);
  // Source part: 31 x 16 / 32 = 15.5; gradient part: row i x 31 / 4 x 16 / 32, lowered by 0.25 on
  // the dithered pixel. Row 1, first pixel: 15.5 + 3.875 = 19.375; second: 19.125. Blue: 15.
  EXPECT_EQ(PixelAt(dest, 0, 0), Rgb(15, 15, 15));
  EXPECT_EQ(PixelAt(dest, 0, 1), Rgb(19, 15, 15));
  EXPECT_EQ(PixelAt(dest, 0, 3), Rgb(27, 15, 15));  // 15.5 + 11.625 = 27.125
  EXPECT_EQ(PixelAt(dest, 1, 2), Rgb(23, 15, 15));  // 15.5 + 7.75 = 23.25
}

class DirtyCells : public Blitter {
 protected:
  void SetUp() override {
    OpenHeadlessScreen();
    InitPlayerWorlds();
    InitBlitter();
    SDL_FillRect(playerSpriteSurface[0], nullptr, 0x7FFF);
    SDL_FillRect(frontSurface, nullptr, 0);
    playerWindowRect[0] = Rect(100, 40, 388, 184);
    control[0] = kPlayerControl;
    playerWindowVisible[0] = true;
  }
  // Whether the board pixel (x, y) of player 0 reached the screen.
  bool Copied(int x, int y) {
    Uint16 p = reinterpret_cast<Uint16*>(static_cast<Uint8*>(frontSurface->pixels) +
                                         (100 + y - 24) * frontSurface->pitch)[40 + x];
    return p == 0xFFFF;
  }
  int CopiedCount() {
    int n = 0;
    for (int y = 24; y < 312; y++)
      for (int x = 0; x < 144; x++) n += Copied(x, y);
    return n;
  }
};

TEST_F(DirtyCells, OneBoundingCopyOfTheMarkedCells) {
  MRect a = Rect(48, 24, 72, 48), b = Rect(120, 72, 144, 96);  // cells (1, 2) and (3, 5)
  SetUpdateRect(0, &a);
  SetUpdateRect(0, &b);
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 72 * 96);
  EXPECT_TRUE(Copied(24, 48));
  EXPECT_TRUE(Copied(95, 143));
  EXPECT_TRUE(Copied(24, 143));  // unmarked, inside the bounding rectangle
  EXPECT_FALSE(Copied(23, 48));
  EXPECT_FALSE(Copied(96, 143));
  // The marks are consumed.
  SDL_FillRect(frontSurface, nullptr, 0);
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 0);
}

TEST_F(DirtyCells, MarksClampToTheBoard) {
  MRect r = Rect(250, -30, 400, 10);  // column 0, rows 10..12
  SetUpdateRect(0, &r);
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 24 * 72);
  EXPECT_TRUE(Copied(0, 240));
  EXPECT_TRUE(Copied(23, 311));
  EXPECT_FALSE(Copied(0, 239));
  EXPECT_FALSE(Copied(24, 311));
  // A rectangle touching a cell by one pixel marks it; one ending on its edge does not.
  SDL_FillRect(frontSurface, nullptr, 0);
  MRect edge = Rect(24, 23, 48, 48);  // columns 0 and 1
  SetUpdateRect(0, &edge);
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 48 * 24);
}

TEST_F(DirtyCells, NothingIsCopiedFromRowZeroOrAnAbsentHiddenOrUntouchedBoard) {
  // Before any mark since InitBlitter.
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 0);
  MRect hidden = Rect(0, 0, 24, 144);
  SetUpdateRect(0, &hidden);
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 0);
  for (int y = 0; y < 100; y++)  // nothing where row 0 would land
    for (int x = 40; x < 184; x++)
      ASSERT_EQ(reinterpret_cast<Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch)[x], 0);

  MRect all = Rect(0, 0, 312, 144);
  control[0] = kNobodyControl;
  SetUpdateRect(0, &all);
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 0);
  control[0] = kPlayerControl;
  playerWindowVisible[0] = false;
  UpdatePlayerWindow(0);
  EXPECT_EQ(CopiedCount(), 0);
  playerWindowVisible[0] = true;
  UpdatePlayerWindow(0);  // the marks waited
  EXPECT_EQ(CopiedCount(), 144 * 288);
}

}  // namespace
