// Picture files by number, the candy sheet and the board layers, and the sprite
// calls that draw candies, shadows, grays, tints, burns and the falling pair.
#include <memory>
#include <vector>

#include "board/state.h"
#include "board/tweak.h"
#include "flow/players.h"
#include "show/fallingpair.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "videofixture.h"

namespace {

// ---- Picture files -----------------------------------------------------------------

Uint16 PixelOfPicture(int id, int depth, int x, int y) {
  SDL_Surface* s = LoadPICTAsSurface(id, depth);
  if (!s) return 0xFFFF;
  const Uint16 p = PixelAt(s, x, y);
  SDL_FreeSurface(s);
  return p;
}

// An 8-bit picture with a palette of its own: white, black, green, red.
SDL_Surface* MakeMaskPicture(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
  SDL_Color colours[4] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}};
  SDL_SetColors(s, colours, 0, 4);
  SDL_FillRect(s, nullptr, 0);
  return s;
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessSDL();
    folder.reset(new PictureFolder);  // after SDL has set the data folder
  }
  void TearDown() override { folder.reset(); }
  std::unique_ptr<PictureFolder> folder;
};

TEST_F(Pictures, TheJpegIsPreferredAndMissingPicturesAreSilent) {
  SDL_Surface* red = MakePicture24(2, 2, 255, 0, 0);
  SDL_Surface* blue = MakePicture24(2, 2, 0, 0, 255);
  folder->Write(300, ".jpg", red);
  folder->Write(300, ".png", blue);
  folder->Write(301, ".png", blue);
  EXPECT_EQ(PixelOfPicture(300, 16, 0, 0), Rgb(31, 0, 0));
  EXPECT_EQ(PixelOfPicture(301, 16, 0, 0), Rgb(0, 0, 31));
  EXPECT_TRUE(PICTExists(300));
  EXPECT_TRUE(PICTExists(301));
  EXPECT_FALSE(PICTExists(302));
  EXPECT_EQ(LoadPICTAsSurface(302, 16), nullptr);
  SDL_Surface* dest = MakeSurface(4, 4, Rgb(1, 2, 3));
  DrawPICTInSurface(dest, 302);
  EXPECT_EQ(PixelAt(dest, 0, 0), Rgb(1, 2, 3));
  // A picture is copied top-left to top-left, cut at the destination's edges.
  DrawPICTInSurface(dest, 301);
  EXPECT_EQ(PixelAt(dest, 1, 1), Rgb(0, 0, 31));
  EXPECT_EQ(PixelAt(dest, 2, 2), Rgb(1, 2, 3));
  SDL_FreeSurface(dest);
  SDL_FreeSurface(red);
  SDL_FreeSurface(blue);
}

TEST_F(Pictures, DepthConversionsDitherColourAndReadMasksFromRedlessColours) {
  SDL_Surface* dim = MakePicture24(4, 2, 4, 4, 4);
  folder->Write(310, ".png", dim);
  SDL_Surface* dest = MakeSurface(4, 2, 0x7FFF);
  DrawPICTInSurface(dest, 310);
  EXPECT_EQ(PixelAt(dest, 0, 0), Rgb(1, 1, 1));  // rounded
  EXPECT_EQ(PixelAt(dest, 1, 0), Rgb(0, 0, 0));  // truncated
  EXPECT_EQ(PixelAt(dest, 0, 1), Rgb(0, 0, 0));
  EXPECT_EQ(PixelAt(dest, 1, 1), Rgb(1, 1, 1));
  EXPECT_EQ(PixelOfPicture(310, 16, 2, 0), Rgb(1, 1, 1));  // loading at depth 16 dithers too

  SDL_Surface* shape = MakeMaskPicture(16, 1);
  BytePixel(shape, 0, 0) = 1;  // black
  BytePixel(shape, 2, 0) = 2;  // green has no red: a mask bit
  BytePixel(shape, 3, 0) = 3;  // red is not
  BytePixel(shape, 9, 0) = 1;
  folder->Write(311, ".png", shape);
  SDL_Surface* mask = LoadPICTAsSurface(311, 1);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->format->BitsPerPixel, 1);
  EXPECT_EQ(static_cast<Uint8*>(mask->pixels)[0], 0xA0);
  EXPECT_EQ(static_cast<Uint8*>(mask->pixels)[1], 0x40);
  SDL_FreeSurface(mask);
  SDL_FreeSurface(shape);
  SDL_FreeSurface(dest);
  SDL_FreeSurface(dim);
}

// Writes every picture GetBlobGraphics needs, the left board in `left`.
void WriteSheetPictures(const PictureFolder& pictures, Uint8 left) {
  SDL_Surface* board = MakePicture24(144, 288, left, 0, 0);
  SDL_Surface* sheet = MakePicture24(48, 48, 0, 255, 0);
  SDL_Surface* shape = MakeMaskPicture(48, 48);
  pictures.Write(1000, ".png", board);
  for (int id : {200, 205, 206}) pictures.Write(id, ".png", sheet);
  for (int id : {201, 202}) pictures.Write(id, ".png", shape);
  SDL_FreeSurface(board);
  SDL_FreeSurface(sheet);
  SDL_FreeSurface(shape);
}

TEST_F(Pictures, TheRightBoardFallsBackToTheLeftOne) {
  WriteSheetPictures(*folder, 248);
  GetBlobGraphics();
  EXPECT_EQ(PixelAt(boardSurface[1], 10, 10), Rgb(31, 0, 0));
  SDL_Surface* right = MakePicture24(144, 288, 0, 0, 248);
  folder->Write(1005, ".png", right);
  GetBlobGraphics();
  EXPECT_EQ(PixelAt(boardSurface[0], 10, 10), Rgb(31, 0, 0));
  EXPECT_EQ(PixelAt(boardSurface[1], 10, 10), Rgb(0, 0, 31));
  EXPECT_EQ(maskSurface->format->BitsPerPixel, 1);
  EXPECT_EQ(blobSurface->format->BitsPerPixel, 15);
  SDL_FreeSurface(right);
}

TEST_F(Pictures, AMissingRequiredPictureEndsTheGameNamingIt) {
  WriteSheetPictures(*folder, 100);
  const std::string mask = folder->path() + "PICT_201.png";
  std::remove(mask.c_str());
  EXPECT_EXIT(GetBlobGraphics(), ::testing::ExitedWithCode(1), "PICT_201");
  EXPECT_EXIT(InitBackdrop(), ::testing::ExitedWithCode(1), "PICT_1001");
}

// ---- Sprites -----------------------------------------------------------------------

constexpr int kSheetColumns = 28, kSheetRows = 11;

// Every sheet cell has its own colour.
Uint16 CellColour(int column, int row) { return Rgb(row + 1, column, 3); }

class Sprites : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessSDL();
    saved_[0] = blobSurface;
    saved_[1] = maskSurface;
    saved_[2] = charMaskSurface;
    saved_[3] = boardSurface[0];
    blobSurface = MakeSurface(24 * kSheetColumns, 24 * kSheetRows, 0);
    maskSurface = MakeMask(24 * kSheetColumns, 24 * kSheetRows);
    charMaskSurface = MakeMask(24 * kSheetColumns, 24 * kSheetRows);
    for (int r = 0; r < kSheetRows; r++)
      for (int c = 0; c < kSheetColumns; c++) {
        SDL_Rect cell = {static_cast<Sint16>(24 * c), static_cast<Sint16>(24 * r), 24, 24};
        SDL_FillRect(blobSurface, &cell, CellColour(c, r));
        // Colour 2 (row 1) has a small shape in the sprite mask; every other is whole.
        if (r == 1)
          FillMask(maskSurface, 24 * c + 4, 24 * r + 4, 24 * c + 20, 24 * r + 20);
        else
          FillMask(maskSurface, 24 * c, 24 * r, 24 * c + 24, 24 * r + 24);
        FillMask(charMaskSurface, 24 * c, 24 * r, 24 * c + 24, 24 * r + 24);
      }
    boardSurface[0] = MakeSurface(144, 288, 0);
    for (int y = 0; y < 288; y++)
      for (int x = 0; x < 144; x++) PixelAt(boardSurface[0], x, y) = Rgb(0, y % 32, y / 32);
    work_ = MakeSurface(144, 312, 0x7FFF);
    SDLU_AcquireSurface(work_);
  }
  void TearDown() override {
    SDLU_ReleaseSurface(work_);
    SDL_FreeSurface(work_);
    SDL_FreeSurface(blobSurface);
    SDL_FreeSurface(maskSurface);
    SDL_FreeSurface(charMaskSurface);
    SDL_FreeSurface(boardSurface[0]);
    blobSurface = saved_[0];
    maskSurface = saved_[1];
    charMaskSurface = saved_[2];
    boardSurface[0] = saved_[3];
  }
  Uint16 At(int x, int y) { return PixelAt(work_, x, y); }
  int Changed() {
    int n = 0;
    for (int y = 0; y < 312; y++)
      for (int x = 0; x < 144; x++) n += At(x, y) != 0x7FFF;
    return n;
  }
  SDL_Surface* work_ = nullptr;

 private:
  SDL_Surface* saved_[4];
};

TEST_F(Sprites, TheBoardBackgroundNeverReachesTheHiddenRow) {
  const MRect hidden = Rect(0, 0, 24, 24);
  SurfaceDrawBoard(0, &hidden);
  EXPECT_EQ(Changed(), 0);
  const MRect straddling = Rect(12, 0, 36, 24);
  SurfaceDrawBoard(0, &straddling);
  EXPECT_EQ(Changed(), 24 * 12);
  EXPECT_EQ(At(5, 23), 0x7FFF);
  for (int y = 24; y < 36; y++) EXPECT_EQ(At(5, y), Rgb(0, y - 24, 0)) << y;  // background rows 0..11
  EXPECT_EQ(At(5, 36), 0x7FFF);
}

TEST_F(Sprites, ColourZeroDrawsNothing) {
  const MRect r = Rect(24, 24, 48, 48);
  for (int colour : {0, -1}) {
    SurfaceDrawSprite(&r, colour, 0);
    SurfaceDrawShadow(&r, colour, 0);
    SurfaceDrawAlpha(&r, colour, 11, 0);
    SurfaceDrawColor(&r, colour, 0, 0, 0, 0, 32);
  }
  EXPECT_EQ(Changed(), 0);
}

TEST_F(Sprites, CandiesComeFromTheirSheetCellThroughTheRightMask) {
  const MRect r = Rect(48, 24, 72, 48);
  SurfaceDrawSprite(&r, 2, 5);  // row 1, column 5, small shape
  EXPECT_EQ(At(24 + 4, 48 + 4), CellColour(5, 1));
  EXPECT_EQ(At(24 + 3, 48 + 4), 0x7FFF);
  EXPECT_EQ(Changed(), 16 * 16);
  // Tints go through the character mask, which is whole for colour 2.
  SurfaceDrawColor(&r, 2, 5, 4, 5, 6, 32);
  EXPECT_EQ(At(24, 48), Rgb(4, 5, 6));
  EXPECT_EQ(At(24 + 4, 48 + 4), Rgb(4, 5, 6));
  EXPECT_EQ(Changed(), 24 * 24);
}

TEST_F(Sprites, TheShadowIsFourOverlappingPasses) {
  const MRect r = Rect(48, 48, 72, 72);
  SurfaceDrawShadow(&r, 1, 0);
  // Each pass keeps 29/32 of each channel: 31 -> 28 -> 25 -> 22 -> 19.
  struct Case {
    int x, y, passes;
  } cases[] = {{60, 60, 4}, {60, 70, 3}, {60, 47, 1}, {47, 47, 0}, {70, 70, 2}, {73, 60, 1}};
  const int after[5] = {31, 28, 25, 22, 19};
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), Rgb(after[c.passes], after[c.passes], after[c.passes])) << c.x << "," << c.y;
}

TEST_F(Sprites, GraysSeeThroughByTheirAlphaRow) {
  SDL_Rect opaque = {24 * 2, 24 * 10, 24, 24}, clear = {24 * 3, 24 * 10, 24, 24};
  SDL_FillRect(blobSurface, &opaque, 0);
  SDL_FillRect(blobSurface, &clear, 0x7FFF);
  const MRect a = Rect(24, 0, 48, 24), b = Rect(24, 24, 48, 48);
  SurfaceDrawAlpha(&a, 10, 11, 2);
  SurfaceDrawAlpha(&b, 10, 11, 3);
  EXPECT_EQ(At(5, 30), CellColour(2, 9));  // black alpha: the gray frame itself
  EXPECT_EQ(At(29, 30), 0x7FFF);           // white alpha: the board shows through
}

TEST_F(Sprites, SettledCandiesCarryTheirBurn) {
  SDL_Rect alpha = {24 * 6, 24 * 8, 24, 24};
  SDL_FillRect(blobSurface, &alpha, 0x7FFF);
  const MRect r = Rect(48, 0, 72, 24);
  const Uint16 candy = CellColour(0, 1), overlay = CellColour(6, 7);
  SurfaceDrawBlob(0, &r, 2, 0, 0x06);  // weight 0: just the candy on its background
  EXPECT_EQ(At(10, 60), candy);
  EXPECT_EQ(At(0, 48), PixelAt(boardSurface[0], 0, 24));  // background row 24 shows outside the shape
  SurfaceDrawBlob(0, &r, 2, 0, static_cast<signed char>(0xF6));  // column 6 at weight 30
  // s = 31 x 30 / 32 = 29 in every channel: (overlay x 29 + candy x 2) / 32.
  const int red = (RedOf(overlay) * 29 + RedOf(candy) * 2) / 32;
  const int green = (GreenOf(overlay) * 29 + GreenOf(candy) * 2) / 32;
  const int blue = (BlueOf(overlay) * 29 + BlueOf(candy) * 2) / 32;
  EXPECT_EQ(At(10, 60), Rgb(red, green, blue));
  EXPECT_NE(At(10, 60), candy);
  // The burn keeps to the candy's shape (the character mask), here the whole cell,
  // over the background where the sprite mask left it.
  EXPECT_NE(At(0, 48), PixelAt(boardSurface[0], 0, 24));
}

class FallingPair : public Sprites {
 protected:
  void SetUp() override {
    Sprites::SetUp();
    InitTweak();
    InitPlayerWorlds();
    InitBlitter();
    PlacePair(0, 2, 5, kBlobRight, 1, 3);
    shadowDepth[0] = 0;
    xTweak[0] = yTweak[0] = rTweak[0] = 0;
  }
  // The frames drawn for A and B, read back from the sprite layer.
  int FrameAt(int x, int y, int row) {
    const Uint16 p = PixelAt(playerSpriteSurface[0], x, y);
    for (int c = 0; c < kSheetColumns; c++)
      if (p == CellColour(c, row)) return c;
    return -1;
  }
  int FrameA() { return FrameAt(48 + 12, 120 + 12, 0); }
  int FrameB() { return FrameAt(72 + 12, 120 + 12, 2); }
};

TEST_F(FallingPair, AnimationMarksWrapAndHold) {
  struct Case {
    int set, grenade, animBefore, animAfter, frameA, frameB;
  } cases[] = {
      {0, 0, 24, 0, 0, 0},   // 255: start again
      {0, 0, 12, 12, 27, 0},
      {1, 0, 9, 8, 0, 0},    // 254: hold on the entry before
      {1, 0, 8, 8, 0, 0},
      {1, 0, 3, 3, 18, 18},
      {2, 0, 5, 5, 25, 25},
      {0, 1, 1, 1, 1, 1},    // a bomb falls with set 3
      {0, 1, 3, 0, 0, 0},
      {1, 1, 2, 2, 5, 5},    // and lands with set 4
  };
  for (const Case& c : cases) {
    grenade[0] = static_cast<signed char>(c.grenade);
    anim[0] = static_cast<signed char>(c.animBefore);
    DrawSpriteBlobs(0, c.set);
    EXPECT_EQ(anim[0], c.animAfter) << "set " << c.set << " anim " << c.animBefore;
    EXPECT_EQ(FrameA(), c.frameA) << "set " << c.set << " anim " << c.animBefore;
    EXPECT_EQ(FrameB(), c.frameB) << "set " << c.set << " anim " << c.animBefore;
  }
  EXPECT_EQ(SDLU_AcquireDepth(), 1);  // only the fixture's own surface is left acquired
}

TEST_F(FallingPair, ThePairIsDrawnWithItsShadowAndErasedWithIt) {
  SDL_FillRect(playerSurface[0], nullptr, Rgb(10, 10, 10));
  SDL_FillRect(playerSpriteSurface[0], nullptr, Rgb(10, 10, 10));
  halfway[0] = 1;
  shadowDepth[0] = 6;
  anim[0] = 0;
  DrawSpriteBlobs(0, 0);
  EXPECT_EQ(PixelAt(playerSpriteSurface[0], 48, 132), CellColour(0, 0));  // 12 pixels lower
  EXPECT_EQ(PixelAt(playerSpriteSurface[0], 48, 131), Rgb(10, 10, 10));
  EXPECT_LT(RedOf(PixelAt(playerSpriteSurface[0], 100, 160)), 10);  // B's shadow, 6 right and down
  EraseSpriteBlobs(0);
  for (int y = 0; y < 312; y++)
    for (int x = 0; x < 144; x++) ASSERT_EQ(PixelAt(playerSpriteSurface[0], x, y), Rgb(10, 10, 10)) << x << "," << y;
}

}  // namespace
