// The dialog framework: every dialog grows a translucent, rounded box out of the
// middle of the screen, washes it with four slowly turning corner colours taken
// from the board picture, fades the logo in and lets its page draw and answer
// input, then shrinks away and leaves the screen exactly as it found it.
#include "flow/pause.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/score.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/pictures.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/keys.h"

bool continueTimeOut = false;
int controlToReplace = -1;

// The level the hidden warp spot takes the game to.
static int Warp() { return 8; }

// ---- State of the open dialog ------------------------------------------------------

static int dialogType;
static int dialogStage;
static int dialogTarget;
static bool dialogStageComplete;
static int dialogShade;
static unsigned int dialogTimer;
static int dialogItem;
static float colorWrap;
static float colorInc;
static float backColor[4][3];
static MRect lastPauseRect;
static bool timeToRedraw;

static SDL_Surface* backSurface;
static SDL_Surface* drawSurface;
static SDL_Surface* logoSurface;
static SDL_Surface* logoAlphaSurface;
static SDL_Surface* logoMaskSurface;
static const MRect logoRect = {0, 0, 111, 246};
static const MRect kScreenRect = {0, 0, kScreenHeight, kScreenWidth};

static VuzodovuRove* smallFont;
static VuzodovuRove* tinyFont;
static VuzodovuRove* bigFont;
static VuzodovuRove* dashedLineFont;
static VuzodovuRove* continueFont;

constexpr int kBoxSteps = 19;

// Opening and closing of the normal box and of the tall one (controls page):
// top, left, bottom, right. The opening overshoots a little and settles.
static const MRect kNormalOpening[kBoxSteps] = {
    {230, 290, 250, 350}, {200, 200, 280, 440}, {180, 140, 300, 500}, {170, 110, 310, 530},
    {160, 90, 320, 550},  {152, 75, 328, 565},  {145, 68, 335, 572},  {139, 65, 341, 575},
    {134, 68, 346, 572},  {130, 75, 350, 565},  {127, 82, 353, 558},  {125, 88, 355, 552},
    {124, 92, 356, 548},  {122, 88, 358, 550},  {122, 82, 358, 552},  {121, 78, 359, 562},
    {121, 76, 359, 564},  {121, 78, 359, 562},  {120, 80, 360, 560}};
static const MRect kTallOpening[kBoxSteps] = {
    {229, 290, 251, 350}, {196, 200, 284, 440}, {174, 140, 306, 500}, {163, 110, 317, 530},
    {152, 90, 328, 550},  {143, 75, 337, 565},  {136, 68, 344, 572},  {129, 65, 351, 575},
    {123, 68, 357, 572},  {119, 75, 361, 565},  {116, 82, 364, 558},  {114, 88, 366, 552},
    {112, 92, 368, 548},  {110, 88, 370, 550},  {110, 82, 370, 552},  {109, 78, 371, 562},
    {109, 76, 371, 564},  {109, 78, 371, 562},  {108, 80, 372, 560}};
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


// ---- The pages ---------------------------------------------------------------------

struct DialogPage {
  int id;
  void (*draw)(int* item, int shade);
  bool (*select)(int* item, unsigned char typed, SDLKey key);
  bool tall;
  bool logo;
};

static const DialogPage kPages[] = {
    {kPauseDialog, DrawPauseContents, PauseSelected, false, true},
    {kHiScoreDialog, DrawHiScoreContents, HiScoreSelected, false, true},
    {kContinueDialog, DrawContinueContents, ContinueSelected, false, true},
    {kControlsDialog, DrawControlsContents, ControlsSelected, true, true},
};

static const DialogPage* FindPage(int id) {
  for (const DialogPage& page : kPages) {
    if (page.id == id) return &page;
  }
  return nullptr;
}

// ---- Pixel helpers -----------------------------------------------------------------

static inline Uint16 HalfBright(Uint16 pixel) { return (pixel >> 1) & 0x3DEF; }

static inline bool InSurface(SDL_Surface* s, int x, int y) {
  return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

static inline Uint16* PixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

static void CopyArea(SDL_Surface* from, SDL_Surface* to, const MRect* r) {
  if (r->bottom <= r->top || r->right <= r->left) return;
  SDL_Rect sdl;
  SDLU_MRectToSDLRect(r, &sdl);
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

static bool MouseIn(MPoint mouse, short top, short left, short bottom, short right) {
  const MRect r = {top, left, bottom, right};
  return MPointInMRect(mouse, &r);
}

// ---- The framework -----------------------------------------------------------------

void ItsTimeToRedraw() { timeToRedraw = true; }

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
  const int weight = stage == 0 ? *step * 24 / 18 : 24 - (2 * *step) / 3;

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

  if (backSurface && drawSurface) {
    SurfaceBlitBlendOver(backSurface, drawSurface, &box, &box,
                         topLeft[0], topLeft[1], topLeft[2], topRight[0], topRight[1], topRight[2],
                         bottomLeft[0], bottomLeft[1], bottomLeft[2],
                         bottomRight[0], bottomRight[1], bottomRight[2], weight);

    // Give back the clean background wherever the old box stuck out of the new one.
    MRect old = *rect;
    if (old.top < old.bottom && old.left < old.right) {
      if (old.left < box.left) {
        const MRect strip = {old.top, old.left, old.bottom, min(box.left, old.right)};
        CopyArea(backSurface, drawSurface, &strip);
        old.left = box.left;
      }
      if (old.right > box.right) {
        const MRect strip = {old.top, max(box.right, old.left), old.bottom, old.right};
        CopyArea(backSurface, drawSurface, &strip);
        old.right = box.right;
      }
      if (old.top < box.top) {
        const MRect strip = {old.top, old.left, min(box.top, old.bottom), old.right};
        CopyArea(backSurface, drawSurface, &strip);
        old.top = box.top;
      }
      if (old.bottom > box.bottom) {
        const MRect strip = {max(box.bottom, old.top), old.left, old.bottom, old.right};
        CopyArea(backSurface, drawSurface, &strip);
      }
    }
  }

  *rect = box;
  *wrap += static_cast<float>(increment) * inc;
  if (*wrap >= 4.0f) *wrap -= 4.0f;
  *step += increment;
  return complete;
}

void DrawDialogLogo(MRect* box, int shade) {
  if (!logoSurface || !logoAlphaSurface || !logoMaskSurface || !drawSurface) return;
  MRect dest;
  dest.top = box->top + 14;
  dest.left = box->left + (box->right - box->left) / 2 - 123;
  dest.bottom = dest.top + 111;
  dest.right = dest.left + 246;
  const int weight = shade >= 64 ? 31 : shade / 2;
  SurfaceBlitWeightedDualAlpha(drawSurface, logoSurface, logoMaskSurface, logoAlphaSurface,
                               drawSurface, &dest, &logoRect, &logoRect, &logoRect, &dest, weight);
}

void DrawDialogCursor(MRect* box, int* shade) {
  if (!drawSurface || !smallFont) return;
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  if (mouse.h > box->right - 5) mouse.h = box->right - 5;
  if (mouse.h < box->left) mouse.h = box->left;
  if (mouse.v > box->bottom - 5) mouse.v = box->bottom - 5;
  if (mouse.v < box->top) mouse.v = box->top;

  SDLU_AcquireSurface(drawSurface);
  MPoint at = mouse;
  SurfaceBlitCharacter(smallFont, 0xB0, &at, 0, 0, 0, 0);
  at = mouse;
  SurfaceBlitCharacter(smallFont, 0xA2, &at, 31, 31, 31, 0);
  SDLU_ReleaseSurface(drawSurface);
}

MPoint DrawRainbowText(VuzodovuRove* font, const char* text, MPoint at, float phase, int mode) {
  if (!font || !text) return at;
  // The pulsing blue is one colour for the whole line, set by the starting phase.
  const double pulse = std::sin(static_cast<double>(phase));
  const int blueGlow = static_cast<int>(15.0 * pulse * pulse + 11.0);
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
    const double p = phase;
    int r, g, b;
    switch (mode) {
      case kTextRainbow:
        r = static_cast<int>(16.0 + 12.0 * std::sin(p));
        g = static_cast<int>(16.0 + 12.0 * std::sin(p + 2.0943951023932));
        b = static_cast<int>(16.0 + 12.0 * std::sin(p + 4.1887902047864));
        break;
      case kTextBrightRainbow:
        r = static_cast<int>(26.0 + 5.0 * std::sin(p));
        g = static_cast<int>(26.0 + 5.0 * std::sin(p + 2.0943951023932));
        b = static_cast<int>(26.0 + 5.0 * std::sin(p + 4.1887902047864));
        break;
      case kTextBlueGlow:
        r = g = blueGlow;
        b = 31;
        break;
      case kTextGray:
        r = g = b = 12;
        break;
      case kTextLightGray:
        r = g = b = 28;
        break;
      default:
        r = g = b = 31;
        break;
    }
    SurfaceBlitCharacter(font, *c, &at, r, g, b, 1);
    phase += 0.2f;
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

// The four ring colours come from the left board's picture, brightened a little.
static void SampleRingColors() {
  static const int bright[4] = {12, 6, 1, 6};
  for (int i = 0; i < 4; i++) {
    const int x = RandomBefore(144);
    const int y = RandomBefore(288);
    SDL_Color c = {0, 0, 0, 0};
    if (boardSurface[0] && InSurface(boardSurface[0], x, y)) SDLU_GetPixel(boardSurface[0], x, y, &c);
    const Uint8 channel[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ch++) {
      const float v = channel[ch] * 0.125f + static_cast<float>(bright[i]);
      backColor[i][ch] = v > 31.0f ? 31.0f : v;
    }
  }
}

static void FreeDialogSurfaces() {
  SDL_Surface** all[] = {&backSurface, &drawSurface, &logoSurface, &logoAlphaSurface, &logoMaskSurface};
  for (SDL_Surface** s : all) {
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
  }
}

void HandleDialog(int id) {
  const DialogPage* page = FindPage(id);
  if (!page || !frontSurface) return;

  dialogType = id;
  dialogStage = 0;
  colorWrap = 0.0f;
  colorInc = static_cast<float>(RandomBefore(250) + 250) / 10000.0f;
  FetchDialogFonts();
  SampleRingColors();

  logoSurface = LoadPICTAsSurface(picLogo, 16);
  logoAlphaSurface = LoadPICTAsSurface(picLogoAlpha, 16);
  logoMaskSurface = LoadPICTAsSurface(picLogoMask, 1);

  SDL_Rect whole = {0, 0, kScreenWidth, kScreenHeight};
  backSurface = SDLU_InitSurface(&whole, 16);
  {
    SDL_Rect from = whole, to = whole;
    SDLU_BlitSurface(frontSurface, &from, backSurface, &to);
  }
  drawSurface = SDLU_InitSurface(&whole, 16);
  {
    SDL_Rect from = whole, to = whole;
    SDLU_BlitSurface(backSurface, &from, drawSurface, &to);
  }

  PlayMono(kDialogSound);
  dialogTimer = MTickCount();
  dialogTarget = 0;
  dialogShade = 0;
  dialogStageComplete = false;
  dialogItem = kItemNone;
  lastPauseRect = {9999, 9999, -9999, -9999};
  timeToRedraw = false;
  controlToReplace = -1;
  continueTimeOut = false;
  SDLU_StartWatchingTyping();
  DoFullRepaint = ItsTimeToRedraw;
  int increment = 1;

  while (!(dialogStage == 1 && dialogStageComplete) && !finished) {
    dialogTimer += increment;

    char typedChar = 0;
    SDLKey key = SDLK_UNKNOWN;
    SDLU_CheckTyping(&typedChar, &key);
    const unsigned char typed = static_cast<unsigned char>(typedChar);

    if (dialogStage == 0 && dialogStageComplete) {
      if (page->select(&dialogItem, typed, key)) {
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
        ShowOnScreen(backSurface, &kScreenRect);
        timeToRedraw = false;
      }
      dialogShade += increment;
      if (page->logo) DrawDialogLogo(&rect, dialogShade);
      page->draw(&dialogItem, dialogShade);
      DrawDialogCursor(&rect, &dialogShade);
    }

    SurfaceCurveEdges(drawSurface, &rect);

    MRect changed;
    UnionMRect(&lastPauseRect, &rect, &changed);
    ShowOnScreen(drawSurface, &changed);
    lastPauseRect = rect;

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
  ShowOnScreen(backSurface, &kScreenRect);
  FreeDialogSurfaces();

  const int result = dialogItem;
  switch (result) {
    case kItemEndGame:
      ChooseMusic(kNoMusic);
      AddHiscore(score[0]);
      if (players == 1) {
        ShowGameOverScreen();
      } else {
        QuickFadeOut(nullptr);
      }
      CreditsVictory();
      showStartMenu = true;
      break;
    case kItemControls:
      HandleDialog(kControlsDialog);
      HandleDialog(kPauseDialog);
      break;
    case kItemWarp: {
      const int keptLevel = level;
      InitGame(OptionKeyIsPressed() ? kAIControl : kPlayerControl, kAIControl);
      level = keptLevel;
      BeginRound(true);
      break;
    }
    case kItemContinue:
      score[0] = displayedScore[0] = roundStartScore[0];
      ShowScore(0);
      BeginRound(true);
      break;
    default:
      break;
  }
}

// ---- The pause page ----------------------------------------------------------------

void DrawPauseContents(int* item, int shade) {
  if (!drawSurface) return;
  SDLU_AcquireSurface(drawSurface);
  for (int i = 0; i < 6; i++) {
    char label[32];
    const char* text = "";
    unsigned char glyph = 0xA3;
    switch (i) {
      case 0: text = "Music"; glyph = musicOn ? 0xC1 : 0xAA; break;
      case 1: text = level == 14 ? "Skip Tutorial" : "End Game"; break;
      case 2: text = "Sound"; glyph = soundOn ? 0xC1 : 0xAA; break;
      case 3: text = "Hide Game"; break;
      case 4: text = "Controls"; break;
      case 5: text = "Resume"; break;
    }
    std::snprintf(label, sizeof label, "%c %s", glyph, text);
    const MPoint at = {static_cast<short>(240 + (i / 2) * 30), static_cast<short>((i & 1) ? 340 : 180)};
    DrawRainbowText(smallFont, label, at, i * 0.25f + shade * 0.075f,
                    i == *item ? kTextBrightRainbow : kTextRainbow);
  }
  SDLU_ReleaseSurface(drawSurface);
}

bool PauseSelected(int* item, unsigned char typed, SDLKey key) {
  static bool lastDown = false;
  static const MRect hot[] = {
      {240, 180, 260, 320}, {240, 340, 260, 480}, {270, 180, 290, 320},
      {270, 340, 290, 480}, {300, 180, 320, 320}, {300, 340, 320, 480}};
  static const MRect warpSpot = {120, 550, 130, 560};

  bool click;
  if (typed == 27) {
    *item = kItemResume;
    click = true;
  } else {
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    *item = kItemNone;
    for (int i = 0; i < 6; i++) {
      if (MPointInMRect(mouse, &hot[i])) *item = i;
    }
    if (*item == kItemNone && MPointInMRect(mouse, &warpSpot)) *item = kItemWarpSpot;
    click = SDLU_Button();
  }

  if (!click) {
    lastDown = false;
    return false;
  }
  if (lastDown) return false;
  lastDown = true;

  switch (*item) {
    case kItemMusic:
      PlayMono(kClickSound);
      musicOn = !musicOn;
      EnableMusic(musicOn);
      return false;
    case kItemEndGame:
    case kItemControls:
    case kItemResume:
      PlayMono(kClickSound);
      return true;
    case kItemSound:
      PlayMono(kClickSound);
      soundOn = !soundOn;
      PlayMono(kClickSound);
      return false;
    case kItemHideGame:
      PlayMono(kClickSound);
      SDL_WM_IconifyWindow();
      WaitForRegainFocus();
      ItsTimeToRedraw();
      return false;
    case kItemWarpSpot:
      if (ControlKeyIsPressed()) {
        *item = kItemWarp;
        level = Warp();
        return true;
      }
      if (OptionKeyIsPressed()) ItsTimeToRedraw();
      return false;
    default:
      return false;
  }
}

// ---- The continue page -------------------------------------------------------------

void DrawContinueContents(int* item, int shade) {
  static int lastCountdown = 0;
  // The countdown runs on the page's own time, drawn or not.
  const int n = shade / 100;
  continueTimeOut = n > 9;
  if (!continueTimeOut) {
    if (n != 0 && n != lastCountdown) PlayMono(kNoticeSound);
    lastCountdown = n;
  }
  if (!drawSurface) return;
  SDLU_AcquireSurface(drawSurface);

  char creditLine[32];
  std::snprintf(creditLine, sizeof creditLine, "%d credit%c", credits, credits == 1 ? ' ' : 's');
  struct Line {
    const char* text;
    short x, y;
    int mode;
  };
  const Line lines[4] = {
      {"Do you want to continue?", 210, 233, kTextBrightRainbow},
      {"Yes", 220, 280, *item == kItemContinue ? kTextBrightRainbow : kTextRainbow},
      {"No", 400, 280, *item == kItemEndGame ? kTextBrightRainbow : kTextRainbow},
      {creditLine, 400, 335, kTextRainbow}};
  for (int i = 0; i < 4; i++) {
    const MPoint at = {lines[i].y, lines[i].x};
    DrawRainbowText(smallFont, lines[i].text, at, i * 0.25f + shade * 0.075f, lines[i].mode);
  }

  if (continueTimeOut) {
    SDLU_ReleaseSurface(drawSurface);
    return;
  }

  // Each digit starts white and turns from green through yellow to red.
  const unsigned char digit = static_cast<unsigned char>('0' + 9 - n);
  int target[3];
  if (n <= 4) {
    target[0] = n * 31 / 5;
    target[1] = 31;
  } else {
    target[0] = 31;
    target[1] = (10 - n) * 31 / 5;
  }
  target[2] = 0;
  int f = shade % 100;
  if (f > 50) f = 50;
  int colour[3];
  for (int ch = 0; ch < 3; ch++) colour[ch] = ((49 - f) * 31 + f * target[ch]) / 49;

  if (continueFont) {
    const short x = static_cast<short>(320 - continueFont->width[digit] / 2);
    for (int k = 4; k >= 1; k--) {
      MPoint shadow = {static_cast<short>(255 + 2 * k), static_cast<short>(x + 2 * k)};
      SurfaceBlitWeightedCharacter(continueFont, digit, &shadow, 0, 0, 0, 20 - 4 * k);
    }
    MPoint at = {255, x};
    SurfaceBlitCharacter(continueFont, digit, &at, colour[0], colour[1], colour[2], 0);
  }
  SDLU_ReleaseSurface(drawSurface);
}

bool ContinueSelected(int* item, unsigned char typed, SDLKey key) {
  if (continueTimeOut) {
    *item = kItemEndGame;
    return true;
  }
  if (typed == 27) {
    *item = kItemContinue;
    return true;
  }
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  if (MouseIn(mouse, 280, 220, 300, 260)) {
    *item = kItemContinue;
  } else if (MouseIn(mouse, 280, 400, 300, 440)) {
    *item = kItemEndGame;
  } else {
    *item = kItemNone;
  }
  return SDLU_Button() && *item != kItemNone;
}

// ---- The name-entry page -----------------------------------------------------------

void DrawHiScoreContents(int* item, int shade) {
  if (!drawSurface) return;
  SDLU_AcquireSurface(drawSurface);

  if (dashedLineFont && dashedLineFont->width['.'] > 0) {
    MPoint pen = {320, 140};
    while (pen.h <= 489) SurfaceBlitCharacter(dashedLineFont, '.', &pen, 0, 0, 0, 0);
  }

  MPoint pen = {294, 145};
  if (bigFont) {
    // The name can never grow wider than the line: a character that runs past
    // its end is taken off again.
    for (size_t i = 0; i < sizeof highScoreName && highScoreName[i]; i++) {
      SurfaceBlitCharacter(bigFont, static_cast<unsigned char>(highScoreName[i]), &pen, 31, 31, 31, 1);
      if (pen.h > 474) {
        highScoreName[i] = 0;
        break;
      }
    }
    const int b = static_cast<int>((std::sin(MTickCount() / 7.5) + 1.0) * 15.0);
    SurfaceBlitCharacter(bigFont, '|', &pen, b, b, 31, 1);
  }

  const float phase = shade * 0.075f;
  if (highScoreText && smallFont) {
    const MPoint at = {240, static_cast<short>((640 - GetTextWidth(smallFont, highScoreText)) / 2)};
    DrawRainbowText(smallFont, highScoreText, at, phase, kTextBrightRainbow);
  }
  static const char kPrompt[] = "Please enter your name and press return:";
  if (smallFont) {
    const MPoint at = {260, static_cast<short>((640 - GetTextWidth(smallFont, kPrompt)) / 2)};
    DrawRainbowText(smallFont, kPrompt, at, 0.25f + phase, kTextBrightRainbow);
  }
  if (highScoreRank) {
    const MPoint at = {335, 400};
    DrawRainbowText(smallFont, highScoreRank, at, 0.5f + phase, kTextRainbow);
  }
  SDLU_ReleaseSurface(drawSurface);
}

bool HiScoreSelected(int* item, unsigned char typed, SDLKey key) {
  *item = kItemNone;
  const size_t length = strnlen(highScoreName, sizeof highScoreName);
  if (typed == 13) {
    if (length > 0) {
      *item = kItemResume;
      PlayMono(kZapSound);
      return true;
    }
    PlayMono(kClickSound);
    return false;
  }
  if (typed == 8) {
    if (length > 0) {
      highScoreName[length - 1] = 0;
      PlayMono(kClickSound);
    }
    return false;
  }
  if (typed != 0 && bigFont && bigFont->width[typed] != 0 && length + 1 < sizeof highScoreName) {
    highScoreName[length] = static_cast<char>(typed);
    highScoreName[length + 1] = 0;
    PlayMono(kPlaceSound);
  }
  return false;
}

// ---- The controls page -------------------------------------------------------------

static const char* const kControlLabels[8] = {"1P Left",  "2P Left",  "1P Right",  "2P Right",
                                              "1P Drop",  "2P Drop",  "1P Rotate", "2P Rotate"};

static MRect KeyFieldRect(int i) {
  const short top = static_cast<short>(229 + 26 * (i / 2));
  const short left = (i & 1) ? 325 : 130;
  return MRect{top, left, static_cast<short>(top + 24), static_cast<short>(left + 175)};
}

static const char* KeyNameOf(SDLKey key) {
  if (key <= SDLK_UNKNOWN || key >= SDLK_LAST) return "???";
  const char* name = SDLU_GetKeyName(key);
  return (name && *name) ? name : "???";
}

void DrawControlsContents(int* item, int shade) {
  if (!drawSurface) return;
  SDLU_AcquireSurface(drawSurface);
  for (int i = 0; i < 8; i++) {
    const int r = i / 2, c = i & 1;
    const bool hovered = *item == kItemKeyField + i;

    const MPoint labelAt = {static_cast<short>(229 + 26 * r), static_cast<short>(c ? 325 : 130)};
    DrawRainbowText(smallFont, kControlLabels[i], labelAt, i * 0.25f + shade * 0.075f,
                    hovered ? kTextBrightRainbow : kTextRainbow);

    if (dashedLineFont) {
      int red = 0, green = 0, blue = 0;
      if (hovered) {
        const int v = static_cast<int>(31.0 - (std::sin(shade * 0.2) + 1.0) * 11.0);
        red = 31;
        green = blue = v;
      }
      MPoint pen = {static_cast<short>(245 + 26 * r), static_cast<short>(c ? 420 : 225)};
      for (int dot = 0; dot < 5; dot++) SurfaceBlitCharacter(dashedLineFont, '.', &pen, red, green, blue, 0);
    }

    const SDLKey key = playerKeys[i & 1][i >> 1];
    const char* name = KeyNameOf(key);
    const int centre = c ? 460 : 265;
    const int width = tinyFont ? GetTextWidth(tinyFont, name) : 0;
    const MPoint nameAt = {static_cast<short>(231 + 26 * r), static_cast<short>(centre - width / 2)};
    DrawRainbowText(tinyFont, name, nameAt, shade * 0.1f,
                    controlToReplace == i ? kTextBlueGlow : kTextWhite);
  }
  DrawRainbowText(smallFont, "\xA3 OK", MPoint{340, 200}, shade * 0.075f + 8.0f,
                  *item == kItemOK ? kTextBrightRainbow : kTextRainbow);
  DrawRainbowText(smallFont, "\xA3 Reset", MPoint{340, 365}, shade * 0.075f + 8.25f,
                  *item == kItemReset ? kTextBrightRainbow : kTextRainbow);
  SDLU_ReleaseSurface(drawSurface);
}

bool ControlsSelected(int* item, unsigned char typed, SDLKey key) {
  static bool lastDown = false;
  *item = kItemNone;
  const bool button = SDLU_Button();
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  const bool newPress = button && !lastDown;

  if (MouseIn(mouse, 340, 200, 360, 255)) {
    *item = kItemOK;
    if (button) {
      PlayMono(kClickSound);
      controlToReplace = -1;
      lastDown = button;
      return true;
    }
  } else if (MouseIn(mouse, 340, 365, 360, 450)) {
    *item = kItemReset;
    if (newPress) {
      PlayMono(kClickSound);
      std::memcpy(playerKeys, defaultPlayerKeys, sizeof playerKeys);
    }
  } else {
    for (int i = 0; i < 8; i++) {
      const MRect field = KeyFieldRect(i);
      if (!MPointInMRect(mouse, &field)) continue;
      *item = kItemKeyField + i;
      if (newPress && !AnyKeyIsPressed()) controlToReplace = controlToReplace == i ? -1 : i;
      break;
    }
  }

  if (key != SDLK_UNKNOWN && controlToReplace != -1) {
    playerKeys[controlToReplace & 1][controlToReplace >> 1] = key;
    controlToReplace = -1;
  }
  lastDown = button;
  return false;
}
