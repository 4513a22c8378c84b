// Hint glows on the candies the falling pair could complete into a group,
// scorch marks fading while a pair falls, and single candies that blink.
#include "chains/hints.h"

#include "board/moving.h"
#include "board/state.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"

const int glowColors[9][3] = {{0, 0, 0},    {13, 26, 31}, {13, 29, 13}, {31, 18, 31}, {31, 14, 18},
                              {31, 31, 15}, {31, 21, 13}, {30, 22, 30}, {20, 20, 20}};

static bool IsCandy(int code) { return code >= kFirstColor && code <= kLastColor; }

static void Mark(CellMask* mask, int x, int y) {
  if (mask) mask->cell[x][y] = true;
}

// Four is the smallest group that reaches the glow layer, the tried candy included; a smaller one
// gets the clean-up that is not handed that layer.
void ConsiderGlow(int p, int colour, int x, int y) {
  if (GetChainSize(grid[p], x, y, colour) >= 4)
    CleanWithPolish(grid[p], glow[p], x, y, colour);
  else
    CleanSize(grid[p], x, y, colour);
}

// Tries A at (ax, ay) and B at (bx, by), then takes them away again.
static void TryPlacement(int p, int ax, int ay, int bx, int by) {
  // Both candies go into the real grid before either is measured, so a pair of one colour counts
  // together. The two cells must be empty beforehand, because they are emptied again afterwards.
  grid[p][ax][ay] = colorA[p];
  grid[p][bx][by] = colorB[p];
  ConsiderGlow(p, colorA[p], ax, ay);
  ConsiderGlow(p, colorB[p], bx, by);
  grid[p][ax][ay] = kEmpty;
  grid[p][bx][by] = kEmpty;
}

void ChooseGlowingBlobs(int p) {
  if (character[p].hints == 0 || grenade[p] || magic[p]) return;

  int h[kGridAcross];
  // The heights are read once, which holds because each trial puts the grid back as it was.
  for (int x = 0; x < kGridAcross; x++) h[x] = GetRowHeight(p, x);

  for (int x = 0; x < kGridAcross; x++) {
    if (x > 0 && h[x] > 1 && h[x - 1] > 1) TryPlacement(p, x, h[x], x - 1, h[x - 1]);
    if (x < kGridAcross - 1 && h[x] > 1 && h[x + 1] > 1) TryPlacement(p, x, h[x], x + 1, h[x + 1]);
    if (h[x] > 2) {
      // An upright pair needs the landing row and the one above it, and is tried with A below and
      // then with B below.
      TryPlacement(p, x, h[x], x, h[x] - 1);
      TryPlacement(p, x, h[x] - 1, x, h[x]);
    }
  }
}

bool GlowBlobs(int p) {
  if (character[p].hints == 0 || GameTickCount() < hintTime[p]) return false;
  hintTime[p] += 3;
  // The phase is shared by both boards, although each has its own hintTime.
  hintGlow = hintGlow >= kGlowPhases - 1 ? 0 : hintGlow + 1;
  return true;
}

void FadeCharred(int p, CellMask* faded) {
  if (GameTickCount() < fadeCharTime[p] || role[p] != kFalling) return;
  fadeCharTime[p] += 135;

  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      unsigned char mark = static_cast<unsigned char>(charred[p][x][y]);
      if (mark <= 15) continue;
      // Taking off 16 lowers the strength and leaves the low four bits, the overlay column, alone:
      // 246 becomes 230 and, after 15 steps, rests at 6.
      charred[p][x][y] = static_cast<signed char>(mark - 16);
      if (rowBounce[p][x] == -1) Mark(faded, x, y);
    }
  }
}

void BlinkBored(int p, CellMask* changed) {
  if (GameTickCount() < boredTime[p]) return;

  for (int x = 0; x < kGridAcross; x++) {
    if (rowBounce[p][x] != -1) continue;
    for (int y = 0; y < kGridDown; y++) {
      // Earlier blinks end before new ones are chosen. Those in a bouncing column wait until it is
      // at rest.
      if (suction[p][x][y] == 23 || suction[p][x][y] == 24) {
        suction[p][x][y] = kNoSuction;
        Mark(changed, x, y);
      }
    }
  }

  int b = RandomBefore(2);
  boredTime[p] += b == 1 ? 15 : 80;
  signed char blink = b == 1 ? 23 : 24;

  for (int i = 0; i < 5; i++) {
    int x = RandomBefore(6);
    int y = RandomBefore(13);
    // A miss is not drawn again, so fewer than five candies may blink. Joined candies are passed
    // over, since the blink would overwrite their join mask.
    if (rowBounce[p][x] != -1 || suction[p][x][y] != kNoSuction || !IsCandy(grid[p][x][y])) continue;
    suction[p][x][y] = blink;
    Mark(changed, x, y);
  }
}
