// The opponent's portrait: an idle cycle of glances and blinks, talking,
// the angry face, a face per mood, and up to three pulsing glows laid over
// the picture through its masks.
#include "show/opponent.h"

#include <cmath>

#include "board/state.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"

// `emotions` itself is kept with the boards' state (board/state.h), and worked out
// by the computer's mood (control/control.h).

static SDL_Surface* opponentSurface;      // 15 faces, 64 x 64, side by side
// All three surfaces stay null until InitOpponent makes them. The masks run parallel to the faces,
// so one frame number picks the same column in both, and only the row changes between the panic
// glow and the two coloured ones.
static SDL_Surface* opponentMaskSurface;  // 3 rows of 15 masks: panic glow, glow 1, glow 2
static SDL_Surface* opponentDrawSurface;  // where the shown face is composed

void GetOpponentSurfaces(SDL_Surface** faces, SDL_Surface** masks, SDL_Surface** shown) {
  *faces = opponentSurface;
  *masks = opponentMaskSurface;
  *shown = opponentDrawSurface;
}
MRect opponentWindowZRect;
MRect opponentWindowRect;
int opponentMood;
int opponentFrame;
// Like glowTime and panicTime below, a deadline in game ticks. Each is moved on from its old value
// and not from the current tick, so a late update does not stretch the rhythm.
int opponentTime;
int glowTime[2], glowFrame[2];
int panicTime, panicFrame;

enum {
  kMoodIdle = 0,
  kMoodGlance = 1,
  kMoodBlink1 = 2,
  kMoodBlink2 = 3,
  kMoodBlink3 = 4,
  kMoodTalk1 = 5,
  kMoodTalk2 = 6,
  kMoodAngry = 7
};

// Sad and panicking share a face.
static const int kFaceGroup[4] = {0, 1, 2, 1};

// Has to run before BeginOpponent, which draws a stage's pictures into the surfaces made here.
void InitOpponent() {
  SDL_Rect face = {0, 0, kOpponentSize, kOpponentSize};
  SDL_Rect strip = {0, 0, kOpponentSize * kOpponentFrames, kOpponentSize};
  SDL_Rect masks = {0, 0, kOpponentSize * kOpponentFrames, kOpponentSize * 3};
  opponentDrawSurface = SDLU_InitSurface(&face, 16);
  opponentSurface = SDLU_InitSurface(&strip, 16);
  opponentMaskSurface = SDLU_InitSurface(&masks, 1);

  opponentWindowZRect = {0, 0, kOpponentSize, kOpponentSize};
  opponentWindowRect = opponentWindowZRect;
  CenterRectOnScreen(&opponentWindowRect, 0.5, 0.5);
  opponentMood = kMoodIdle;

  InitGlowTables();
}

void BeginOpponent(int stage) {
  DrawPICTInSurface(opponentSurface, picOpponent + stage);
  DrawPICTInSurface(opponentMaskSurface, picOpponentMask + stage);

  // All the clocks start from the same tick; left at an old stage's values, they would make the
  // animation race through one overdue step per update until it caught up.
  const int now = GameTickCount();
  panicTime = now;
  opponentTime = now;
  glowTime[0] = glowTime[1] = now;
  glowFrame[0] = glowFrame[1] = 0;
  opponentMood = kMoodIdle;
  emotions[0] = emotions[1] = kEmotionNeutral;
}

// opponentMood names the state about to be shown: each case sets that state's face, how long it
// stays, and the state to follow. Faces come in fives per group: rest, two glances, then two for
// the blink. Group 2 at rest is face 10, and its glances are 11 and 12.
static void StepMood(int group) {
  switch (opponentMood) {
    case kMoodIdle:
      opponentTime += 60 + CosmeticRandomBefore(180);
      opponentMood = CosmeticRandomBefore(2) + kMoodGlance;  // a glance or a blink
      opponentFrame = group * 5;
      break;
    case kMoodGlance:
      opponentTime += 40 + CosmeticRandomBefore(60);
      opponentMood = kMoodIdle;
      opponentFrame = group * 5 + 1 + CosmeticRandomBefore(2);
      break;
    // A blink runs through faces 3, 4 and 3 of the group, three ticks each, before going back to
    // rest.
    case kMoodBlink1:
      opponentTime += 3;
      opponentMood = kMoodBlink2;
      opponentFrame = group * 5 + 3;
      break;
    case kMoodBlink2:
      opponentTime += 3;
      opponentMood = kMoodBlink3;
      opponentFrame = group * 5 + 4;
      break;
    case kMoodBlink3:
      opponentTime += 3;
      opponentMood = kMoodIdle;
      opponentFrame = group * 5 + 3;
      break;
    // Talking swaps faces 5 and 6 every 8 ticks whatever the group, and has no end of its own:
    // OpponentChatter or OpponentPissed must change the state.
    case kMoodTalk1:
      opponentTime += 8;
      opponentMood = kMoodTalk2;
      opponentFrame = 5;
      break;
    case kMoodTalk2:
      opponentTime += 8;
      opponentMood = kMoodTalk1;
      opponentFrame = 6;
      break;
    case kMoodAngry:
      opponentTime += 60;
      opponentMood = kMoodIdle;
      opponentFrame = 7;
      break;
    default:
      opponentMood = kMoodIdle;
      break;
  }
}

static SDL_Rect FaceRect(int frame, int row) {
  SDL_Rect r = {static_cast<Sint16>(kOpponentSize * frame), static_cast<Sint16>(kOpponentSize * row),
                kOpponentSize, kOpponentSize};
  return r;
}

// Starts from a clean copy of the face each time, because the glows are blended into the draw
// surface and would otherwise pile up from one redraw to the next.
static void ComposeOpponent() {
  SDL_Rect source = FaceRect(opponentFrame, 0);
  SDL_Rect whole = {0, 0, kOpponentSize, kOpponentSize};
  SDLU_BlitSurface(opponentSurface, &source, opponentDrawSurface, &whole);

  for (int i = 0; i < 2; i++) {
    if (glowFrame[i] == 0) continue;
    const short colour = character[1].glow[i].glowColor;
    // The colour is 5 bits each of red, green and blue, and the sign bit chooses the stronger
    // pulse. For instance 0x7C00 is full red with the light table, while a negative value takes
    // the heavy one.
    const int r = (colour >> 10) & 31, g = (colour >> 5) & 31, b = colour & 31;
    const int strength = colour < 0 ? heavyGlowArray[glowFrame[i]] : lightGlowArray[glowFrame[i]];
    // Row 0 belongs to panic, so glow i uses row i + 1. Glow 1 on face 7 reads rows 128 to 192 and
    // columns 448 to 512.
    MRect mask = {static_cast<short>(kOpponentSize * (i + 1)),
                  static_cast<short>(kOpponentSize * opponentFrame),
                  static_cast<short>(kOpponentSize * (i + 2)),
                  static_cast<short>(kOpponentSize * (opponentFrame + 1))};
    SurfaceBlitColor(opponentMaskSurface, opponentDrawSurface, &mask, &opponentWindowZRect, r, g, b,
                     strength);
  }
  if (panicFrame != 0) {
    MRect mask = {0, static_cast<short>(kOpponentSize * opponentFrame), kOpponentSize,
                  static_cast<short>(kOpponentSize * (opponentFrame + 1))};
    SurfaceBlitColor(opponentMaskSurface, opponentDrawSurface, &mask, &opponentWindowZRect, 31, 31,
                     22, glowArray[panicFrame]);
  }

  SDL_Rect screen;
  SDLU_MRectToSDLRect(&opponentWindowRect, &screen);
  SDLU_BlitFrontSurface(opponentDrawSurface, &whole, &screen);
}

// Advances the face, the panic pulse and the two glows on separate clocks, each by at most one
// step a call, and composes the portrait once if a visible part moved.
void UpdateOpponent() {
  const int now = GameTickCount();
  int mood = emotions[1];
  // The mood indexes kFaceGroup, so a value outside its four entries falls back to neutral.
  if (mood < kEmotionNeutral || mood > kEmotionPanic) mood = kEmotionNeutral;
  const int group = kFaceGroup[mood];
  bool redraw = false;

  if (now > opponentTime) {
    StepMood(group);
    redraw = true;
  }

  if (now > panicTime) {
    panicTime += 2;
    if (emotions[1] == kEmotionPanic) {
      panicFrame = (panicFrame + 1) % kGlowPhases;
      redraw = true;
    } else {
      panicFrame = 0;
    }
  }

  for (int i = 0; i < 2; i++) {
    if (now > glowTime[i]) {
      glowTime[i] += character[1].glow[i].glowPeriod;
      if (character[1].glow[i].glowColor != 0) {
        glowFrame[i] = (glowFrame[i] + 1) % kGlowPhases;
        redraw = true;
      } else {
        glowFrame[i] = 0;
      }
    }
  }

  // The clocks and states advance even without a draw surface; only the drawing is skipped.
  if (redraw && opponentDrawSurface != nullptr) ComposeOpponent();
}

// Copies the bare face straight from the strip, without glows and without advancing any clock.
void DrawFrozenOpponent() {
  if (opponentSurface == nullptr) return;
  SDL_Rect source = FaceRect(opponentFrame, 0);
  SDL_Rect screen;
  SDLU_MRectToSDLRect(&opponentWindowRect, &screen);
  SDLU_BlitFrontSurface(opponentSurface, &source, &screen);
}

void OpponentPissed() {
  opponentMood = kMoodAngry;
  // With the deadline at the current tick, UpdateOpponent takes up the new state as soon as the
  // tick count moves on, cutting short whatever face was showing.
  opponentTime = GameTickCount();
}

void OpponentChatter(unsigned char on) {
  if (on == 1) {
    opponentMood = kMoodTalk1;
    opponentTime = GameTickCount();
  } else if (on == 0) {
    opponentMood = kMoodIdle;
    opponentTime = GameTickCount();
  }
}
