// A board of the real game drawn from the generated candy sheet: settled and
// joined candies, a burnt candy, see-through grays and the falling pair with its
// shadow, on the backdrop, as the player sees it. Writes video-board.bmp.
#include <cstdlib>
#include <cstring>

#include "board/settle.h"
#include "board/state.h"
#include "board/tweak.h"
#include "flow/players.h"
#include "flow/refresh.h"
#include "show/cells.h"
#include "show/fallingpair.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUDisplay.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "videofixture.h"

namespace {

int Brightness(Uint16 p) { return RedOf(p) + GreenOf(p) + BlueOf(p); }

class GameScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadGameResources();
    std::memset(grid, 0, sizeof grid);
    std::memset(suction, 0, sizeof suction);
    std::memset(charred, 0, sizeof charred);
    control[0] = kPlayerControl;
    playerWindowVisible[0] = true;
  }
};

TEST_F(GameScreen, TheGeneratedPicturesFitTheLayoutsTheGameReads) {
  EXPECT_EQ(blobSurface->w % 24, 0);
  EXPECT_GE(blobSurface->w, 24 * 28);  // the falling pair uses frame 27
  EXPECT_GE(blobSurface->h, 24 * 11);
  for (SDL_Surface* mask : {maskSurface, charMaskSurface}) {
    EXPECT_EQ(mask->format->BitsPerPixel, 1);
    EXPECT_EQ(mask->w, blobSurface->w);
    EXPECT_EQ(mask->h, blobSurface->h);
  }
  for (int p = 0; p < 2; p++) {
    EXPECT_EQ(boardSurface[p]->w, 144);
    EXPECT_EQ(boardSurface[p]->h, 288);
  }
  EXPECT_EQ(backdropSurface->w, 640);
  EXPECT_EQ(backdropSurface->h, 480);
  // Every font has a cell for every character of its list, the space included.
  const char* spaced[] = {"250", "251", "253", "258"};
  for (const char* id : spaced) EXPECT_GT(GetFont(std::atoi(id))->width[' '], 0) << "font " << id;
  EXPECT_GT(GetTextWidth(GetFont(250), "Quarvel!"), 0);
  for (int id = 250; id <= 260; id++) EXPECT_EQ(GetFont(id)->surface->format->BitsPerPixel, 8) << id;
  EXPECT_GT(GetFont(252)->width['7'], 0);
  EXPECT_GT(GetFont(254)->width['S'], 0);
  EXPECT_GT(GetFont(256)->width['B'], 0);
  EXPECT_GT(GetFont(260)->width['X'], 0);
}

TEST_F(GameScreen, ABoardWithShadowGraysAndABurn) {
  // Bottom rows: a joined pair of reds, a burnt green, a blue column, two grays.
  const int p = 0;
  LayBoard(p, {"5673.4",
               "1123gg"});
  charred[p][2][12] = static_cast<signed char>(0xF6);
  RedrawBoardContents(p);
  ResolveSuction(p);
  ShowBoardChanges(p);

  // The falling pair over the empty middle of the board, its shadow 6 pixels off.
  PlacePair(p, 2, 5, kBlobRight, 1, 4);
  anim[p] = 0;
  shadowDepth[p] = 6;
  xTweak[p] = yTweak[p] = rTweak[p] = 0;
  DrawSpriteBlobs(p, 0);

  DrawBackdrop();
  RefreshPlayerWindow(p);
  ASSERT_TRUE(SaveScreenshot("video-board.bmp"));

  SDL_Surface* layer = playerSurface[p];
  SDL_Surface* sprites = playerSpriteSurface[p];

  // What reached the screen is the sprite layer, row 1 on the window's top edge.
  const MRect& window = playerWindowRect[p];
  const Uint16 onScreen =
      reinterpret_cast<Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + (window.top + 100) * frontSurface->pitch)[window.left + 60];
  const Uint16 fromLayer = PixelAt(sprites, 60, 124);
  EXPECT_EQ(onScreen >> 11, fromLayer >> 10);
  EXPECT_EQ(onScreen & 31, fromLayer & 31);

  // The shadow darkens the board layer just past the candies' lower right.
  int shaded = 0;
  for (int y = 120 + 18; y < 120 + 30; y++)
    for (int x = 72 + 24; x < 72 + 30; x++) shaded += Brightness(PixelAt(sprites, x, y)) < Brightness(PixelAt(layer, x, y));
  EXPECT_GT(shaded, 10);

  // The grays let the board show through: their pixels are neither the gray frame nor the board.
  int mixed = 0;
  for (int y = 12 * 24; y < 13 * 24; y++)
    for (int x = 4 * 24; x < 5 * 24; x++) {
      const Uint16 here = PixelAt(layer, x, y), frame = PixelAt(blobSurface, x - 4 * 24, 9 * 24 + y - 12 * 24),
                   board = PixelAt(boardSurface[p], x, y - 24);
      mixed += here != frame && here != board;
    }
  EXPECT_GT(mixed, 24);

  // The burn marks the green candy: redrawn unburnt, its cell changes.
  SDL_Surface* copy = MakeSurface(144, 312, 0);
  SDL_Rect all = {0, 0, 144, 312}, to = all;
  SDL_BlitSurface(layer, &all, copy, &to);
  charred[p][2][12] = 0;
  RedrawBoardContents(p);
  int burnt = 0;
  for (int y = 12 * 24; y < 13 * 24; y++)
    for (int x = 2 * 24; x < 3 * 24; x++) burnt += PixelAt(copy, x, y) != PixelAt(layer, x, y);
  EXPECT_GT(burnt, 24);
  for (int y = 11 * 24; y < 12 * 24; y++)
    for (int x = 0; x < 144; x++) ASSERT_EQ(PixelAt(copy, x, y), PixelAt(layer, x, y)) << "only the burnt cell changes";
  SDL_FreeSurface(copy);

}

}  // namespace
