// The dialog framework: the box, its colours, the logo, the cursor and the
// rainbow text, and the loop that runs a page inside it.
#include "flow/dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/fmodsoundfx.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"

// ---- State of the open dialog ------------------------------------------------------

static int dialogType;
// 0 while the box opens and stays open, 1 while it closes.
static int dialogStage;
// Row of the box table for the next frame. It runs past 18, which is how DrawDialogBox knows the
// animation has ended.
static int dialogTarget;
static bool dialogStageComplete;
// Ticks' worth of frames since the box stood fully open; the logo fades in by it.
static int dialogShade;
// Tick at which the current frame is due to end.
static unsigned int dialogTimer;
static int dialogItem;
// Position on the ring of four corner colours, kept from 0 up to but not including 4; the fraction
// blends two neighbours.
static float colorWrap;
static float colorInc;
// Channels are on the 5-bit scale, 0 to 31, held as floats so that blending and deepening lose
// nothing.
static float backColor[4][3];
// The box as last shown. The next frame needs it to wipe what the new box no longer covers.
static MRect lastPauseRect;
static bool timeToRedraw;

// The screen as it was when the dialog opened. It stays untouched, so each frame can start from it
// and closing can put it back.
static SDL_Surface* backSurface;
// Where each frame is composed before it goes to the screen.
SDL_Surface* dialogSurface;
static SDL_Surface* logoSurface;
static SDL_Surface* logoAlphaSurface;
static SDL_Surface* logoMaskSurface;
static const MRect logoRect = {0, 0, 111, 246};
static const MRect kScreenRect = {0, 0, kScreenHeight, kScreenWidth};

VuzodovuRove* smallFont;
VuzodovuRove* tinyFont;
VuzodovuRove* bigFont;
VuzodovuRove* dashedLineFont;
VuzodovuRove* continueFont;

// Rows 0 to 18; DrawDialogBox clamps to 18 by number, so a change here must be made there too.
constexpr int kBoxSteps = 19;

// The brightest the box's corner colours may be (relative luminance): deep tints of
// the stage's colours, under light text.
constexpr double kDeepestCorner = 0.018;

// Opening and closing of the normal box and of the tall one (controls page):
// top, left, bottom, right. The opening overshoots a little and settles.
static const MRect kNormalOpening[kBoxSteps] = {
    {230, 290, 250, 350}, {200, 200, 280, 440}, {180, 140, 300, 500}, {170, 110, 310, 530},
    {160, 90, 320, 550},  {152, 75, 328, 565},  {145, 68, 335, 572},  {139, 65, 341, 575},
    {134, 68, 346, 572},  {130, 75, 350, 565},  {127, 82, 353, 558},  {125, 88, 355, 552},
    {124, 92, 356, 548},  {122, 88, 358, 550},  {122, 82, 358, 552},  {121, 78, 359, 562},
    {121, 76, 359, 564},  {121, 78, 359, 562},  {120, 80, 360, 560}};
// Settles at 264 tall, against 240 for the normal box; both end 480 wide.
static const MRect kTallOpening[kBoxSteps] = {
    {229, 290, 251, 350}, {196, 200, 284, 440}, {174, 140, 306, 500}, {163, 110, 317, 530},
    {152, 90, 328, 550},  {143, 75, 337, 565},  {136, 68, 344, 572},  {129, 65, 351, 575},
    {123, 68, 357, 572},  {119, 75, 361, 565},  {116, 82, 364, 558},  {114, 88, 366, 552},
    {112, 92, 368, 548},  {110, 88, 370, 550},  {110, 82, 370, 552},  {109, 78, 371, 562},
    {109, 76, 371, 564},  {109, 78, 371, 562},  {108, 80, 372, 560}};
// Starts already a little inside the open box and draws in evenly, 5 pixels at top and bottom and
// 10 at each side per row.
static const MRect kNormalClosing[kBoxSteps] = {
    {130, 100, 350, 540}, {135, 110, 345, 530}, {140, 120, 340, 520}, {145, 130, 335, 510},
    {150, 140, 330, 500}, {155, 150, 325, 490}, {160, 160, 320, 480}, {165, 170, 315, 470},
    {170, 180, 310, 460}, {175, 190, 305, 450}, {180, 200, 300, 440}, {185, 210, 295, 430},
    {190, 220, 290, 420}, {195, 230, 285, 410}, {200, 240, 280, 400}, {205, 250, 275, 390},
    {210, 260, 270, 380}, {215, 270, 265, 370}, {220, 280, 260, 360}};
static const MRect kTallClosing[kBoxSteps] = {
    {119, 100, 361, 540}, {125, 110, 355, 530}, {130, 120, 350, 520}, {136, 130, 344, 510},
    {141, 140, 339, 500}, {147, 150, 333, 490}, {152, 160, 328, 480}, {158, 170, 322, 470},
    {163, 180, 317, 460}, {169, 190, 311, 450}, {174, 200, 306, 440}, {180, 210, 300, 430},
    {185, 220, 295, 420}, {191, 230, 289, 410}, {196, 240, 284, 400}, {202, 250, 278, 390},
    {207, 260, 273, 380}, {213, 270, 267, 370}, {218, 280, 262, 360}};



static inline bool InSurface(SDL_Surface* s, int x, int y) {
  return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

// Copies an area to the same place on another surface. An empty or inverted rectangle copies
// nothing, which the strips in DrawDialogBox rely on.
static void CopyArea(SDL_Surface* from, SDL_Surface* to, const MRect* r) {
  if (r->bottom <= r->top || r->right <= r->left) return;
  SDL_Rect sdl;
  SDLU_MRectToSDLRect(r, &sdl);
  // A separate destination, since an SDL blit may write the clipped rectangle back into it.
  SDL_Rect dest = sdl;
  SDLU_BlitSurface(from, &sdl, to, &dest);
}

static void ShowOnScreen(SDL_Surface* from, const MRect* r) {
  if (r->bottom <= r->top || r->right <= r->left) return;
  SDL_Rect sdl;
  SDLU_MRectToSDLRect(r, &sdl);
  SDL_Rect dest = sdl;
  SDLU_BlitFrontSurface(from, &sdl, &dest);
}

// ---- The framework -----------------------------------------------------------------

void ItsTimeToRedraw() { timeToRedraw = true; }

// Draws one frame of the box and moves the step and the colour ring on. `rect` brings in the old
// box and takes out the new one. True comes only on a call that finds the step already past 18:
// row 18 is drawn once with false, then again with true on every later call.
bool DrawDialogBox(bool tall, int stage, int* step, int increment, float* wrap, float inc,
                   MRect* rect) {
  bool complete = false;
  if (*step > 18) {
    *step = 18;
    complete = true;
  }
  if (*step < 0) *step = 0;

  const MRect* table = stage == 0 ? (tall ? kTallOpening : kNormalOpening)
                                  : (tall ? kTallClosing : kNormalClosing);
  const MRect box = table[*step];
  // The tint grows from nothing to kBoxWeight while opening; while closing it loses only 12 by the
  // last row.
  const int weight = stage == 0 ? *step * kBoxWeight / 18 : kBoxWeight - (2 * *step) / 3;

  // With wrap at 2.25, k is 2 and f is 0.25: the top left corner is three quarters colour 2 and
  // one quarter colour 3. The other corners run one, two and three places further round clockwise,
  // so the colours drift anticlockwise as wrap grows.
  const int k = static_cast<int>(std::floor(*wrap));
  const float f = *wrap - static_cast<float>(k);
  const float* c0 = backColor[k & 3];
  const float* c1 = backColor[(k + 1) & 3];
  const float* c2 = backColor[(k + 2) & 3];
  const float* c3 = backColor[(k + 3) & 3];
  int topLeft[3], topRight[3], bottomLeft[3], bottomRight[3];
  for (int ch = 0; ch < 3; ch++) {
    topLeft[ch] = static_cast<int>(c0[ch] * (1.0f - f) + c1[ch] * f);
    topRight[ch] = static_cast<int>(c1[ch] * (1.0f - f) + c2[ch] * f);
    bottomLeft[ch] = static_cast<int>(c3[ch] * (1.0f - f) + c0[ch] * f);
    bottomRight[ch] = static_cast<int>(c2[ch] * (1.0f - f) + c3[ch] * f);
  }

  // Blending from the clean background, not from the last frame, keeps the tint from piling up and
  // wipes the old text, logo and cursor inside the box.
  if (backSurface && dialogSurface) {
    SurfaceBlitBlendOver(backSurface, dialogSurface, &box, &box,
                         topLeft[0], topLeft[1], topLeft[2], topRight[0], topRight[1], topRight[2],
                         bottomLeft[0], bottomLeft[1], bottomLeft[2],
                         bottomRight[0], bottomRight[1], bottomRight[2], weight);

    // Give back the clean background wherever the old box stuck out of the new one.
    MRect old = *rect;
    // The first frame passes an inverted rectangle, so there is nothing to give back.
    if (old.top < old.bottom && old.left < old.right) {
      // Each strip is cut off `old` before the next is measured, so they do not overlap. From
      // opening row 7 to row 8 the sides go from 65 and 575 to 68 and 572: two strips 3 pixels
      // wide are restored, while top and bottom only grow.
      if (old.left < box.left) {
        const MRect strip = {old.top, old.left, old.bottom, min(box.left, old.right)};
        CopyArea(backSurface, dialogSurface, &strip);
        old.left = box.left;
      }
      if (old.right > box.right) {
        const MRect strip = {old.top, max(box.right, old.left), old.bottom, old.right};
        CopyArea(backSurface, dialogSurface, &strip);
        old.right = box.right;
      }
      if (old.top < box.top) {
        const MRect strip = {old.top, old.left, min(box.top, old.bottom), old.right};
        CopyArea(backSurface, dialogSurface, &strip);
        old.top = box.top;
      }
      if (old.bottom > box.bottom) {
        const MRect strip = {max(box.bottom, old.top), old.left, old.bottom, old.right};
        CopyArea(backSurface, dialogSurface, &strip);
      }
    }
  }

  *rect = box;
  *wrap += static_cast<float>(increment) * inc;
  // One subtraction is enough, as a frame adds at most about 0.1.
  if (*wrap >= 4.0f) *wrap -= 4.0f;
  *step += increment;
  return complete;
}

// Centred in the box, 123 being half the logo's width. The weight climbs to its full 31 by shade
// 62; shade 40 gives 20.
void DrawDialogLogo(MRect* box, int shade) {
  if (!logoSurface || !logoAlphaSurface || !logoMaskSurface || !dialogSurface) return;
  MRect dest;
  dest.top = box->top + 14;
  dest.left = box->left + (box->right - box->left) / 2 - 123;
  dest.bottom = dest.top + 111;
  dest.right = dest.left + 246;
  const int weight = shade >= 64 ? 31 : shade / 2;
  SurfaceBlitWeightedDualAlpha(dialogSurface, logoSurface, logoMaskSurface, logoAlphaSurface,
                               dialogSurface, &dest, &logoRect, &logoRect, &logoRect, &dest, weight);
}

void DrawDialogCursor(MRect* box, int* shade) {
  if (!dialogSurface || !smallFont) return;
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  // Kept inside the box, because only the box's area is redrawn and shown each frame.
  if (mouse.h > box->right - 5) mouse.h = box->right - 5;
  if (mouse.h < box->left) mouse.h = box->left;
  if (mouse.v > box->bottom - 5) mouse.v = box->bottom - 5;
  if (mouse.v < box->top) mouse.v = box->top;

  SDLU_AcquireSurface(dialogSurface);
  MPoint at = mouse;
  SurfaceBlitCharacter(smallFont, 0xB0, &at, 0, 0, 0, 0);
  // Drawing a character moves the pen, so the white glyph needs the position set again to land on
  // the black one.
  at = mouse;
  SurfaceBlitCharacter(smallFont, 0xA2, &at, 31, 31, 31, 0);
  SDLU_ReleaseSurface(dialogSurface);
}

// The colour of one character of a text line in a mode, at its phase.
static void TextColor(int mode, double p, int blueGlow, int* r, int* g, int* b) {
  switch (mode) {
    // Three sines a third of a turn apart, each channel swinging from 17 to 31. Phase 0 gives 24,
    // 30, 17.
    case kTextRainbow:
      *r = static_cast<int>(24.0 + 7.0 * std::sin(p));
      *g = static_cast<int>(24.0 + 7.0 * std::sin(p + 2.0943951023932));
      *b = static_cast<int>(24.0 + 7.0 * std::sin(p + 4.1887902047864));
      break;
    case kTextBrightRainbow:
      *r = static_cast<int>(27.0 + 4.0 * std::sin(p));
      *g = static_cast<int>(27.0 + 4.0 * std::sin(p + 2.0943951023932));
      *b = static_cast<int>(27.0 + 4.0 * std::sin(p + 4.1887902047864));
      break;
    // Blue stays full while red and green move together, so the text swings between blue and
    // white.
    case kTextBlueGlow:
      *r = *g = blueGlow;
      *b = 31;
      break;
    case kTextGray:
      *r = *g = *b = 17;
      break;
    case kTextLightGray:
      *r = *g = *b = 28;
      break;
    case kTextLit:
      // The lit item: warm gold, underlined.
      *r = 31;
      *g = 29;
      *b = 12;
      break;
    default:
      *r = *g = *b = 31;
      break;
  }
}

// Draws into the current surface and returns the pen after the last character, so a caller can go
// on from there. Without a font or text the pen comes back unmoved.
MPoint DrawRainbowText(VuzodovuRove* font, const char* text, MPoint at, float phase, int mode) {
  if (!font || !text) return at;
  // The pulsing blue is one colour for the whole line, set by the starting phase.
  const double pulse = std::sin(static_cast<double>(phase));
  const int blueGlow = static_cast<int>(14.0 * pulse * pulse + 17.0);
  // A dark outline all round each glyph first, for the whole line, so that no
  // character's outline cuts into its neighbour; then the characters in colour.
  static const int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& d : kAround) {
    // The offsets are stored across first, then down.
    MPoint pen = {static_cast<short>(at.v + d[1]), static_cast<short>(at.h + d[0])};
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++)
      SurfaceBlitCharacter(font, *c, &pen, 0, 0, 0, 0);
  }
  const MPoint start = at;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
    int r, g, b;
    TextColor(mode, phase, blueGlow, &r, &g, &b);
    SurfaceBlitCharacter(font, *c, &at, r, g, b, 0);
    // About 31 characters make one full turn of the rainbow.
    phase += 0.2f;
  }
  if (mode == kTextLit && font->surface) {
    // The underline, outlined as the glyphs are.
    SDL_Surface* into = SDLU_GetCurrentSurface();
    const int y = start.v + font->surface->h + 1;
    SDL_Rect dark = {static_cast<Sint16>(start.h - 1), static_cast<Sint16>(y - 1),
                     static_cast<Uint16>(at.h - start.h + 2), 4};
    SDL_Rect line = {start.h, static_cast<Sint16>(y), static_cast<Uint16>(at.h - start.h), 2};
    // Empty text leaves the pen at the start and gets no underline.
    if (into && at.h > start.h) {
      SDL_FillRect(into, &dark, 0);
      // The lit colour of TextColor, 31, 29, 12, packed as 5-5-5 bits; change both together.
      SDL_FillRect(into, &line, static_cast<Uint32>((31 << 10) | (29 << 5) | 12));
    }
  }
  return at;
}

static void FetchDialogFonts() {
  smallFont = GetFont(picFont);
  tinyFont = GetFont(picTinyFont);
  bigFont = GetFont(picHiScoreFont);
  dashedLineFont = GetFont(picDashedLineFont);
  continueFont = GetFont(picContinueFont);
}

// Undoes the sRGB curve for a channel of 0 to 31, giving linear light from 0 to 1.
static double LinearChannel(float c5) {
  const double v = c5 / 31.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

static double ColorLuminance(const float* c) {
  return 0.2126 * LinearChannel(c[0]) + 0.7152 * LinearChannel(c[1]) + 0.0722 * LinearChannel(c[2]);
}

// Darkens a ring colour, keeping its hue, until it is no brighter than the deepest
// corner allowed, so that the labels read on every stage.
void DeepenColor(float* c) {
  // Grey reaches the limit at about 4.4 of 31, so white would come out as roughly 4.4 in each
  // channel.
  if (ColorLuminance(c) <= kDeepestCorner) return;
  float low = 0.0f, high = 1.0f;
  const float original[3] = {c[0], c[1], c[2]};
  // Bisects the scale factor: `low` always meets the limit and `high` always exceeds it. Ending on
  // `low` therefore never leaves the colour too bright.
  for (int i = 0; i < 20; i++) {
    const float mid = (low + high) / 2;
    const float tried[3] = {original[0] * mid, original[1] * mid, original[2] * mid};
    if (ColorLuminance(tried) <= kDeepestCorner) low = mid; else high = mid;
  }
  for (int ch = 0; ch < 3; ch++) c[ch] = original[ch] * low;
}

// The four ring colours come from the left board's picture, brightened a little and
// then deepened.
static void SampleRingColors() {
  // Added to all three channels. A lift of 6 alone already exceeds the corner limit, so only the
  // third colour can end up darker than that limit.
  static const int bright[4] = {12, 6, 1, 6};
  for (int i = 0; i < 4; i++) {
    const int x = CosmeticRandomBefore(144);
    const int y = CosmeticRandomBefore(288);
    SDL_Color c = {0, 0, 0, 0};
    // Without a board picture, or with a point outside it, the sample stays black and the lift
    // alone makes a grey.
    if (boardSurface[0] && InSurface(boardSurface[0], x, y)) SDLU_GetPixel(boardSurface[0], x, y, &c);
    const Uint8 channel[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ch++) {
      // An eighth brings 0 to 255 onto the 5-bit scale: 200 becomes 25, and with a lift of 12 the
      // 37 is capped at 31.
      const float v = channel[ch] * 0.125f + static_cast<float>(bright[i]);
      backColor[i][ch] = v > 31.0f ? 31.0f : v;
    }
    DeepenColor(backColor[i]);
  }
}

// The pointers are cleared as well, since the drawing functions test them for null.
static void FreeDialogSurfaces() {
  SDL_Surface** all[] = {&backSurface, &dialogSurface, &logoSurface, &logoAlphaSurface, &logoMaskSurface};
  for (SDL_Surface** s : all) {
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
  }
}

// Runs the page until its closing animation is over or the program is finishing, and returns the
// item `select` left. Without a page or a screen it returns kItemNone and touches nothing.
int RunDialog(const DialogPage* page) {
  if (!page || !frontSurface) return kItemNone;

  dialogType = page->id;
  dialogStage = 0;
  colorWrap = 0.0f;
  // About 0.025 to 0.05 per tick, so the colours go once round in some 80 to 160 ticks.
  colorInc = static_cast<float>(CosmeticRandomBefore(250) + 250) / 10000.0f;
  FetchDialogFonts();
  SampleRingColors();

  logoSurface = LoadPICTAsSurface(picLogo, 16);
  logoAlphaSurface = LoadPICTAsSurface(picLogoAlpha, 16);
  logoMaskSurface = LoadPICTAsSurface(picLogoMask, 1);

  SDL_Rect whole = {0, 0, kScreenWidth, kScreenHeight};
  backSurface = SDLU_InitSurface(&whole, 16);
  {
    // Fresh copies for each blit keep `whole` intact for the next use.
    SDL_Rect from = whole, to = whole;
    SDLU_BlitSurface(frontSurface, &from, backSurface, &to);
  }
  dialogSurface = SDLU_InitSurface(&whole, 16);
  {
    SDL_Rect from = whole, to = whole;
    SDLU_BlitSurface(backSurface, &from, dialogSurface, &to);
  }

  PlayMono(kDialogSound);
  dialogTimer = MTickCount();
  dialogTarget = 0;
  dialogShade = 0;
  dialogStageComplete = false;
  dialogItem = kItemNone;
  // Inverted on purpose: DrawDialogBox takes it as no old box.
  lastPauseRect = {9999, 9999, -9999, -9999};
  timeToRedraw = false;
  SDLU_StartWatchingTyping();
  // While the dialog runs, a repaint request only raises a flag, which the loop answers once the
  // box is open. One that comes during closing is covered by the full restore after the loop.
  DoFullRepaint = ItsTimeToRedraw;
  int increment = 1;

  while (!(dialogStage == 1 && dialogStageComplete) && !finished) {
    dialogTimer += increment;

    char typedChar = 0;
    SDLKey key = SDLK_UNKNOWN;
    // Read in every frame, even while the box moves; keys typed then are dropped rather than saved
    // for the page.
    SDLU_CheckTyping(&typedChar, &key);
    const unsigned char typed = static_cast<unsigned char>(typedChar);

    // Judged by the previous frame, so the page has been drawn at least once before it can choose.
    if (dialogStage == 0 && dialogStageComplete) {
      if (page->select(&dialogItem, typed, key)) {
        // dialogStageComplete is still true here. DrawDialogBox must run before the loop's
        // condition is tested again: starting from row 0 it returns false, and the closing gets to
        // play.
        dialogStage = 1;
        dialogTarget = 0;
      }
    }

    MRect rect = lastPauseRect;
    dialogStageComplete =
        DrawDialogBox(page->tall, dialogStage, &dialogTarget, increment, &colorWrap, colorInc, &rect);
    SurfaceGetEdges(backSurface, &rect);

    if (dialogStage == 0 && dialogStageComplete) {
      if (timeToRedraw) {
        // The whole background goes first; the box is shown over it at the end of this same frame.
        ShowOnScreen(backSurface, &kScreenRect);
        timeToRedraw = false;
      }
      dialogShade += increment;
      if (page->logo) DrawDialogLogo(&rect, dialogShade);
      page->draw(&dialogItem, dialogShade);
      // Last, so that the cursor lies over the page's own drawing.
      DrawDialogCursor(&rect, &dialogShade);
    }

    SurfaceCurveEdges(dialogSurface, &rect);

    MRect changed;
    // Old and new box together, so that the strips just restored reach the screen too.
    UnionMRect(&lastPauseRect, &rect, &changed);
    ShowOnScreen(dialogSurface, &changed);
    lastPauseRect = rect;

    // A late frame restarts the clock from now and makes the next one count for two ticks. With a
    // deadline of 101, finishing at 103 sets the next deadline to 105 and moves the animation two
    // rows, so it keeps its pace with fewer frames.
    if (MTickCount() >= dialogTimer) {
      dialogTimer = MTickCount();
      increment = 2;
    } else {
      increment = 1;
      while (MTickCount() < dialogTimer) SDLU_Yield();
    }
  }

  DoFullRepaint = NoPaint;
  SDLU_StopWatchingTyping();
  // Must come before the surfaces are freed.
  ShowOnScreen(backSurface, &kScreenRect);
  FreeDialogSurfaces();
  return dialogItem;
}

// Where areas overlap, the first in the list wins. The result is the area's item, not its index.
int DialogItemAt(const DialogArea* areas, int count, MPoint mouse) {
  for (int i = 0; i < count; i++)
    if (MPointInMRect(mouse, &areas[i].hot)) return areas[i].item;
  return kItemNone;
}

// Returns true only when an accepting key is pressed with an item in focus; other keys at most
// move the focus. A negative focus means no item is lit yet.
bool MoveDialogFocus(int count, int columns, SDLKey key, int* focus) {
  if (count <= 0 || columns <= 0) return false;
  // The list may have become shorter since the focus was set.
  if (*focus >= count) *focus = count - 1;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return *focus >= 0;
    case SDLK_TAB:
      *focus = (*focus + 1) % count;
      return false;
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
      break;
    default:
      return false;
  }
  // The first arrow only lights item 0, whichever way it points.
  if (*focus < 0) {
    *focus = 0;
    return false;
  }
  // Left and right stop at the ends of a row instead of running on into the next.
  const int column = *focus % columns;
  if (key == SDLK_LEFT && column > 0) *focus -= 1;
  if (key == SDLK_RIGHT && column < columns - 1 && *focus + 1 < count) *focus += 1;
  if (key == SDLK_UP && *focus - columns >= 0) *focus -= columns;
  if (key == SDLK_DOWN) {
    // With 7 items in 3 columns, down from item 4 would be 7, which does not exist; a further row
    // begins at 6, so the focus goes to 6. From 6 itself it stays.
    if (*focus + columns < count) {
      *focus += columns;
    } else if ((*focus / columns + 1) * columns < count) {
      *focus = count - 1;  // a shorter last row: its last item
    }
  }
  return false;
}
