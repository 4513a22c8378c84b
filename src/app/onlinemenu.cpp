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

  ShowPanelScreen(work, pointer);
  SDL_FreeSurface(work);
}

// A line typed in, `typed` holding what was typed before; false when the player went back.
static bool TypeLine(const char* title, const char* first, const char* second, char* typed, size_t size) {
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
      } else if (c > ' ' && c <= '~' && length + 1 < size) {
        typed[length] = c;
        typed[length + 1] = '\0';
      }
      lastDrawn = 0;
    }
    // Drawn every other tick, as the box's colours turn; the caret blinks.
    if (lastDrawn == 0 || MTickCount() - lastDrawn >= 2) {
      char field[300];
      const bool caret = (MTickCount() / 20) % 2 == 0;
      std::snprintf(field, sizeof field, "%s%s", typed, caret ? "_" : " ");
      const char* lines[] = {first, second, field, "Escape goes back."};
      ShowOnlinePanel(title, lines, 4, 2, false, nullptr, nullptr);
      lastDrawn = MTickCount() ? MTickCount() : 1;
    }
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  WaitForRelease();
  return ok;
}

int ChooseFromPanelWhile(const char* title, const char* const* lines, int count, const char* note, bool (*goOn)()) {
  constexpr int kMost = 8;
  if (count > kMost) count = kMost;
  const int back = count - 1;
  MRect rects[kMost] = {};
  WaitForRelease();
  SDLU_StartWatchingTyping();
  int choice = -2;
  bool wasDown = true;
  MPoint shownAt = {-1, -1};
  // The item lit: the one under the pointer when it last moved, or where the keys
  // moved the focus since.
  int focus = -1, shownFocus = -2;
  unsigned int shownTick = 0;
  while (choice == -2 && !finished) {
    if (goOn && !goOn()) {
      choice = -3;
      break;
    }
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    const bool moved = mouse.h != shownAt.h || mouse.v != shownAt.v;
    int under = -1;
    for (int i = 0; i < count; i++)
      if (MPointInMRect(mouse, &rects[i])) under = i;
    if (moved && shownAt.h >= 0) focus = under;
    // Drawn again when the pointer or the focus moved, and every other tick as the
    // box's colours turn.
    if (moved || focus != shownFocus || MTickCount() - shownTick >= 2) {
      ShowOnlinePanel(title, lines, count, focus, true, note, rects);
      shownAt = mouse;
      shownFocus = focus;
      shownTick = MTickCount();
    }
    // The screen before faded out on its way here: the panel fades in once drawn.
    if (SDLU_GetBrightness() < 1.0f) QuickFadeIn(nullptr);
    const bool down = SDLU_Button();
    if (down && !wasDown && under >= 0) choice = under;
    wasDown = down;
    char c;
    SDLKey key;
    while (SDLU_CheckTyping(&c, &key)) {
      if (key == SDLK_ESCAPE) choice = -1;
      else if (c >= '1' && c < '1' + back) choice = c - '1';
      else if (MoveDialogFocus(count, 1, key, &focus)) choice = focus;
    }
    if (choice == back) choice = -1;
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  WaitForRelease();
  return finished ? -1 : choice;
}

// One of a panel's lines chosen with the pointer, the keys (or a pad's d-pad, typed
// as arrows) or its number; -1 when the player went back (Escape or the last line).
static int ChooseFromPanel(const char* title, const char* const* lines, int count) {
  return ChooseFromPanelWhile(title, lines, count, "Arrows and Return choose, Escape goes back", nullptr);
}

// "Play online": a room of the match server made or joined by its code, and the
// server's address, which the player may change. Returns as ChooseTwoPlayerGame.
static int PlayOnline() {
  static char code[32] = "";
  KnowOnlineServer();
  while (!finished) {
    char serverLine[300];
    std::snprintf(serverLine, sizeof serverLine, "Server: %s", onlineServer);
    const char* lines[] = {"Make a room", "Enter a code", serverLine, "Back"};
    // The page's server is the one it came from: its line is left out.
    if (onlineRoomsAlone) lines[2] = lines[3];
    const int choice = ChooseFromPanel("Play online", lines, onlineRoomsAlone ? 3 : 4);
    if (choice < 0) return -1;
    if (choice == 0) return MakeOnlineRoom() ? 1 : -1;
    if (choice == 1) {
      if (!TypeLine("Enter a code", "Type the code of the room,", "then press Return.", code, sizeof code)) continue;
      return JoinOnlineRoom(code) ? 1 : -1;
    }
    char typed[sizeof onlineServer];
    std::snprintf(typed, sizeof typed, "%s", onlineServer);
    if (TypeLine("Match server", "Type the match server's address", "as host:port or a link, then Return.", typed,
                 sizeof typed))
      SetOnlineServer(typed);
  }
  return -1;
}

int ChooseTwoPlayerGame() {
  static char address[64] = "";
  if (onlineRoomsAlone) {
    const char* lines[] = {"Same keyboard", "Play online", "Back"};
    const int choice = ChooseFromPanel("2 Players", lines, 3);
    return choice < 0 ? -1 : (choice == 0 ? 0 : PlayOnline());
  }
  const char* lines[] = {"Same keyboard", "Host a game", "Join a game", "Play online", "Back"};
  const int choice = ChooseFromPanel("2 Players", lines, 5);
  if (choice < 0) return -1;
  if (choice == 0) return 0;
  if (choice == 1) return HostOnlineGame(OnlineHostPort()) ? 1 : -1;
  if (choice == 3) return PlayOnline();
  if (!TypeLine("Join a game", "Type the other player's address", "as host:port, then press Return.", address,
                sizeof address))
    return -1;
  return JoinOnlineGame(address) ? 1 : -1;
}
