// Cells and sprites. The board layer (`playerSurface`) holds the background and
// the settled candies; the sprite layer (`playerSpriteSurface`) is a copy of it
// with the falling pair on top. Erasing the pair copies the board layer back.
#include "video/graphics.h"

#include <cmath>

#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/gworld.h"

namespace {

// Burn overlay images and their alpha live in sheet rows 7 and 8.
constexpr int kBurnRow = 7;
constexpr int kBurnAlphaRow = 8;
constexpr int kShadowWeight = 3;
constexpr int kShadowSpread = 2;

// Cell codes start at 1 but sheet rows at 0, hence the minus one: code 1, frame 3 is the cell at
// left 72, top 0. Code 0 would give a row above the sheet, so the drawing calls return early for
// colours below 1.
void SheetCell(int frame, int colour, MRect* out) { CalcBlobRect(frame, colour - 1, out); }

MRect Moved(const MRect* r, int h, int v) {
  MRect m = *r;
  OffsetMRect(&m, h, v);
  return m;
}

// The area a candy and its shadow can cover.
void CleanAround(int player, const MRect* r) {
  // The shadow spreads kShadowSpread pixels around a candy already shifted right and down by its
  // depth. Two pixels cover the top and left; eight cover a depth of 6 plus the spread of 2. A
  // deeper shadow would leave traces unless these margins grow too.
  MRect area = *r;
  area.top = static_cast<short>(area.top - 2);
  area.left = static_cast<short>(area.left - 2);
  area.bottom = static_cast<short>(area.bottom + 8);
  area.right = static_cast<short>(area.right + 8);
  CleanSpriteArea(player, &area);
}

}  // namespace

int heavyGlowArray[kGlowPhases], glowArray[kGlowPhases], lightGlowArray[kGlowPhases];

void InitGlowTables() {
  // One half-wave of the sine, squared and truncated: phase 3 gives 2, 1 and 1, phase 15 the peaks
  // 24, 16 and 12. Phase 30 would be 0 again like phase 0, so a counter can wrap without a jump.
  for (int i = 0; i < kGlowPhases; i++) {
    const double s = std::sin(i * M_PI / kGlowPhases);
    const double s2 = s * s;
    heavyGlowArray[i] = static_cast<int>(24.0 * s2);
    glowArray[i] = static_cast<int>(16.0 * s2);
    lightGlowArray[i] = static_cast<int>(12.0 * s2);
  }
}

// ---- Cells and layers --------------------------------------------------------------

void CalcBlobRect(int column, int row, MRect* out) {
  // Right and bottom are exclusive, so neighbouring cells share an edge value: column 2, row 3 is
  // left 48, top 72, right 72, bottom 96.
  out->left = static_cast<short>(kBlobHorizSize * column);
  out->top = static_cast<short>(kBlobVertSize * row);
  out->right = static_cast<short>(out->left + kBlobHorizSize);
  out->bottom = static_cast<short>(out->top + kBlobVertSize);
}

void SurfaceDrawBoard(int player, const MRect* r) {
  // The board picture begins at row 1 of the grid, so the part of r in row 0 is cut off and the
  // source lies one cell higher. For r from 12 to 36, rows 24 to 36 are painted from picture rows
  // 0 to 12.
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
  // Four faint black copies, shifted up, left, down and right, overlap in the middle and thin out
  // at the rim, which gives the shadow a soft edge.
  const int offsets[4][2] = {{0, -kShadowSpread}, {-kShadowSpread, 0}, {0, kShadowSpread}, {kShadowSpread, 0}};
  for (const auto& o : offsets) {
    const MRect at = Moved(r, o[0], o[1]);
    SurfaceBlitColor(maskSurface, current, &cell, &at, 0, 0, 0, kShadowWeight);
  }
}

void SurfaceDrawAlpha(const MRect* r, int colour, int alphaColour, int frame) {
  if (colour < 1) return;
  // The picture comes from one colour's row and the alpha from another's, in the same frame
  // column. Only colour is checked, so alphaColour must be at least 1.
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
  // The background goes first to wipe the old candy, so a colour below 1 leaves an empty cell. In
  // row 0 nothing is wiped.
  SurfaceDrawBoard(player, r);
  SurfaceDrawSprite(r, colour, frame);
  // charred packs two values: the low four bits pick the burn column, 0 meaning no burn, and the
  // high four bits, doubled, are the weight. 0x53 is column 3 at weight 10.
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

void ErasePairSprite(int player, const PairSprite* pair) {
  // No earlier position is remembered, so the pair must still hold the rectangles it was drawn
  // with. Erase before moving it.
  CleanAround(player, &pair->a);
  CleanAround(player, &pair->b);
}

void DrawPairSprite(int player, const PairSprite* pair) {
  SDL_Surface* sprites = playerSpriteSurface[player];
  // The shadow and sprite calls draw into the current surface, so the sprite layer must be
  // acquired first and released at the end.
  SDLU_AcquireSurface(sprites);

  // Both areas are cleaned before anything is drawn, because their margins overlap and cleaning
  // around B later would cut into A.
  CleanAround(player, &pair->a);
  CleanAround(player, &pair->b);

  const int depth = pair->shadowDepth;
  const MRect shadowA = Moved(&pair->a, depth, depth), shadowB = Moved(&pair->b, depth, depth);
  // Both shadows come before both candies, so neither shadow darkens the other candy.
  SurfaceDrawShadow(&shadowA, pair->colorA, pair->frameA);
  SurfaceDrawShadow(&shadowB, pair->colorB, pair->frameB);
  SurfaceDrawSprite(&pair->a, pair->colorA, pair->frameA);
  SurfaceDrawSprite(&pair->b, pair->colorB, pair->frameB);

  SDLU_ReleaseSurface(sprites);
}
