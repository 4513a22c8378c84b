// The game's own pages drawn as the dialogs are drawn: the box, its turning
// gradient and the outlined text.
#include "flow/panel.h"

#include <cmath>

#include "flow/dialog.h"
#include "flow/menu.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"

// Composes a page in a surface and then puts it on the screen. DrawCandyPanel runs the chain: it
// samples four colours from the picture, sizes the box by the line count and note, blends the
// gradient in and lays the text on top. No state is kept between calls; the caller passes the
// turn, which PanelTurn derives from the clock, and gets the line areas back. ShowPanelScreen
// comes last, once the page is complete.
void PickBoxColors(SDL_Surface* behind, BoxColors* colors) {
  // Four places spread over the picture, and a little light added to each, as the
  // dialogs do with the board's picture; then deepened under the text.
  static const int kAt[4][2] = {{160, 120}, {480, 120}, {480, 360}, {160, 360}};
  static const int kBright[4] = {12, 6, 1, 6};
  for (int i = 0; i < 4; i++) {
    // Black stands in when there is no picture or the point lies outside it, so that corner gets
    // only its added light.
    SDL_Color c = {0, 0, 0, 0};
    if (behind && kAt[i][0] < behind->w && kAt[i][1] < behind->h) SDLU_GetPixel(behind, kAt[i][0], kAt[i][1], &c);
    const Uint8 channel[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ch++) {
      // An eighth brings 0..255 down to the 0..31 scale: 200 gives 25, plus 12 is 37, capped to 31
      // in the first corner, but 26 in the third.
      const float v = channel[ch] * 0.125f + static_cast<float>(kBright[i]);
      colors->corner[i][ch] = v > 31.0f ? 31.0f : v;
    }
    DeepenColor(colors->corner[i]);
  }
}

void DrawCandyBox(SDL_Surface* behind, SDL_Surface* into, const MRect* box, const BoxColors* colors,
                  float turn) {
  if (!behind || !into) return;
  turn = std::fmod(turn, 4.0f);
  // fmod keeps the sign, so -0.5 becomes 3.5. A tiny negative turn can round up to exactly 4,
  // which the & 3 below wraps to corner 0.
  if (turn < 0) turn += 4.0f;
  const int k = static_cast<int>(turn);
  const float f = turn - static_cast<float>(k);
  // The corners run clockwise from the top left, so each box corner fades towards its clockwise
  // neighbour: at turn 1.25 the top left is 75% corner 1 and 25% corner 2.
  const float* c0 = colors->corner[k & 3];
  const float* c1 = colors->corner[(k + 1) & 3];
  const float* c2 = colors->corner[(k + 2) & 3];
  const float* c3 = colors->corner[(k + 3) & 3];
  int tl[3], tr[3], bl[3], br[3];
  for (int ch = 0; ch < 3; ch++) {
    tl[ch] = static_cast<int>(c0[ch] * (1.0f - f) + c1[ch] * f);
    tr[ch] = static_cast<int>(c1[ch] * (1.0f - f) + c2[ch] * f);
    bl[ch] = static_cast<int>(c3[ch] * (1.0f - f) + c0[ch] * f);
    br[ch] = static_cast<int>(c2[ch] * (1.0f - f) + c3[ch] * f);
  }
  if (behind != into) {
    SDL_Rect from = {0, 0, static_cast<Uint16>(behind->w), static_cast<Uint16>(behind->h)}, to = from;
    SDLU_BlitSurface(behind, &from, into, &to);
  }
  // Must come before the blend, while the box area still shows the bare picture; the edges are
  // curved after it.
  SurfaceGetEdges(into, box);
  SurfaceBlitBlendOver(into, into, box, box, tl[0], tl[1], tl[2], tr[0], tr[1], tr[2], bl[0], bl[1], bl[2],
                       br[0], br[1], br[2], kBoxWeight);
  SurfaceCurveEdges(into, box);
}

static constexpr int kNoteHeight = 26;

// Three lines end the box at 150 + 50 + 102 + 10 = 312, or at 338 with a note.
MRect PanelBox(int count, const char* note) {
  const int bottom = kPanelTop + 50 + count * kPanelRowHeight + 10 + (note ? kNoteHeight : 0);
  return MRect{static_cast<short>(kPanelTop), static_cast<short>(kPanelLeft), static_cast<short>(bottom),
               static_cast<short>(kPanelRight)};
}

void DrawPanelText(SDL_Surface* into, const char* title, const char* const* lines, int count, int lit,
                   bool big, const char* note, float phase, MRect* lineRects) {
  VuzodovuRove* large = GetFont(picFont);
  VuzodovuRove* small = GetFont(picTinyFont);
  SDLU_AcquireSurface(into);
  if (large && title) {
    const MPoint at = {static_cast<short>(kPanelTop + 12),
                       static_cast<short>((kScreenWidth - GetTextWidth(large, title)) / 2)};
    DrawRainbowText(large, title, at, phase, kTextBrightRainbow);
  }
  for (int i = 0; i < count; i++) {
    VuzodovuRove* font = big && large ? large : small;
    const short top = static_cast<short>(kPanelTop + 56 + i * kPanelRowHeight);
    if (font && lines[i]) {
      const MPoint at = {top, static_cast<short>((kScreenWidth - GetTextWidth(font, lines[i])) / 2)};
      DrawRainbowText(font, lines[i], at, phase + 0.7f * static_cast<float>(i), i == lit ? kTextLit : kTextRainbow);
    }
    if (lineRects)
      lineRects[i] = MRect{static_cast<short>(top - 4), static_cast<short>(kPanelLeft),
                           static_cast<short>(top + kPanelRowHeight - 6), static_cast<short>(kPanelRight)};
  }
  if (small && note) {
    const MPoint at = {static_cast<short>(kPanelTop + 56 + count * kPanelRowHeight + 4),
                       static_cast<short>((kScreenWidth - GetTextWidth(small, note)) / 2)};
    DrawRainbowText(small, note, at, phase, kTextLightGray);
  }
  SDLU_ReleaseSurface(into);
}

void DrawCandyPanel(SDL_Surface* behind, SDL_Surface* into, const char* title, const char* const* lines,
                    int count, int lit, bool big, const char* note, float turn, MRect* lineRects) {
  BoxColors colors;
  PickBoxColors(behind, &colors);
  const MRect box = PanelBox(count, note);
  DrawCandyBox(behind, into, &box, &colors, turn);
  DrawPanelText(into, title, lines, count, lit, big, note, turn * 1.5f, lineRects);
}

// The remainder is taken in integers, before a large tick count could lose precision as a float:
// 600 ticks give 120, a turn of 1.0.
float PanelTurn(unsigned int ticks) { return static_cast<float>(ticks % 480u) / 120.0f; }

void ShowPanelScreen(SDL_Surface* work, bool pointer) {
  if (pointer) {
    SDL_Rect cursorSize = {0, 0, static_cast<Uint16>(kCursorWidth), static_cast<Uint16>(kCursorHeight)};
    if (SDL_Surface* backup = SDLU_InitSurface(&cursorSize, 16)) {
      MPoint mouse;
      SDLU_GetMouse(&mouse);
      InsertCursor(mouse, backup, work);
      // The backup is dropped without being restored, so the pointer stays in work and the page
      // must be composed afresh for the next frame.
      SDL_FreeSurface(backup);
    }
  }
  SDL_Rect from = {0, 0, static_cast<Uint16>(work->w), static_cast<Uint16>(work->h)}, to = from;
  SDLU_BlitFrontSurface(work, &from, &to);
}
