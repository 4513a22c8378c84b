// The start menu: seven items, the falling candies of the margins and the
// little catch game played with the mouse pointer.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

constexpr int kCursorWidth = 32;
constexpr int kCursorHeight = 32;
// How far an item not under the pointer is darkened, in 32nds.
constexpr int kMenuItemAtRest = 8;

// "2 Players" asks this, when set, how the two play: 0 on the same keyboard, 1 when
// a game has begun elsewhere (an online match), -1 to go back to the menu.
extern int (*twoPlayersChoiceHook)();
// "Replays" runs this, when set: the page of kept replays, until the player goes back.
extern void (*replaysPageHook)();

void GameStartMenu();
void GameStartMenuRepaint();
void InsertCursor(MPoint at, SDL_Surface* backup, SDL_Surface* menu);
void RemoveCursor(MPoint at, SDL_Surface* backup, SDL_Surface* menu);
