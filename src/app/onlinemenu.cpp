#include "app/onlinemenu.h"

#include <cstdio>
#include <cstring>

#include "app/main.h"
#include "app/online.h"
#include "board/state.h"
#include "flow/dialog.h"
#include "flow/menu.h"
#include "flow/panel.h"
#include "flow/refresh.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "net/transport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/keys.h"

void ShowOnlinePanel(const char* title, const char* const* lines, int count, int lit, bool pointer,
                     const char* note, MRect* lineRects) {
  SDL_Rect full = {0, 0, static_cast<Uint16>(kScreenWidth), static_cast<Uint16>(kScreenHeight)};
  SDL_Surface* work = SDLU_InitSurface(&full, 16);
  if (!work) return;
  // The picture is read once and kept for the panels that follow.
  static SDL_Surface* backdrop = LoadPICTAsSurface(picBackdrop, 16);
  static SDL_Surface* black = nullptr;
  if (!backdrop && !black) {
    black = SDLU_InitSurface(&full, 16);
    if (black) SDL_FillRect(black, nullptr, 0);
  }
  SDL_Surface* behind = backdrop ? backdrop : black;
  if (!behind) {
    SDL_FreeSurface(work);
    return;
  }
  DrawCandyPanel(behind, work, title, lines, count, lit, true, note, PanelTurn(MTickCount()), lineRects);

  if (pointer) {
    SDL_Rect cursorSize = {0, 0, static_cast<Uint16>(kCursorWidth), static_cast<Uint16>(kCursorHeight)};
    SDL_Surface* backup = SDLU_InitSurface(&cursorSize, 16);
    if (backup) {
      MPoint mouse;
      SDLU_GetMouse(&mouse);
      InsertCursor(mouse, backup, work);
      SDL_FreeSurface(backup);
    }
  }
  SDL_Rect from = full, to = full;
  SDLU_BlitFrontSurface(work, &from, &to);
  SDL_FreeSurface(work);
}

// The address of the game to join, typed in; false when the player went back.
static bool TypeAddress(char* address, size_t size) {
  static char typed[64] = "";
  SDLU_StartWatchingTyping();
  bool done = false, ok = false;
  unsigned int lastDrawn = 0;
  while (!done && !finished) {
    char c;
    SDLKey key;
    while (SDLU_CheckTyping(&c, &key)) {
      const size_t length = std::strlen(typed);
      if (key == SDLK_ESCAPE) {
        done = true;
      } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (length > 0) done = ok = true;
      } else if (key == SDLK_BACKSPACE) {
        if (length > 0) typed[length - 1] = '\0';
      } else if (c > ' ' && c <= '~' && length + 1 < sizeof typed) {
        typed[length] = c;
        typed[length + 1] = '\0';
      }
      lastDrawn = 0;
    }
    // Drawn every other tick, as the box's colours turn; the caret blinks.
    if (lastDrawn == 0 || MTickCount() - lastDrawn >= 2) {
      char field[80];
      const bool caret = (MTickCount() / 20) % 2 == 0;
      std::snprintf(field, sizeof field, "%s%s", typed, caret ? "_" : " ");
      const char* lines[] = {"Type the other player's address", "as host:port, then press Return.", field,
                             "Escape goes back."};
      ShowOnlinePanel("Join a game", lines, 4, 2, false, nullptr, nullptr);
      lastDrawn = MTickCount() ? MTickCount() : 1;
    }
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  WaitForRelease();
  if (ok) std::snprintf(address, size, "%s", typed);
  return ok;
}

int ChooseTwoPlayerGame() {
  const char* lines[] = {"Same keyboard", "Host a game", "Join a game", "Back"};
  constexpr int kChoices = 4, kBack = 3;
  MRect rects[kChoices] = {};
  WaitForRelease();
  SDLU_StartWatchingTyping();
  int choice = -2;
  bool wasDown = true;
  MPoint shownAt = {-1, -1};
  // The item lit: the one under the pointer when it last moved, or where the keys
  // (and a pad's d-pad, typed as arrows) moved the focus since.
  int focus = -1, shownFocus = -2;
  unsigned int shownTick = 0;
  while (choice == -2 && !finished) {
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    const bool moved = mouse.h != shownAt.h || mouse.v != shownAt.v;
    int under = -1;
    for (int i = 0; i < kChoices; i++)
      if (MPointInMRect(mouse, &rects[i])) under = i;
    if (moved && shownAt.h >= 0) focus = under;
    // Drawn again when the pointer or the focus moved, and every other tick as the
    // box's colours turn.
    if (moved || focus != shownFocus || MTickCount() - shownTick >= 2) {
      ShowOnlinePanel("2 Players", lines, kChoices, focus, true, "Arrows and Return choose, Escape goes back",
                      rects);
      shownAt = mouse;
      shownFocus = focus;
      shownTick = MTickCount();
    }
    // The start menu faded out on its way here: the panel fades in once drawn.
    if (SDLU_GetBrightness() < 1.0f) QuickFadeIn(nullptr);
    const bool down = SDLU_Button();
    if (down && !wasDown && under >= 0) choice = under;
    wasDown = down;
    char c;
    SDLKey key;
    while (SDLU_CheckTyping(&c, &key)) {
      if (key == SDLK_ESCAPE) choice = -1;
      else if (c >= '1' && c <= '3') choice = c - '1';
      else if (MoveDialogFocus(kChoices, 1, key, &focus)) choice = focus;
    }
    if (choice == kBack) choice = -1;
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  WaitForRelease();
  if (finished || choice == -1) return -1;
  if (choice == 0) return 0;
  if (choice == 1) return HostOnlineGame(kNetDefaultPort) ? 1 : -1;
  char address[80];
  if (!TypeAddress(address, sizeof address)) return -1;
  return JoinOnlineGame(address) ? 1 : -1;
}
