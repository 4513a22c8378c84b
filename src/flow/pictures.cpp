// The full-screen sequences outside play: the three start-up pictures that stay
// up while everything loads, the credits roll that climbs after every game, and
// the two seven-page sequences (the ending after the last opponent, the
// farewell when the player quits) with their captions, star and credit blocks.
#include "flow/pictures.h"

#include <SDL.h>

#include <cstdlib>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/score.h"
#include "board/tweak.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "flow/level.h"
#include "flow/boardshow.h"
#include "flow/prefs.h"
#include "flow/savenotice.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "show/balloon.h"
#include "show/graymonitor.h"
#include "show/nextwindow.h"
#include "show/opponent.h"
#include "show/roundend.h"
#include "show/scorewindow.h"
#include "show/vaporize.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/keys.h"

// The names and lines of the credits. The roll draws its lines with the tiny
// font, which has only letters, digits, blanks and ",.!".
const char* const gameCredits[kCreditEntries][kCreditSlots] = {
    {"Programming By:", "Vossberg!", "", "", "", "", "", "", "", "", "", ""},
    {"Artwork, Graphics:", "The Quarvel Team", "DejaVu Fonts Team", "Johan Aakerlund",
     "Craig Rozynski", "Pablo Impallari", "", "", "", "", "", ""},
    {"Music and SFX:", "The Quarvel Team", "Olivier Lapicque", "OpenMPT Contributors",
     "Sam Lantinga", "SDL Contributors", "", "", "", "", "", ""},
    {"Tested By:", "Mira Okafor", "Jonas Lindqvist", "Priya Raman", "Tomas Herrera", "", "", "", "", "", "",
     ""},
    {"More Testing By:", "Hana Kowalczyk", "Leo Marchetti", "Ines Duarte", "Sam Whitfield", "", "", "", "", "",
     "", ""},
    {"Special Thanks:", "Edgar Tolentino", "Quicksand Authors", "FreeType Project",
     "PNG Library Authors", "Debian Developers", "", "", "", "", "", ""},
    {"Dedication:", "This Video game", "Is Dedicated To", "My Daughter and", "My Wife", "", "", "",
     "", "", "", ""},
    {"Published By:", "The Quarvel Team", "The Debian Project", "The SDL Project",
     "The OpenMPT Project", "", "", "", "", "", "", ""},
    {"PRESS ESC:", "PRESS THE ESC KEY", "OR CLICK THE LEFT", "", "MOUSE BUTTON", "", "", "", "",
     "", "", ""},
};

// 0 at the very top and bottom, rising to 20 between y 116 and 363.
const signed char creditFade[120] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
    11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11,
    10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

const char* const victoryCaptions[7][2] = {
    {"Congratulations!", ""},
    {"You've managed to vaporize all", "of the rampaging candies!"},
    {"Your quick thinking and sharp", "reflexes have saved the day."},
    {"", ""},
    {"", ""},
    {"", ""},
    {"Thanks for playing My Quarvel Game!", ""},
};

const char* const newCreditCaptions[7][2] = {
    {"Quarvel! - For EveryOne...", ""},
    {"This Video Game Was Created By", "Vossberg in the Winter of 2006-2008!"},
    {"Every Candy, Sound And Song Here", "Was Grown By Our Own Generator!"},
    {"It has Passed The Full Testing Stages", "And NO Error's Were Found..."},
    {"Special Thanks To All Who Have Supported", "This Development!"},
    {"My Family Is My World...", "I - LOVE - THEM - ALL..."},
    {"Thanks For Playing My Quarvel Game!", ""},
};

static int FadeAt(int y) {
  const int index = y / 4;
  return (index >= 0 && index < 120) ? creditFade[index] : 0;
}

static SDL_Surface* MakeSurface(int w, int h) {
  SDL_Rect r = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  return SDLU_InitSurface(&r, 16);
}

static void FillScreenBlack() {
  if (!frontSurface) return;
  SDL_FillRect(frontSurface, nullptr, 0);
  SDLU_Present();
}

static bool WantsOut() { return ExitKeyIsPressed() || SDLU_Button(); }

// ---- Still pictures ----------------------------------------------------------------

// Space, Return and Escape skip a still picture as a click does.
static bool SkipKeyIsPressed() {
  SDLU_PumpEvents();
  const Uint8* keys = SDLU_GetKeyState(nullptr);
  return keys[SDLK_SPACE] || keys[SDLK_RETURN] || keys[SDLK_KP_ENTER] || keys[SDLK_ESCAPE];
}

// Shows a picture, loads every resource while it stands, and keeps it up for
// `time` ticks after the fade-in unless the player clicks or presses a skip key.
// Once the game is asked to quit (the window closed, Alt+F4), the pictures end at
// once: only the loading still runs, since the rest of the start-up relies on it.
static void ShowStillPicture(int picture, unsigned int time) {
  if (finished) {
    RetrieveResources();
    return;
  }
  if (frontSurface) DrawPICTInSurface(frontSurface, picture);
  SDLU_Present();
  QuickFadeIn(nullptr);
  const unsigned int deadline = MTickCount() + time;
  RetrieveResources();
  while (MTickCount() < deadline && !finished && !SDLU_Button() && !SkipKeyIsPressed()) SDLU_Yield();
  if (!finished) {
    WaitForRelease();
    QuickFadeOut(nullptr);
  }
  FillScreenBlack();
}

void ShowTitle() { ShowStillPicture(picTitle, 180); }
void ShowStory() { ShowStillPicture(picStory, 3013); }
void ShowVossbergsCredits() { ShowStillPicture(picVossbergsCredits, 1013); }
void ShowVossbergsDevCredits() { ShowStillPicture(picVossbergsCredits, 1013); }

void OpeningProgress(int step, int total) {
  // Loading is quick; the picture on screen is all the progress the player sees.
  (void)step;
  (void)total;
}

void RetrieveResources() {
  // The opening screens each ask for the resources; they are loaded once and kept.
  static bool loaded = false;
  if (loaded) {
    for (int k = 0; k <= 10; k++) OpeningProgress(k, 10);
    return;
  }
  loaded = true;
  OpeningProgress(0, 10);
  InitSound();
  OpeningProgress(1, 10);
  InitBackdrop();
  OpeningProgress(2, 10);
  GetBlobGraphics();
  OpeningProgress(3, 10);
  InitNext();
  OpeningProgress(4, 10);
  InitScore();
  OpeningProgress(5, 10);
  InitGrayMonitors();
  OpeningProgress(6, 10);
  InitOpponent();
  OpeningProgress(7, 10);
  InitStage();
  InitGameTickCount();
  InitPlayers();
  InitFont();
  InitZapStyle();
  OpeningProgress(8, 10);
  InitBlitter();
  InitPlayerWorlds();
  OpeningProgress(9, 10);
  InitVictory();
  InitBalloon();
  InitTweak();
  OpeningProgress(10, 10);
}

// ---- The credits roll --------------------------------------------------------------

static void DrawFadedLine(VuzodovuRove* font, const char* text, int x, int y, int weight) {
  MPoint at = {static_cast<short>(y), static_cast<short>(x)};
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
    SurfaceBlitWeightedCharacter(font, *c, &at, 31, 31, 0, weight);
  }
}

// One frame of the roll: the credits from `top` downwards over the background.
static void DrawCreditsFrame(VuzodovuRove* headingFont, VuzodovuRove* lineFont, int top) {
  int y = top;
  for (int j = 0; j < kCreditEntries; j++) {
    if (j != 4) {
      const int headingY = y + 25;
      if (headingY > 480) return;
      if (headingY > 0) DrawFadedLine(headingFont, gameCredits[j][0], 50, headingY, FadeAt(headingY));
      y += 50;
    }
    for (int slot = 1; slot <= 5; slot++) {
      const char* text = gameCredits[j][slot];
      if (!text[0]) continue;
      if (y > 480) break;
      if (y > 0) DrawFadedLine(lineFont, text, 70, y, FadeAt(y));
      y += 20;
    }
  }
}

void CreditsVictory() {
  if (!frontSurface) return;
  VuzodovuRove* headingFont = GetFont(picFont);
  VuzodovuRove* lineFont = GetFont(picTinyFont);

  DrawPICTInSurface(frontSurface, picCreditsRoll);
  SDLU_Present();
  SDL_Surface* background = MakeSurface(250, 480);
  SDL_Surface* work = MakeSurface(250, 480);
  {
    SDL_Rect from = {50, 0, 250, 480}, to = {0, 0, 250, 480};
    SDLU_BlitSurface(frontSurface, &from, background, &to);
  }

  QuickFadeIn(nullptr);
  ChooseMusic(kCreditsMusic);
  unsigned int deadline = MTickCount();
  int top = 450;
  bool leave = false;

  for (int frame = 0; frame < 1500 && !leave; frame++) {
    SDLU_AcquireSurface(work);
    {
      SDL_Rect from = {0, 0, 250, 480}, to = {0, 0, 250, 480};
      SDLU_BlitSurface(background, &from, work, &to);
    }
    deadline += 3;
    DrawCreditsFrame(headingFont, lineFont, top);
    SDLU_ReleaseSurface(work);
    {
      SDL_Rect from = {0, 0, 250, 480}, to = {50, 0, 250, 480};
      SDLU_BlitFrontSurface(work, &from, &to);
    }
    top -= 1;

    // A closed window ends the roll as the exit key does.
    for (;;) {
      if (WantsOut() || finished) {
        leave = true;
        break;
      }
      if (MTickCount() > deadline) break;
      SDLU_Yield();
    }
  }
  while (!leave) {
    if (WantsOut() || finished) break;
    SDLU_Yield();
  }

  QuickFadeOut(nullptr);
  SDL_FreeSurface(background);
  SDL_FreeSurface(work);
}

// ---- The seven-page sequences ------------------------------------------------------

struct PageLayout {
  short x, y;
  bool scrollDown;
  short spacing;
};

static const PageLayout kPageLayout[7] = {
    {340, 230, true, 40}, {30, 230, false, 19}, {30, 230, true, 19}, {30, 30, false, 19},
    {340, 30, true, 23},  {340, 230, false, 19}, {30, 230, false, 23}};

struct PagePoints {
  MPoint caption[2];
  MPoint credit[6];
};

static void LayOutPage(int p, const char* const captions[2], VuzodovuRove* headingFont,
                       VuzodovuRove* lineFont, VuzodovuRove* starFont, PagePoints* out) {
  const PageLayout& block = kPageLayout[p];
  const int captionTop = block.y == 230 ? 100 : 400;
  for (int q = 0; q < 2; q++) {
    out->caption[q].v = static_cast<short>(captionTop + 30 * q);
    out->caption[q].h = static_cast<short>(320 - GetTextWidth(headingFont, captions[q]) / 2);
  }
  const int starWidth = starFont->width['*'];
  for (int k = 0; k < 6; k++) {
    VuzodovuRove* font = k == 0 ? headingFont : lineFont;
    const int a = (starWidth - GetTextWidth(font, gameCredits[p][k])) / 2;
    out->credit[k].h = static_cast<short>(block.x + a);
    out->credit[k].v = static_cast<short>(k == 0 ? block.y + 45 : block.y + 65 + block.spacing * k);
  }
  // The lines stand left-aligned under the centred heading.
  short left = out->credit[1].h;
  for (int k = 2; k < 6; k++) left = min(left, out->credit[k].h);
  for (int k = 1; k < 6; k++) out->credit[k].h = left;
}

static void DrawWeightedText(VuzodovuRove* font, const char* text, MPoint at, int r, int g, int b,
                             int weight) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
    SurfaceBlitWeightedCharacter(font, *c, &at, r, g, b, weight);
  }
}

// farewell: the exit key leaves the game at once and a click ends the page;
// otherwise (the ending) either one asks the game to end once the pages are over.
static void RunSevenPages(const char* const captions[7][2], bool farewell) {
  if (!frontSurface) return;
  VuzodovuRove* headingFont = GetFont(picHiScoreFont);
  VuzodovuRove* lineFont = GetFont(picFont);
  VuzodovuRove* starFont = GetFont(picStarFont);

  ChooseMusic(kEndingMusic);
  PagePoints points[7];
  for (int p = 0; p < 7; p++) LayOutPage(p, captions[p], headingFont, lineFont, starFont, &points[p]);

  SDL_Surface* page = MakeSurface(640, 730);
  SDL_Surface* work = MakeSurface(640, 480);

  for (int p = 0; p < 7; p++) {
    const PageLayout& layout = kPageLayout[p];
    int viewTop = layout.scrollDown ? 0 : 250;
    DrawPICTInSurface(page, picEnding + p);
    {
      SDL_Rect from = {0, static_cast<Sint16>(viewTop), 640, 480}, to = {0, 0, 640, 480};
      SDLU_BlitFrontSurface(page, &from, &to);
    }
    QuickFadeIn(nullptr);
    unsigned int deadline = MTickCount();

    bool pageOver = false;
    for (int f = 0; f < 250 && !pageOver; f++) {
      SDLU_AcquireSurface(work);
      {
        SDL_Rect from = {0, static_cast<Sint16>(viewTop), 640, 480}, to = {0, 0, 640, 480};
        SDLU_BlitSurface(page, &from, work, &to);
      }

      // The captions appear one character per frame, each fading in over 31 frames.
      int w = f - 20;
      for (int q = 0; q < 2; q++) {
        MPoint pen = points[p].caption[q];
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(captions[p][q]);
             *c && w > 0; c++, w--) {
          const int weight = w < 31 ? w : 31;
          MPoint shadow = {static_cast<short>(pen.v + 1), static_cast<short>(pen.h + 1)};
          SurfaceBlitWeightedCharacter(headingFont, *c, &shadow, 0, 0, 0, weight);
          SurfaceBlitWeightedCharacter(headingFont, *c, &pen, 31, 31, 31, weight);
        }
      }

      int s = f <= 210 ? f - 10 : 241 - f;
      if (s < 0) s = 0;
      if (s > 31) s = 31;
      if (s > 0) {
        MPoint star = {layout.y, layout.x};
        SurfaceBlitWeightedCharacter(starFont, '*', &star, 31, 31, 31, (s + 1) / 2);
        for (int k = 0; k < 6; k++) {
          DrawWeightedText(k == 0 ? headingFont : lineFont, gameCredits[p][k], points[p].credit[k],
                           0, 0, 0, s);
        }
      }
      SDLU_ReleaseSurface(work);
      {
        SDL_Rect from = {0, 0, 640, 480}, to = {0, 0, 640, 480};
        SDLU_BlitFrontSurface(work, &from, &to);
      }
      viewTop += layout.scrollDown ? 1 : -1;
      deadline += 4;

      for (;;) {
        const bool exitKey = ExitKeyIsPressed();
        const bool button = SDLU_Button();
        if (farewell) {
          if (exitKey) {
            // Quitting is what the player asked for: keep the settings, leave cleanly.
            SavePrefs();
            SayUnsavedRecords();
            ShutDownSound();
            std::exit(0);
          }
          if (button) {
            pageOver = true;
            break;
          }
        } else if (exitKey || button) {
          finished = true;
        }
        if (MTickCount() > deadline) break;
        SDLU_Yield();
      }
    }
    QuickFadeOut(nullptr);
  }

  SDL_FreeSurface(page);
  SDL_FreeSurface(work);
}

void FinalVictory() { RunSevenPages(victoryCaptions, false); }
void NewCreditVictory() { RunSevenPages(newCreditCaptions, true); }
