// The start menu. The item under the pointer lights up slowly while the others
// dim; candies fall down both margins and can be caught at the bottom of the
// screen, where a long streak shows "COMBO" and breaking it shows "MISS".
#include "flow/menu.h"

#include <cstdio>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "chains/zap.h"
#include "control/tutorial.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/pause.h"
#include "flow/pictures.h"
#include "flow/recorder.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "platform/PageFiles.h"
#include "show/vaporize.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "video/keys.h"

namespace {

enum {
  kItemTutorial = 0,
  kItemOnePlayer = 1,
  kItemTwoPlayers = 2,
  kItemOneBoard = 3,
  kItemHighScores = 4,
  kItemQuit = 5,
  kItemControlsPage = 6,
  kItemReplays = 7,
  kMenuItems = 8
};

constexpr int kSplats = 16;
constexpr int kSplatFree = -2;
constexpr int kSplatFalling = -1;
// An item at rest is darkened by kMenuItemAtRest 32nds, one step at a time, so
// that it lights up over some fifty frames and its label still reads at rest.
constexpr int kDimmed = kMenuItemAtRest;
constexpr int kGlowStep = 1;

// The tutorial and the replays share the top row.
const MRect titleRect[kMenuItems] = {
    {155, 183, 207, 318}, {225, 179, 281, 451}, {297, 182, 352, 454}, {358, 183, 428, 458},
    {429, 280, 478, 390}, {433, 390, 477, 446}, {430, 187, 479, 280}, {155, 322, 207, 458},
};

// The text areas under each margin: x, y, width, height.
const int kSideArea[2][4] = {{30, 360, 110, 20}, {530, 360, 110, 20}};

int titleGlow[kMenuItems];
int glowUpdate;
unsigned int startMenuTime;
bool shouldFullRepaint;
int splatState[kSplats], splatColor[kSplats], splatSide[kSplats];
MRect splatBlob[kSplats];

// A dirty rectangle that starts empty and grows by union.
struct Dirty {
  // Without this flag the first union would take in the empty rectangle at the origin and stretch
  // the area to the screen's top-left corner.
  bool used;
  MRect r;
};

void AddDirty(Dirty* d, const MRect& r) {
  if (!d->used) {
    d->r = r;
    d->used = true;
  } else {
    UnionMRect(&d->r, &r, &d->r);
  }
}

// Cuts r to the screen as the SDL rectangle of the same place; false when nothing is left.
bool CutToScreen(MRect r, SDL_Rect* out) {
  // r is a copy, so the caller's rectangle keeps its real place off the screen. A new candy with
  // top -24 and bottom 0 is cut to nothing and gives false.
  if (r.top < 0) r.top = 0;
  if (r.left < 0) r.left = 0;
  if (r.bottom > kScreenHeight) r.bottom = kScreenHeight;
  if (r.right > kScreenWidth) r.right = kScreenWidth;
  if (r.bottom <= r.top || r.right <= r.left) return false;
  SDLU_MRectToSDLRect(&r, out);
  return true;
}

// Erases r of the menu by restoring the menu's background there (the picture
// with the items dimmed as they stand), cut to the screen.
void RestoreArea(SDL_Surface* back, SDL_Surface* menu, MRect r) {
  SDL_Rect src, dst;
  if (!CutToScreen(r, &src)) return;
  dst = src;
  SDLU_BlitSurface(back, &src, menu, &dst);
}

// Copies r of the menu to the screen, cut to the screen.
void PresentArea(SDL_Surface* menu, MRect r) {
  SDL_Rect src, dst;
  if (!CutToScreen(r, &src)) return;
  dst = src;
  SDLU_BlitFrontSurface(menu, &src, &dst);
}

// Darkens an item afresh from the clean picture into the background, and shows it.
// A fully lit item also gets a gold frame, so that the item under the pointer or the
// keys' focus is told from the others at a glance.
void DarkenItem(SDL_Surface* picture, SDL_Surface* back, SDL_Surface* menu, int item) {
  SurfaceBlitColorOver(picture, back, &titleRect[item], &titleRect[item], 0, 0, 0, titleGlow[item]);
  if (titleGlow[item] == 0) {
    const MRect& r = titleRect[item];
    const Uint32 gold = (31 << 10) | (27 << 5) | 8;
    const short w = static_cast<short>(r.right - r.left), h = static_cast<short>(r.bottom - r.top);
    SDL_Rect sides[4] = {{r.left, r.top, static_cast<Uint16>(w), 2},
                         {r.left, static_cast<Sint16>(r.bottom - 2), static_cast<Uint16>(w), 2},
                         {r.left, r.top, 2, static_cast<Uint16>(h)},
                         {static_cast<Sint16>(r.right - 2), r.top, 2, static_cast<Uint16>(h)}};
    for (SDL_Rect& side : sides) SDL_FillRect(back, &side, gold);
  }
  RestoreArea(back, menu, titleRect[item]);
}

// The keys' way round the menu: the four big items one above the other (the top row
// holding Tutorial and Replays), then the row of Controls, High Scores and Quit. Tab
// goes through them in that order, Replays last.
const int kTabOrder[kMenuItems] = {kItemTutorial,      kItemOnePlayer,   kItemTwoPlayers, kItemOneBoard,
                                   kItemControlsPage, kItemHighScores, kItemQuit,       kItemReplays};

// Moves the focus (an item, or -1) by a key; true when the key chooses the item.
bool MoveMenuFocus(SDLKey key, int* focus) {
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) return *focus >= 0;
  const bool move = key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_TAB;
  if (!move) return false;
  if (*focus < 0) {
    *focus = kItemTutorial;
    return false;
  }
  const bool bottomRow = *focus == kItemControlsPage || *focus == kItemHighScores || *focus == kItemQuit;
  if (*focus == kItemReplays) {
    if (key == SDLK_LEFT) *focus = kItemTutorial;
    if (key == SDLK_DOWN) *focus = kItemOnePlayer;
    if (key != SDLK_TAB) return false;
  }
  if (*focus == kItemTutorial && key == SDLK_RIGHT) {
    *focus = kItemReplays;
    return false;
  }
  switch (key) {
    case SDLK_TAB:
      for (int i = 0; i < kMenuItems; i++)
        if (kTabOrder[i] == *focus) {
          *focus = kTabOrder[(i + 1) % kMenuItems];
          break;
        }
      break;
    case SDLK_UP:
      if (bottomRow) *focus = kItemOneBoard;
      else if (*focus > kItemTutorial) *focus -= 1;
      break;
    case SDLK_DOWN:
      if (*focus == kItemOneBoard) *focus = kItemHighScores;
      else if (!bottomRow) *focus += 1;
      break;
    case SDLK_LEFT:
      if (*focus == kItemHighScores) *focus = kItemControlsPage;
      else if (*focus == kItemQuit) *focus = kItemHighScores;
      break;
    case SDLK_RIGHT:
      if (*focus == kItemControlsPage) *focus = kItemHighScores;
      else if (*focus == kItemHighScores) *focus = kItemQuit;
      break;
    default:
      break;
  }
  return false;
}

void DrawMenuText(VuzodovuRove* font, const char* text, MPoint* at, int r, int g, int b) {
  // The pen behind `at` moves with each character, so a second call goes on where the first one
  // ended, as the count does after "COMBO ".
  for (const unsigned char* c = (const unsigned char*)text; *c; c++) SurfaceBlitCharacter(font, *c, at, r, g, b, 1);
}

// Runs the menu until an item is chosen; returns the item.
int RunMenu() {
  int catchCount[2] = {0, 0}, comboGlow[2] = {0, 0}, missGlow[2] = {0, 0};
  int increment = 1;
  int hovered = -1;
  MPoint cursor = {0, 0};
  // The item the keys (or a pad) have put the focus on, until the pointer moves again.
  int focus = -1;
  bool chosenByKey = false;
  MPoint lastPointer = {-1, -1};

  if (musicSelection != kMenuMusic) ChooseMusic(kMenuMusic);
  for (int& g : titleGlow) g = kDimmed;
  for (int& s : splatState) s = kSplatFree;

  SDL_Rect full = {0, 0, (Uint16)kScreenWidth, (Uint16)kScreenHeight};
  SDL_Surface* picture = LoadPICTAsSurface(picStartMenu, 16);
  if (!picture) {
    picture = SDLU_InitSurface(&full, 16);
    SDL_FillRect(picture, nullptr, 0);
  }
  SDL_Rect cursorSize = {0, 0, (Uint16)kCursorWidth, (Uint16)kCursorHeight};
  SDL_Surface* backup = SDLU_InitSurface(&cursorSize, 16);
  SDL_FillRect(backup, nullptr, 0);

  // The background is the picture with the items dimmed; the candies, the texts and
  // the cursor are drawn over it on the menu surface.
  SDL_Surface* back = SDLU_InitSurface(&full, 16);
  SDL_Surface* menu = SDLU_InitSurface(&full, 16);
  SDL_Rect from = full, to = full;
  SDLU_BlitSurface(picture, &from, back, &to);
  from = to = full;
  SDLU_BlitSurface(picture, &from, menu, &to);
  for (int i = 0; i < kMenuItems; i++) DarkenItem(picture, back, menu, i);

  const MRect screenRect = {0, 0, (short)kScreenHeight, (short)kScreenWidth};
  PresentArea(menu, screenRect);
  WaitForRelease();
  SDLU_StartWatchingTyping();
  QuickFadeIn(nullptr);
  DoFullRepaint = GameStartMenuRepaint;
  startMenuTime = MTickCount();

  VuzodovuRove* textFont = GetFont(picFont);
  VuzodovuRove* comboFont = GetFont(picTinyFont);

  // The button is read every frame, so a click away from every item is spent there.
  bool click = false;
  while ((hovered == -1 || !click) && !chosenByKey && !finished) {
    startMenuTime += increment;

    if (glowUpdate == 0) {
      for (int j = 0; j < kSplats; j++) {
        if (splatState[j] != kSplatFree) continue;
        splatSide[j] = CosmeticRandomBefore(2);
        MRect& b = splatBlob[j];
        b.top = (short)(-24 - CosmeticRandomBefore(15));
        b.left = (short)((splatSide[j] == 0) ? CosmeticRandomBefore(110) : 616 - CosmeticRandomBefore(110));
        b.bottom = (short)(b.top + 24);
        b.right = (short)(b.left + 24);
        splatColor[j] = (int)((startMenuTime >> 2) % 7) + 1;
        splatState[j] = kSplatFalling;
        break;
      }
    }

    SDLU_AcquireSurface(menu);
    RemoveCursor(cursor, backup, menu);
    Dirty side[2] = {{false, {0, 0, 0, 0}}, {false, {0, 0, 0, 0}}};
    Dirty glowArea = {false, {0, 0, 0, 0}};
    Dirty cursorArea = {true, {cursor.v, cursor.h, (short)(cursor.v + kCursorHeight), (short)(cursor.h + kCursorWidth)}};
    SDLU_GetMouse(&cursor);
    if (cursor.v > 460) cursor.v = 460;

    // Erase pass.
    for (int j = 0; j < kSplats; j++) {
      if (splatState[j] == kSplatFalling) {
        RestoreArea(back, menu, splatBlob[j]);
        AddDirty(&side[splatSide[j]], splatBlob[j]);
        OffsetMRect(&splatBlob[j], 0, splatBlob[j].bottom / 20 + 6);
      } else if (splatState[j] > 1) {
        for (int k = -3; k <= 3; k++) {
          if (k == 0) continue;
          MRect piece = splatBlob[j];
          int colour = splatColor[j], frame = 0;
          GetZapStyle(0, &piece, &colour, &frame, k, splatState[j] - 2, 4);
          RestoreArea(back, menu, piece);
          AddDirty(&side[splatSide[j]], piece);
        }
        RestoreArea(back, menu, splatBlob[j]);
        AddDirty(&side[splatSide[j]], splatBlob[j]);
      }
    }

    // Streak and miss texts.
    for (int s = 0; s < 2; s++) {
      if (comboGlow[s] == 0 && missGlow[s] == 0) continue;
      MRect area = {(short)kSideArea[s][1], (short)kSideArea[s][0], (short)(kSideArea[s][1] + kSideArea[s][3]),
                    (short)(kSideArea[s][0] + kSideArea[s][2])};
      RestoreArea(back, menu, area);
      AddDirty(&side[s], area);
      if (missGlow[s] > 1) {
        int m = missGlow[s];
        MPoint at = {360, (short)(kSideArea[s][0] + 10)};
        DrawMenuText(textFont, "MISS", &at, m, m / 4, m / 4);
        missGlow[s] -= 1;
      } else if (catchCount[s] > 9 && comboGlow[s] > 1) {
        int c = comboGlow[s];
        MPoint at = {363, (short)kSideArea[s][0]};
        DrawMenuText(comboFont, "COMBO ", &at, c, c, c);
        at.v = 360;
        char count[16];
        snprintf(count, sizeof(count), "%d", catchCount[s]);
        DrawMenuText(textFont, count, &at, c / 4, c / 4, c);
        comboGlow[s] -= 2;
      } else {
        comboGlow[s] = 0;
      }
    }

    // Draw pass.
    for (int j = 0; j < kSplats; j++) {
      int s = splatSide[j];
      if (splatState[j] == kSplatFalling) {
        MRect& b = splatBlob[j];
        if (b.bottom > 479) {
          b.top = 456;
          b.bottom = 480;
          splatState[j] = 1;
          if (cursor.v > 420 && cursor.h >= b.left - 30 && cursor.h <= b.right + 10) {
            catchCount[s] += 1;
            comboGlow[s] = 31;
          } else {
            if (catchCount[s] > 9) missGlow[s] = 31;
            catchCount[s] = 0;
            comboGlow[s] = 0;
          }
        } else {
          SurfaceDrawSprite(&b, splatColor[j], 0);
          AddDirty(&side[s], b);
        }
      }
      if (splatState[j] >= 0 && splatState[j] <= 20) {
        if (splatState[j] <= 18) {
          int frame = 0;
          for (int k = -3; k <= 3; k++) {
            if (k == 0) continue;
            MRect piece = splatBlob[j];
            int colour = splatColor[j];
            GetZapStyle(0, &piece, &colour, &frame, k, splatState[j], 4);
            SurfaceDrawSprite(&piece, colour, frame);
            AddDirty(&side[s], piece);
          }
          SurfaceDrawSprite(&splatBlob[j], splatColor[j], frame);
          AddDirty(&side[s], splatBlob[j]);
        }
        splatState[j] += 2;
        if (splatState[j] > 20) splatState[j] = kSplatFree;
      }
    }

    hovered = -1;
    for (int i = 0; i < kMenuItems; i++) {
      if (MPointInMRect(cursor, &titleRect[i])) {
        hovered = i;
        break;
      }
    }
    if (lastPointer.h >= 0 && (cursor.h != lastPointer.h || cursor.v != lastPointer.v)) focus = -1;
    lastPointer = cursor;
    char typed = 0;
    SDLKey key = SDLK_UNKNOWN;
    while (!chosenByKey && SDLU_CheckTyping(&typed, &key)) chosenByKey = MoveMenuFocus(key, &focus);
    // A replay file dropped on the page is played from the Replays page.
    if (!chosenByKey && DroppedFileWaits()) {
      focus = kItemReplays;
      chosenByKey = true;
    }
    const int lit = focus >= 0 ? focus : hovered;

    glowUpdate = (glowUpdate + 1) % kMenuItems;
    int g = glowUpdate;
    int before = titleGlow[g];
    if (g == lit) {
      titleGlow[g] = (titleGlow[g] - kGlowStep < 0) ? 0 : titleGlow[g] - kGlowStep;
    } else {
      titleGlow[g] = (titleGlow[g] + kGlowStep > kDimmed) ? kDimmed : titleGlow[g] + kGlowStep;
    }
    if (titleGlow[g] != before) {
      DarkenItem(picture, back, menu, g);
      AddDirty(&glowArea, titleRect[g]);
    }

    InsertCursor(cursor, backup, menu);
    MRect newCursor = {cursor.v, cursor.h, (short)(cursor.v + kCursorHeight), (short)(cursor.h + kCursorWidth)};
    AddDirty(&cursorArea, newCursor);
    SDLU_ReleaseSurface(menu);

    if (shouldFullRepaint) {
      PresentArea(menu, screenRect);
      shouldFullRepaint = false;
    } else {
      const Dirty* all[4] = {&side[0], &side[1], &glowArea, &cursorArea};
      for (const Dirty* d : all) {
        if (d->used) PresentArea(menu, d->r);
      }
    }

    if (MTickCount() >= startMenuTime) {
      startMenuTime = MTickCount();
      increment = 2;
    } else {
      increment = 1;
      while (MTickCount() < startMenuTime) SDLU_Yield();
    }
    click = SDLU_Button();
  }

  DoFullRepaint = NoPaint;
  SDLU_StopWatchingTyping();
  int item = finished ? kItemQuit : (chosenByKey ? focus : hovered);
  if (item >= kItemTutorial && item <= kItemOneBoard) PlayMono(kGameStartSound);

  SDL_FreeSurface(picture);
  SDL_FreeSurface(back);
  SDL_FreeSurface(backup);
  SDL_FreeSurface(menu);
  QuickFadeOut(nullptr);
  return item;
}

}  // namespace

// The surfaces belong to RunMenu, so a repaint request just raises a flag, and the next pass
// copies the whole menu to the screen.
void GameStartMenuRepaint() { shouldFullRepaint = true; }

// Saves the menu under the cursor, then draws a black glyph and a white one at the same spot; the
// pen is set back between them because drawing moves it. RemoveCursor must follow with the same
// point before the next call, or the cursor would be saved as part of the menu.
void InsertCursor(MPoint at, SDL_Surface* backup, SDL_Surface* menu) {
  SDL_Rect src = {at.h, at.v, (Uint16)kCursorWidth, (Uint16)kCursorHeight};
  SDL_Rect dst = {0, 0, (Uint16)kCursorWidth, (Uint16)kCursorHeight};
  SDLU_BlitSurface(menu, &src, backup, &dst);

  VuzodovuRove* font = GetFont(picFont);
  SDLU_AcquireSurface(menu);
  MPoint pen = at;
  SurfaceBlitCharacter(font, 0xB0, &pen, 0, 0, 0, 0);
  pen = at;
  SurfaceBlitCharacter(font, 0xA2, &pen, 31, 31, 31, 0);
  SDLU_ReleaseSurface(menu);
}

void RemoveCursor(MPoint at, SDL_Surface* backup, SDL_Surface* menu) {
  SDL_Rect src = {0, 0, (Uint16)kCursorWidth, (Uint16)kCursorHeight};
  SDL_Rect dst = {at.h, at.v, (Uint16)kCursorWidth, (Uint16)kCursorHeight};
  SDLU_BlitSurface(backup, &src, menu, &dst);
}

int (*twoPlayersChoiceHook)() = nullptr;
void (*replaysPageHook)() = nullptr;

void GameStartMenu() {
  for (;;) {
    if (finished) return;
    int item = RunMenu();
    switch (item) {
      case kItemTutorial:
        InitGame(kAutoControl, kNobodyControl);
        level = 14;
        BeginRound(true);
        InitTutorial();
        QuickFadeIn(nullptr);
        return;
      case kItemOnePlayer:
      case kItemTwoPlayers:
      case kItemOneBoard: {
        if (item == kItemTwoPlayers && twoPlayersChoiceHook) {
          const int how = twoPlayersChoiceHook();
          if (how > 0 || finished) return;
          if (how < 0) break;
        }
        const int opponent[4] = {0, kAIControl, kPlayerControl, kNobodyControl};
        const uint8_t kind[4] = {0, kReplayOnePlayer, kReplayTwoPlayers, kReplayOneBoard};
        BeginFreshMatch();
        InitGame(kPlayerControl, opponent[item]);
        BeginRecording(kind[item]);
        BeginRound(true);
        QuickFadeIn(nullptr);
        return;
      }
      case kItemHighScores:
        showStartMenu = false;
        ShowHiscore();
        ShowBestCombo();
        // A best combo that cannot be replayed sends the player straight back here.
        if (!showStartMenu || finished) return;
        showStartMenu = false;
        break;
      case kItemQuit:
        NewCreditVictory();
        finished = true;
        return;
      case kItemReplays:
        if (replaysPageHook) replaysPageHook();
        break;
      case kItemControlsPage: {
        int stage = CosmeticRandomBefore(12);
        DrawPICTInSurface(boardSurface[0], picBoard + 100 * stage);
        DrawPICTInSurface(frontSurface, picBackdrop + 100 * stage);
        SDLU_Present();
        QuickFadeIn(nullptr);
        HandleDialog(kControlsDialog);
        QuickFadeOut(nullptr);
        break;
      }
      default:
        return;
    }
  }
}
