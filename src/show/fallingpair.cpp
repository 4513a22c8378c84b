// The falling pair: where its candies stand with the tween applied, in the frames
// its look gives them, with the shadow at the depth of the moment.
#include "show/fallingpair.h"

#include "board/state.h"
#include "board/tweak.h"
#include "video/graphics.h"

static PairSprite drawnPair[2];  // the pair as it was last drawn
static bool pairDrawn[2];        // and whether it still stands there
static int shownLooks[2];        // the count of the look last shown

// Where the falling pair is drawn: the pivot A and the second candy B.
static void PairRects(int player, MRect* a, MRect* b) {
  CalcBlobRect(blobX[player], blobY[player], a);
  if (halfway[player]) OffsetMRect(a, 0, kBlobVertSize / 2);
  TweakFirstBlob(player, a);
  *b = *a;
  TweakSecondBlob(player, b);
}

static PairSprite SpriteNow(int player) {
  PairSprite pair;
  PairRects(player, &pair.a, &pair.b);
  pair.colorA = colorA[player];
  pair.colorB = colorB[player];
  pair.frameA = PairFrame(player, 0);
  pair.frameB = PairFrame(player, 1);
  pair.shadowDepth = shadowDepth[player];
  return pair;
}

static void DrawPairNow(int player) {
  drawnPair[player] = SpriteNow(player);
  DrawPairSprite(player, &drawnPair[player]);
  pairDrawn[player] = true;
  shownLooks[player] = pairLooks[player];
}

ShownPairs KeepShownPairs() {
  ShownPairs shown;
  for (int p = 0; p < 2; p++) {
    shown.drawn[p] = drawnPair[p];
    shown.drawnThere[p] = pairDrawn[p];
    shown.looks[p] = shownLooks[p];
  }
  return shown;
}

void PutBackShownPairs(const ShownPairs& shown) {
  for (int p = 0; p < 2; p++) {
    drawnPair[p] = shown.drawn[p];
    pairDrawn[p] = shown.drawnThere[p];
    shownLooks[p] = shown.looks[p];
  }
}

void ShowChangedPair(int player) {
  if (pairLooks[player] == shownLooks[player]) return;
  if (pairDrawn[player]) ErasePairSprite(player, &drawnPair[player]);
  pairDrawn[player] = false;
  shownLooks[player] = pairLooks[player];
  if (pairLook[player] > 0) DrawPairNow(player);
}

void DrawSpriteBlobs(int player, int set) {
  PostPairLook(player, set);
  DrawPairNow(player);
}

void EraseSpriteBlobs(int player) {
  PostPairGone(player);
  const PairSprite pair = SpriteNow(player);
  ErasePairSprite(player, &pair);
  pairDrawn[player] = false;
  shownLooks[player] = pairLooks[player];
}
