/*
 * Eases the falling pair's jumps between cells into small pixel steps and picks its sprite frames.
 * StartTweak loads a countdown for a slide, a fall or a turn, UpdateTweak runs the countdowns down
 * with the game tick, and the two offset methods turn what is left into pixels for candy A and
 * candy B. InitTweak must fill the turn tables first, or B would be drawn on top of the pivot.
 * PostPairLook settles the animation counter from which PairFrame takes the frame.
 */
#include "board/tweak.h"

#include <cmath>

#include "board/pieces.h"
#include "board/state.h"
#include "foundation/gameticks.h"

int tweakOffsetX[4][11];
int tweakOffsetY[4][11];

// How far the pivot trails behind a move, by the steps the move has left.
static const int kTweakLag[6] = {0, -1, -2, -3, -6, -12};

// Degrees B still has to swing, by the steps the turn has left.
static const double kTurnAngles[11] = {0, 5, 10, 30, 50, 70, 90, 110, 130, 150, 170};

// Both sides are compared as unsigned, so a negative stamp counts as a very distant tick and not
// as one long past.
static bool Reached(int now, int stamp) {
  return static_cast<unsigned int>(now) >= static_cast<unsigned int>(stamp);
}

void InitTweak() {
  const double kRadians = 0.017453292519943334;
  for (int r = 0; r < 2; r++) {
    for (int k = 0; k < 11; k++) {
      // Turns 0 and 1 are computed, and turns 2 and 3 are their opposites. With turn 1 and 5 steps
      // left the angle is 90 - 70 = 20 degrees, so B sits at (23, 8) on its way to (0, 24).
      const double angle = (90.0 * r - kTurnAngles[k]) * kRadians;
      tweakOffsetX[r][k] = static_cast<int>(std::floor(24.0 * std::cos(angle) + 0.5));
      tweakOffsetY[r][k] = static_cast<int>(std::floor(24.0 * std::sin(angle) + 0.5));
      tweakOffsetX[r + 2][k] = -tweakOffsetX[r][k];
      tweakOffsetY[r + 2][k] = -tweakOffsetY[r][k];
    }
  }
}

void StartTweak(int p, int x, int r, int y) {
  const int now = GameTickCount();
  if (y != 0) {
    yTweak[p] = 3;
    yTweakTime[p] = now + 1;
  }
  if (x != 0) {
    xDirection[p] = x;
    xTweak[p] = 5;
    xTweakTime[p] = now + 1;
  }
  if (r != 0) {
    // r counts quarter turns: 1 starts five steps, 70 degrees short, and 2 starts ten steps, 170
    // degrees short.
    rTweak[p] = 5 * r;
    rTweakTime[p] = now + 1;
  }
}

void UpdateTweak(int p, int landed) {
  const int now = GameTickCount();
  bool animated = false;

  if (Reached(now, animTime[p])) {
    animTime[p] += 2;
    anim[p]++;
    HandleMagic(p);
    animated = true;
  }

  const bool xDue = xTweak[p] > 0 && Reached(now, xTweakTime[p]);
  const bool yDue = yTweak[p] > 0 && Reached(now, yTweakTime[p]);
  const bool rDue = rTweak[p] > 0 && Reached(now, rTweakTime[p]);

  if (!animated && !xDue && !yDue && !rDue && shadowDepth[p] == lastShadow[p]) return;

  if (xDue) {
    // The stamps here move on by one and not to the current tick, so after a late call the ease is
    // due again at once and catches up.
    xTweak[p]--;
    xTweakTime[p]++;
  }
  if (yDue) {
    yTweak[p]--;
    yTweakTime[p]++;
  }
  if (rDue) {
    rTweak[p]--;
    rTweakTime[p]++;
  }
  PostPairLook(p, landed);
  lastShadow[p] = shadowDepth[p];
}

void TweakFirstBlob(int p, MRect* r) {
  // After a move to the right with 5 steps left, the pivot is drawn 12 pixels left of its new
  // cell, then 6, 3, 2 and 1.
  if (xTweak[p] > 0 && xTweak[p] <= 5) OffsetMRect(r, xDirection[p] * kTweakLag[xTweak[p]], 0);
  if (yTweak[p] > 0 && yTweak[p] <= 3) OffsetMRect(r, 0, kTweakLag[yTweak[p]]);
}

void TweakSecondBlob(int p, MRect* r) {
  const int turn = blobR[p] & 3;
  const int step = (rTweak[p] >= 0 && rTweak[p] <= 10) ? rTweak[p] : 0;
  OffsetMRect(r, tweakOffsetX[turn][step], tweakOffsetY[turn][step]);
}

// ---- How the falling pair shows -----------------------------------------------------

// Frames of the falling pair: [set][candy A, candy B][anim]. 254 holds the
// animation on the entry before it, 255 starts it again; sets 3..5 are the bomb's.
static constexpr int kAnimLength = 25;
static const unsigned char blobAnimation[6][2][kAnimLength] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 255},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
    {{0, 17, 0, 18, 0, 17, 0, 18, 0, 254}, {0, 17, 0, 18, 0, 17, 0, 18, 0, 254}},
    {{24, 24, 24, 24, 25, 25, 25, 25, 255}, {24, 24, 24, 24, 25, 25, 25, 25, 255}},
    {{0, 1, 2, 255}, {0, 1, 2, 255}},
    {{3, 1, 5, 0, 4, 2, 255}, {3, 1, 5, 0, 4, 2, 255}},
    {{0}, {0}},
};

void PostPairLook(int player, int set) {
  if (grenade[player]) set += 3;
  if (set < 0 || set > 5) set = 0;

  // A counter that has run past the table starts again, as at its end mark.
  if (anim[player] < 0 || anim[player] >= kAnimLength) anim[player] = 0;
  // Candy A's row decides for both candies, so a set needs its marks at the same index in both
  // rows.
  const unsigned char* rowA = blobAnimation[set][0];
  if (rowA[anim[player]] == 254) anim[player]--;
  if (rowA[anim[player]] == 255) anim[player] = 0;

  pairLook[player] = static_cast<signed char>(set + 1);
  pairLooks[player]++;
}

void PostPairGone(int player) {
  pairLook[player] = 0;
  pairLooks[player]++;
}

int PairFrame(int player, int candy) {
  const int set = pairLook[player] - 1;
  const int a = anim[player];
  if (set < 0 || set > 5 || a < 0 || a >= kAnimLength || candy < 0 || candy > 1) return 0;
  return blobAnimation[set][candy][a];
}
