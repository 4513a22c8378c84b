// Cells and sprites. The board layer (`playerSurface`) holds the background and
// the settled candies; the sprite layer (`playerSpriteSurface`) is a copy of it
// with the falling pair on top. Erasing the pair copies the board layer back.
#include "video/graphics.h"

#include "board/players.h"
#include "board/tweak.h"
#include "foundation/main.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/gworld.h"

namespace {

// Burn overlay images and their alpha live in sheet rows 7 and 8.
constexpr int kBurnRow = 7;
constexpr int kBurnAlphaRow = 8;
constexpr int kShadowWeight = 3;
constexpr int kShadowSpread = 2;

void SheetCell(int frame, int colour, MRect* out) { CalcBlobRect(frame, colour - 1, out); }

MRect Moved(const MRect* r, int h, int v) {
  MRect m = *r;
  OffsetMRect(&m, h, v);
  return m;
}

// Where the falling pair is drawn: the pivot A and the second candy B.
void PairRects(int player, MRect* a, MRect* b) {
  CalcBlobRect(blobX[player], blobY[player], a);
  if (halfway[player]) OffsetMRect(a, 0, kBlobVertSize / 2);
  TweakFirstBlob(player, a);
  *b = *a;
  TweakSecondBlob(player, b);
}

// The area a candy and its shadow can cover.
void CleanAround(int player, const MRect* r) {
  MRect area = *r;
  area.top = static_cast<short>(area.top - 2);
  area.left = static_cast<short>(area.left - 2);
  area.bottom = static_cast<short>(area.bottom + 8);
  area.right = static_cast<short>(area.right + 8);
  CleanSpriteArea(player, &area);
}

// Frames of the falling pair: [set][candy A, candy B][anim]. 254 holds the
// animation on the entry before it, 255 starts it again; sets 3..5 are the bomb's.
constexpr int kAnimLength = 25;
const unsigned char blobAnimation[6][2][kAnimLength] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 255},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
    {{0, 17, 0, 18, 0, 17, 0, 18, 0, 254}, {0, 17, 0, 18, 0, 17, 0, 18, 0, 254}},
    {{24, 24, 24, 24, 25, 25, 25, 25, 255}, {24, 24, 24, 24, 25, 25, 25, 25, 255}},
    {{0, 1, 2, 255}, {0, 1, 2, 255}},
    {{3, 1, 5, 0, 4, 2, 255}, {3, 1, 5, 0, 4, 2, 255}},
    {{0}, {0}},
};

}  // namespace

// ---- Cells and layers --------------------------------------------------------------

void CalcBlobRect(int column, int row, MRect* out) {
  out->left = static_cast<short>(kBlobHorizSize * column);
  out->top = static_cast<short>(kBlobVertSize * row);
  out->right = static_cast<short>(out->left + kBlobHorizSize);
  out->bottom = static_cast<short>(out->top + kBlobVertSize);
}

void SurfaceDrawBoard(int player, const MRect* r) {
  if (r->bottom <= kBlobVertSize) return;
  MRect to = *r;
  if (to.top < kBlobVertSize) to.top = kBlobVertSize;
  MRect from = Moved(&to, 0, -kBlobVertSize);
  SDL_Rect s, d;
  SDLU_MRectToSDLRect(&from, &s);
  SDLU_MRectToSDLRect(&to, &d);
  SDLU_BlitSurface(boardSurface[player], &s, SDLU_GetCurrentSurface(), &d);
}

void CleanSpriteArea(int player, const MRect* r) {
  SDL_Rect s, d;
  SDLU_MRectToSDLRect(r, &s);
  d = s;
  SDLU_BlitSurface(playerSurface[player], &s, playerSpriteSurface[player], &d);
  SetUpdateRect(player, r);
}

// ---- Sprite calls ------------------------------------------------------------------

void SurfaceDrawSprite(const MRect* r, int colour, int frame) {
  if (colour < 1) return;
  MRect cell;
  SheetCell(frame, colour, &cell);
  SurfaceBlitBlob(&cell, r);
}

void SurfaceDrawShadow(const MRect* r, int colour, int frame) {
  if (colour < 1) return;
  MRect cell;
  SheetCell(frame, colour, &cell);
  SDL_Surface* current = SDLU_GetCurrentSurface();
  const int offsets[4][2] = {{0, -kShadowSpread}, {-kShadowSpread, 0}, {0, kShadowSpread}, {kShadowSpread, 0}};
  for (const auto& o : offsets) {
    const MRect at = Moved(r, o[0], o[1]);
    SurfaceBlitColor(maskSurface, current, &cell, &at, 0, 0, 0, kShadowWeight);
  }
}

void SurfaceDrawAlpha(const MRect* r, int colour, int alphaColour, int frame) {
  if (colour < 1) return;
  MRect black, alpha;
  SheetCell(frame, colour, &black);
  SheetCell(frame, alphaColour, &alpha);
  SDL_Surface* current = SDLU_GetCurrentSurface();
  SurfaceBlitAlpha(current, blobSurface, blobSurface, current, r, &black, &alpha, r);
}

void SurfaceDrawColor(const MRect* r, int colour, int frame, int red, int green, int blue, int weight) {
  if (colour < 1) return;
  MRect cell;
  SheetCell(frame, colour, &cell);
  SurfaceBlitColor(charMaskSurface, SDLU_GetCurrentSurface(), &cell, r, red, green, blue, weight);
}

void SurfaceDrawBlob(int player, const MRect* r, int colour, int frame, int charred) {
  SurfaceDrawBoard(player, r);
  SurfaceDrawSprite(r, colour, frame);
  const int burn = charred & 0x0F;
  if (burn == 0 || colour < 1) return;
  MRect overlay, mask, alpha;
  CalcBlobRect(burn, kBurnRow, &overlay);
  SheetCell(frame, colour, &mask);
  CalcBlobRect(burn, kBurnAlphaRow, &alpha);
  SDL_Surface* current = SDLU_GetCurrentSurface();
  SurfaceBlitWeightedDualAlpha(current, blobSurface, charMaskSurface, blobSurface, current, r, &overlay, &mask,
                               &alpha, r, ((charred >> 4) & 0x0F) * 2);
}

// ---- The falling pair --------------------------------------------------------------

void EraseSpriteBlobs(int player) {
  MRect a, b;
  PairRects(player, &a, &b);
  CleanAround(player, &a);
  CleanAround(player, &b);
}

void DrawSpriteBlobs(int player, int set) {
  if (grenade[player]) set += 3;
  if (set < 0 || set > 5) set = 0;
  SDL_Surface* sprites = playerSpriteSurface[player];
  SDLU_AcquireSurface(sprites);

  // A counter that has run past the table starts again, as at its end mark.
  if (anim[player] < 0 || anim[player] >= kAnimLength) anim[player] = 0;
  const unsigned char* rowA = blobAnimation[set][0];
  if (rowA[anim[player]] == 254) anim[player]--;
  if (rowA[anim[player]] == 255) anim[player] = 0;
  const int frameA = blobAnimation[set][0][anim[player]];
  const int frameB = blobAnimation[set][1][anim[player]];

  MRect a, b;
  PairRects(player, &a, &b);
  CleanAround(player, &a);
  CleanAround(player, &b);

  const int depth = shadowDepth[player];
  const MRect shadowA = Moved(&a, depth, depth), shadowB = Moved(&b, depth, depth);
  SurfaceDrawShadow(&shadowA, colorA[player], frameA);
  SurfaceDrawShadow(&shadowB, colorB[player], frameB);
  SurfaceDrawSprite(&a, colorA[player], frameA);
  SurfaceDrawSprite(&b, colorB[player], frameB);

  SDLU_ReleaseSurface(sprites);
}
