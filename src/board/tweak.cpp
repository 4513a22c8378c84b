#include "board/tweak.h"

#include <cmath>

#include "board/players.h"
#include "chains/bonus.h"
#include "foundation/gameticks.h"
#include "foundation/main.h"
#include "video/graphics.h"

int xTweak[2], xDirection[2], xTweakTime[2];
int yTweak[2], yTweakTime[2];
int rTweak[2], rTweakTime[2];
int lastShadow[2];
int tweakOffsetX[4][11];
int tweakOffsetY[4][11];

// How far the pivot trails behind a move, by the steps the move has left.
static const int kTweakLag[6] = {0, -1, -2, -3, -6, -12};

// Degrees B still has to swing, by the steps the turn has left.
static const double kTurnAngles[11] = {0, 5, 10, 30, 50, 70, 90, 110, 130, 150, 170};

static bool Reached(int now, int stamp) {
  return static_cast<unsigned int>(now) >= static_cast<unsigned int>(stamp);
}

void InitTweak() {
  const double kRadians = 0.017453292519943334;
  for (int r = 0; r < 2; r++) {
    for (int k = 0; k < 11; k++) {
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

  EraseSpriteBlobs(p);
  if (xDue) {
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
  DrawSpriteBlobs(p, landed);
  lastShadow[p] = shadowDepth[p];
}

void TweakFirstBlob(int p, MRect* r) {
  if (xTweak[p] > 0 && xTweak[p] <= 5) OffsetMRect(r, xDirection[p] * kTweakLag[xTweak[p]], 0);
  if (yTweak[p] > 0 && yTweak[p] <= 3) OffsetMRect(r, 0, kTweakLag[yTweak[p]]);
}

void TweakSecondBlob(int p, MRect* r) {
  const int turn = blobR[p] & 3;
  const int step = (rTweak[p] >= 0 && rTweak[p] <= 10) ? rTweak[p] : 0;
  OffsetMRect(r, tweakOffsetX[turn][step], tweakOffsetY[turn][step]);
}
