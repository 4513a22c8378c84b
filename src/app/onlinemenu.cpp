/*
 * Draws the two-player choice and the address entry, each as a panel rebuilt from scratch and
 * copied to the screen in one go. ChooseTwoPlayerGame polls pointer and typed keys until something
 * is picked, then either returns at once or hands over to HostOnlineGame or JoinOnlineGame, the
 * latter after TypeAddress has read an address. Both loops also end when the global `finished` is
 * set, which counts as going back. Each loop turns typing on for itself and off again before the
 * next step begins.
 */
#include "app/onlinemenu.h"

#include <cstdio>
#include <cstring>

#include "app/main.h"
#include "app/online.h"
#include "board/state.h"
#include "flow/menu.h"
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

static constexpr int kPanelTop = 150, kLineHeight = 34, kPanelLeft = 120, kPanelRight = 520;

// `lineRects` may be null; otherwise it needs room for `count` entries. They stay as they were if
// the work surface can't be made or a line has no font.
void ShowOnlinePanel(const char* title, const char* const* lines, int count, int lit, bool pointer,
                     MRect* lineRects) {
  SDL_Rect full = {0, 0, static_cast<Uint16>(kScreenWidth), static_cast<Uint16>(kScreenHeight)};
  SDL_Surface* work = SDLU_InitSurface(&full, 16);
  // The load is tried once only, so a failed one means a black background for every later panel.
  if (!work) return;
  // The picture is read once and kept for the panels that follow.
  static SDL_Surface* backdrop = LoadPICTAsSurface(picBackdrop, 16);
  if (backdrop) {
    SDL_Rect from = full, to = full;
    SDLU_BlitSurface(backdrop, &from, work, &to);
  } else {
    SDL_FillRect(work, nullptr, 0);
  }
  // The panel grows with its lines: three give 150 + 50 + 102 + 10 = 312, a height of 162.
  const int bottom = kPanelTop + 50 + count * kLineHeight + 10;
  SDL_Rect panel = {kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, static_cast<Uint16>(bottom - kPanelTop)};
  SDL_FillRect(work, &panel, SDL_MapRGB(work->format, 24, 16, 48));

  VuzodovuRove* big = GetFont(picFont);
  VuzodovuRove* small = GetFont(picTinyFont);
  SDLU_AcquireSurface(work);
  if (big) {
    MPoint at = {static_cast<short>(kPanelTop + 12), static_cast<short>((kScreenWidth - GetTextWidth(big, title)) / 2)};
    for (const char* c = title; *c; c++) SurfaceBlitCharacter(big, static_cast<unsigned char>(*c), &at, 31, 29, 12, 1);
  }
  for (int i = 0; i < count; i++) {
    // Panels with a lit line or a pointer use the big font, falling back to the small one; plain
    // text panels use the small one.
    VuzodovuRove* font = (lit >= 0 || pointer) && big ? big : small;
    if (!font) continue;
    const short top = static_cast<short>(kPanelTop + 56 + i * kLineHeight);
    const int width = GetTextWidth(font, lines[i]);
    MPoint at = {top, static_cast<short>((kScreenWidth - width) / 2)};
    const int shade = (i == lit) ? 31 : 20;
    for (const char* c = lines[i]; *c; c++)
      SurfaceBlitCharacter(font, static_cast<unsigned char>(*c), &at, shade, shade, shade, 1);
    if (lineRects) lineRects[i] = MRect{static_cast<short>(top - 4), static_cast<short>(kPanelLeft),
                                        static_cast<short>(top + kLineHeight - 6), static_cast<short>(kPanelRight)};
  }
  SDLU_ReleaseSurface(work);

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
  // Static, so an address typed earlier is there again on the next visit. It holds 63 characters
  // and the terminator.
  static char typed[64] = "";
  SDLU_StartWatchingTyping();
  bool done = false, ok = false;
  // Zero asks for a redraw at once; each key sets it back to zero.
  unsigned int lastDrawn = 0;
  while (!done && !finished) {
    char c;
    SDLKey key;
    while (SDLU_CheckTyping(&c, &key)) {
      const size_t length = std::strlen(typed);
      if (key == SDLK_ESCAPE) {
        done = true;
      } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // Return on an empty field is ignored.
        if (length > 0) done = ok = true;
      } else if (key == SDLK_BACKSPACE) {
        if (length > 0) typed[length - 1] = '\0';
      } else if (c > ' ' && c <= '~' && length + 1 < sizeof typed) {
        typed[length] = c;
        typed[length + 1] = '\0';
      }
      lastDrawn = 0;
    }
    if (lastDrawn == 0 || MTickCount() - lastDrawn >= 15) {
      char field[80];
      const bool caret = (MTickCount() / 20) % 2 == 0;
      std::snprintf(field, sizeof field, "%s%s", typed, caret ? "_" : " ");
      const char* lines[] = {"Type the other player's address", "as host:port, then press Return.", field,
                             "Escape goes back."};
      ShowOnlinePanel("Join a game", lines, 4, 2, false, nullptr);
      // A tick count of 0 is stored as 1, since 0 would force another redraw.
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
  const char* lines[] = {"Same keyboard", "Host a game", "Join a game"};
  MRect rects[3] = {};
  WaitForRelease();
  SDLU_StartWatchingTyping();
  // -2 is undecided, -1 goes back, 0 to 2 is the index of the chosen line.
  int choice = -2;
  // Starts as true so that a button still held on entry is not taken for a click.
  bool wasDown = true;
  MPoint shownAt = {-1, -1};
  while (choice == -2 && !finished) {
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    int lit = -1;
    for (int i = 0; i < 3; i++)
      if (MPointInMRect(mouse, &rects[i])) lit = i;
    // Drawn again only when the pointer moved.
    if (mouse.h != shownAt.h || mouse.v != shownAt.v) {
      ShowOnlinePanel("2 Players", lines, 3, lit, true, rects);
      shownAt = mouse;
    }
    // The start menu faded out on its way here: the panel fades in once drawn.
    if (SDLU_GetBrightness() < 1.0f) QuickFadeIn(nullptr);
    const bool down = SDLU_Button();
    if (down && !wasDown && lit >= 0) choice = lit;
    wasDown = down;
    char c;
    SDLKey key;
    while (SDLU_CheckTyping(&c, &key)) {
      if (key == SDLK_ESCAPE) choice = -1;
      if (c >= '1' && c <= '3') choice = c - '1';
    }
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  WaitForRelease();
  // Quitting outranks a choice made in the same turn.
  if (finished || choice == -1) return -1;
  if (choice == 0) return 0;
  // A match that fails to begin leads back to the start menu.
  if (choice == 1) return HostOnlineGame(kNetDefaultPort) ? 1 : -1;
  char address[80];
  if (!TypeAddress(address, sizeof address)) return -1;
  return JoinOnlineGame(address) ? 1 : -1;
}
