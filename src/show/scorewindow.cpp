// The score windows under the boards: each shows its player's counted-up score.
#include "show/scorewindow.h"

#include <cstdio>
#include <cstring>

#include "board/score.h"
#include "board/state.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/blitter.h"
#include "video/gworld.h"

MRect scoreWindowZRect;
MRect scoreWindowRect[2];
bool scoreWindowVisible[2] = {true, true};
static SDL_Surface* scoreSurface;
static SDL_Surface* numberSurface;  // score font, picture 203
static SDL_Surface* numberMaskSurface;  // its mask, picture 204
static int shownScore[2] = {-1, -1};  // the number each window shows; -1 none yet
const char characterList[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.0123456789!\"#$";

static const int kGlyphWidth = 16;
static const int kGlyphHeight = 32;
static const int kGlyphCount = 41;
static const int kDigitPitch = 17;      // a glyph and one pixel of space
static const int kLastDigitLeft = 126;  // the rightmost digit's left edge
// The window holds eight whole digits beside the label's start; a longer number
// shows its last eight digits, the way a rolling counter would.
static const int kMaxShownDigits = 8;

void InitScore() {
  PlaceWindowPair(&scoreWindowZRect, scoreWindowRect, 32, 144, 0.16, 0.84, 0.89);

  // Loaded again, the window replaces what it had.
  SDL_Surface** const held[] = {&scoreSurface, &numberSurface, &numberMaskSurface};
  for (SDL_Surface** s : held) {
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
  }
  SDL_Rect sdlRect;
  scoreSurface = SDLU_InitSurface(SDLU_MRectToSDLRect(&scoreWindowZRect, &sdlRect), 16);
  DrawPICTInSurface(scoreSurface, 1000);
  numberSurface = LoadPICTAsSurface(203, 16);
  numberMaskSurface = LoadPICTAsSurface(204, 1);

  ResetScores();
  shownScore[0] = shownScore[1] = -1;
}

void ShowChangedScore(int p) {
  if (displayedScore[p] != shownScore[p] && shownScore[p] != -1) ShowScore(p);
}

void ShowScore(int p) {
  if (!scoreWindowVisible[p] || control[p] == kNobodyControl) return;
  if (scoreSurface == nullptr) return;

  char text[16];
  std::snprintf(text, sizeof text, "%d", displayedScore[p]);
  shownScore[p] = displayedScore[p];

  SDLU_AcquireSurface(scoreSurface);

  if (boardSurface[p] != nullptr) {
    SDL_Rect area;
    SDLU_MRectToSDLRect(&scoreWindowZRect, &area);
    SDL_Rect to = area;
    SDLU_BlitSurface(boardSurface[p], &area, scoreSurface, &to);
  }

  MRect glyph = {0, 2, 32, 18};
  DrawCharacter('!', &glyph);
  OffsetMRect(&glyph, kGlyphWidth, 0);
  DrawCharacter('"', &glyph);

  const int length = static_cast<int>(std::strlen(text));
  const int shown = length < kMaxShownDigits ? length : kMaxShownDigits;
  MRect digit = {0, kLastDigitLeft, 32, kLastDigitLeft + kGlyphWidth};
  for (int i = 0; i < shown; i++) {
    DrawCharacter(text[length - 1 - i], &digit);
    OffsetMRect(&digit, -kDigitPitch, 0);
  }

  SDLU_ReleaseSurface(scoreSurface);

  SDL_Rect from, to;
  SDLU_BlitFrontSurface(scoreSurface, SDLU_MRectToSDLRect(&scoreWindowZRect, &from),
                        SDLU_MRectToSDLRect(&scoreWindowRect[p], &to));
}

void DrawCharacter(char c, const MRect* r) {
  if (c == '\0' || numberSurface == nullptr || numberMaskSurface == nullptr) return;
  const char* found = std::strchr(characterList, c);
  if (found == nullptr) return;
  const int i = static_cast<int>(found - characterList);
  if (i >= kGlyphCount) return;

  MRect source = {0, static_cast<short>(kGlyphWidth * i), kGlyphHeight,
                  static_cast<short>(kGlyphWidth * i + kGlyphWidth)};
  MRect dest = *r;
  SurfaceBlitMask(numberSurface, numberMaskSurface, SDLU_GetCurrentSurface(), &source, &source, &dest);
}
