/*
 * Animates the window in which each player's next pair waits. At rest the two candies wobble on
 * separate timers, while a slide uses the upper candy's stage and timer for the whole window.
 * PullNext starts the slide, repeated calls of UpdateNext carry it through ShowPull, and
 * RefreshNext ends it and returns both candies to rest. Every frame is composed in one surface
 * shared by both players and then copied to the screen, so nothing is drawn before InitNext has
 * made it.
 */
#include "show/nextwindow.h"

#include "board/state.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/graphics.h"
#include "video/gworld.h"

MRect nextWindowZRect;
MRect nextWindowRect[2];
bool nextWindowVisible[2] = {true, true};
static SDL_Surface* nextSurface;  // window background (picture 1002)
static SDL_Surface* nextDrawSurface;  // where each frame of the window is composed
int nextTime[2][2];
// 0 to 7 is a candy's wobble, with 0 at rest; 10 to 17 in the upper entry is the slide.
int nextStage[2][2];
// The pair sliding out, kept apart because nextA and nextB are drawn as the pair coming in.
int pullA[2], pullB[2];

enum { kUpper = 0, kLower = 1 };

static const int kWobbleFrame[8] = {0, 17, 0, 18, 0, 17, 0, 18};
static const int kLeavingOffset[8] = {20, 18, 15, 8, -6, -26, -46, -66};
static const int kArrivingOffset[8] = {0, 66, 48, 36, 29, 26, 24, 23};  // step 0 draws nothing
static const int kMagicFrame = 26;
static const int kSlideFirstStage = 10;
static const int kSlideLastStage = 17;

// Strictly later: a stamp of 100 is past from tick 101 on.
static bool Past(int now, int stamp) {
  return static_cast<unsigned int>(now) > static_cast<unsigned int>(stamp);
}

static int WobbleFrame(int stage) { return (stage >= 0 && stage <= 7) ? kWobbleFrame[stage] : 0; }

// One candy with its shadow four pixels down and right.
static void DrawNextBlob(MRect* candy, MRect* shadow, int colour, int frame) {
  SurfaceDrawShadow(shadow, colour, frame);
  SurfaceDrawSprite(candy, colour, frame);
}

// Laying the background down first removes the candies of the previous frame. Each call needs its
// EndWindowFrame, which releases the surface before copying it.
static void BeginWindowFrame() {
  SDL_Rect from, to;
  SDLU_MRectToSDLRect(&nextWindowZRect, &from);
  to = from;
  if (nextSurface != nullptr) SDLU_BlitSurface(nextSurface, &from, nextDrawSurface, &to);
  SDLU_AcquireSurface(nextDrawSurface);
}

static void EndWindowFrame(int p) {
  SDLU_ReleaseSurface(nextDrawSurface);
  SDL_Rect from, to;
  SDLU_BlitFrontSurface(nextDrawSurface, SDLU_MRectToSDLRect(&nextWindowZRect, &from),
                        SDLU_MRectToSDLRect(&nextWindowRect[p], &to));
}

void InitNext() {
  PlaceWindowPair(&nextWindowZRect, nextWindowRect, 72, 32, 0.46, 0.54, 0.25);

  // The background is kept in a surface of the window's own size, so a stage
  // whose picture is missing still has a window to draw on.
  SDL_Rect size;
  SDLU_MRectToSDLRect(&nextWindowZRect, &size);
  // Loaded again, the window replaces what it had.
  if (nextSurface) SDL_FreeSurface(nextSurface);
  if (nextDrawSurface) SDL_FreeSurface(nextDrawSurface);
  nextSurface = SDLU_InitSurface(&size, 16);
  DrawPICTInSurface(nextSurface, 1002);
  nextDrawSurface = SDLU_InitSurface(&size, 16);
}

void RefreshNext(int p) {
  const int now = GameTickCount();
  nextStage[p][kUpper] = 0;
  nextStage[p][kLower] = 0;
  // Separate random waits keep the two candies from wobbling in step.
  nextTime[p][kUpper] = now + CosmeticRandomBefore(60);
  nextTime[p][kLower] = now + CosmeticRandomBefore(60);
  ShowNext(p);
}

// Sets only the upper entries; the lower candy's stage and timer are ignored during the slide and
// reset by RefreshNext at its end.
void PullNext(int p, int a, int b) {
  pullA[p] = a;
  pullB[p] = b;
  nextStage[p][kUpper] = kSlideFirstStage;
  nextTime[p][kUpper] = GameTickCount();
}

// Takes the pair still in nextA and nextB as the leaving one, so it must run before the new pair
// is put there.
void PullNext(int p) { PullNext(p, nextA[p], nextB[p]); }

void UpdateNext(int p) {
  const int now = GameTickCount();

  if (nextStage[p][kUpper] > 9) {
    if (!Past(now, nextTime[p][kUpper])) return;
    // A slide begun at tick 50 draws stage 11 at tick 51 and stage 17 at tick 57, and is back at
    // rest at tick 58. The stamp grows from its own value, not from now, so late calls still go
    // through every stage.
    nextStage[p][kUpper]++;
    if (nextStage[p][kUpper] > kSlideLastStage) {
      RefreshNext(p);
    } else {
      ShowPull(p);
      nextTime[p][kUpper] += 1;
    }
    return;
  }

  bool stepped = false;
  for (int half = kUpper; half <= kLower; half++) {
    if (!Past(now, nextTime[p][half])) continue;
    stepped = true;
    nextStage[p][half]++;
    if (nextStage[p][half] > 7) {
      nextStage[p][half] = 0;
      // After the last wobble stage the candy rests for 40 ticks plus a random part; the stages
      // before it last 2 ticks each.
      nextTime[p][half] += CosmeticRandomBefore(80) + 40;
    } else {
      nextTime[p][half] += 2;
    }
  }
  if (stepped) ShowNext(p);
}

void ShowNext(int p) {
  if (!nextWindowVisible[p] || control[p] == kNobodyControl) return;
  if (nextDrawSurface == nullptr) return;

  BeginWindowFrame();

  MRect candy = {22, 4, 46, 28};
  MRect shadow = {26, 8, 50, 32};
  // With nextG set both candies stand still in their plain frame, and the magic frame is not used
  // either.
  int frame = nextG[p] ? 0 : WobbleFrame(nextStage[p][kUpper]);
  DrawNextBlob(&candy, &shadow, nextB[p], frame);

  OffsetMRect(&candy, 0, 24);
  OffsetMRect(&shadow, 0, 24);
  if (nextG[p])
    frame = 0;
  else if (nextM[p])
    frame = kMagicFrame;
  else
    frame = WobbleFrame(nextStage[p][kLower]);
  DrawNextBlob(&candy, &shadow, nextA[p], frame);

  EndWindowFrame(p);
}

void ShowPull(int p) {
  if (!nextWindowVisible[p]) return;
  if (nextDrawSurface == nullptr) return;

  int k = nextStage[p][kUpper] - kSlideFirstStage;
  if (k < 0 || k > 7) k = 0;

  BeginWindowFrame();

  // The pair leaving upward, then the one rising in. Both show the arriving
  // pair's magic flag on their lower candy.
  const int lowerFrame = nextM[p] ? kMagicFrame : 0;
  for (int arriving = 0; arriving < 2; arriving++) {
    if (arriving && k == 0) continue;
    // At stage 11 the leaving pair's top is at 18 and the arriving one's at 66, near the bottom of
    // the 72-pixel window. At stage 17 they are at -66, wholly above the window, and at 23, one
    // pixel short of the resting place at 22.
    const int offset = arriving ? kArrivingOffset[k] : kLeavingOffset[k];
    MRect candy = {0, 4, 24, 28};
    MRect shadow = {4, 8, 28, 32};
    OffsetMRect(&candy, 0, offset);
    OffsetMRect(&shadow, 0, offset);
    DrawNextBlob(&candy, &shadow, arriving ? nextB[p] : pullB[p], 0);
    OffsetMRect(&candy, 0, 24);
    OffsetMRect(&shadow, 0, 24);
    DrawNextBlob(&candy, &shadow, arriving ? nextA[p] : pullA[p], lowerFrame);
  }

  EndWindowFrame(p);
}

// Changes only the kept background; the screen shows it once the next frame is composed.
void DrawNextWindowPicture(int picture) { DrawPICTInSurface(nextSurface, picture); }
