// The speech balloon, composed over the backdrop in a surface of its own and copied to
// the screen wherever it changed.
#include "show/balloon.h"

#include "control/tutorial.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/playerkeys.h"

// Stays null until InitBalloon has run, and ShowBalloonStep draws nothing while it is null.
VuzodovuRove* balloonFont;
static SDL_Surface* balloonSurface;

// May run again: the face and the widths are fetched afresh, but the surface is made only once,
// and not before the backdrop exists. Without a face every width is 0.
void InitBalloon() {
  balloonFont = GetFont(picBalloonFont);
  for (int c = 0; c < 256; c++) balloonGlyphWidths[c] = balloonFont ? balloonFont->width[c] : 0;
  if (balloonSurface == nullptr && backdropSurface != nullptr) {
    SDL_Rect size = {0, 0, static_cast<Uint16>(backdropSurface->w), static_cast<Uint16>(backdropSurface->h)};
    // As large as the backdrop, so one rectangle names the same place in the backdrop, in this
    // surface and on the screen.
    balloonSurface = SDLU_InitSurface(&size, 16);
  }
}

const char* KeyNameOfSlot(int slot) {
  if (slot < 0 || slot >= kKeySlots) return "";
  return SDLU_GetKeyName(playerKeys[1][slot]);
}

static void CopyToScreen(SDL_Surface* source, const MRect* r) {
  if (r->bottom <= r->top || r->right <= r->left) return;  // no balloon yet
  SDL_Rect area;
  SDLU_MRectToSDLRect(r, &area);
  SDL_Rect target = area;
  SDLU_BlitFrontSurface(source, &area, &target);
}

// The new balloon's body and tail over the backdrop where it stands.
static void DrawBalloon() {
  SDL_Rect area;
  SDLU_MRectToSDLRect(&balloonRect, &area);
  SDL_Rect target = area;
  SDLU_BlitSurface(backdropSurface, &area, balloonSurface, &target);

  MRect body = balloonRect;
  // The strip left below the body keeps the backdrop, and the tail is drawn over it.
  body.bottom -= kBalloonTail;
  SurfaceGetEdges(balloonSurface, &body);
  SDL_Rect bodyArea;
  SDLU_MRectToSDLRect(&body, &bodyArea);
  SDL_FillRect(balloonSurface, &bodyArea, SDL_MapRGB(balloonSurface->format, 255, 255, 255));
  SurfaceCurveEdges(balloonSurface, &body);

  SDLU_AcquireSurface(balloonSurface);
  // The vertical coordinate comes first. The tail starts 2 pixels inside the body, so no gap shows
  // between them.
  const MPoint tail = {static_cast<short>(body.bottom - 2), static_cast<short>(body.right - 40)};
  MPoint pen = tail;
  SurfaceBlitCharacter(balloonFont, 193, &pen, 0, 0, 0, 0);
  // Both glyphs must start at the same point, so the pen is set back before the second one covers
  // the first.
  pen = tail;
  SurfaceBlitCharacter(balloonFont, 170, &pen, 31, 31, 31, 0);
  SDLU_ReleaseSurface(balloonSurface);

  CopyToScreen(balloonSurface, &balloonRect);
}

// The step is taken and cleared before the checks, so one that cannot be drawn is dropped, not
// kept for later.
void ShowBalloonStep() {
  BalloonStep step = balloonToShow;
  balloonToShow = BalloonStep{};
  if (balloonSurface == nullptr) InitBalloon();
  if (balloonFont == nullptr || balloonSurface == nullptr || backdropSurface == nullptr) return;

  if (step.started) {
    // The old balloon may have stood elsewhere, so its place is restored before the new one is
    // drawn.
    CopyToScreen(backdropSurface, &step.rectBefore);
    DrawBalloon();
  }
  if (step.typed) {
    // Earlier characters are still in the balloon's surface, so only the new glyph is added before
    // the whole balloon is copied.
    MPoint pen = step.penBefore;
    SDLU_AcquireSurface(balloonSurface);
    SurfaceBlitCharacter(balloonFont, step.glyph, &pen, 0, 0, 0, 0);
    SDLU_ReleaseSurface(balloonSurface);
    CopyToScreen(balloonSurface, &balloonRect);
  }
  if (step.gone) CopyToScreen(backdropSurface, &balloonRect);
}
