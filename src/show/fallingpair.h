// The falling pair on its board's sprite layer, drawn from the pair's state, its
// tween and the look the rules last posted for it.
#pragma once

#include "video/graphics.h"

// What the screen last drew of each falling pair: a match put back to an earlier tick
// (online play) puts this back with the boards' pictures, so that what is erased next
// is what those pictures hold.
struct ShownPairs {
  PairSprite drawn[2];
  bool drawnThere[2];
  int looks[2];
};
ShownPairs KeepShownPairs();
void PutBackShownPairs(const ShownPairs& shown);

// Shows the pair afresh when the rules posted a look for it since it was last shown:
// what was drawn goes, and the pair as it stands now is drawn (unless it is gone).
void ShowChangedPair(int player);
// Posts the pair's look and draws it at once, over what it covered.
void DrawSpriteBlobs(int player, int set);
// Posts the pair gone and erases it at once from where its state places it.
void EraseSpriteBlobs(int player);
