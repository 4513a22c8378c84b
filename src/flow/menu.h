// The start menu: seven items, the falling candies of the margins and the
// little catch game played with the mouse pointer.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

constexpr int kCursorWidth = 32;
constexpr int kCursorHeight = 32;

void GameStartMenu();
void GameStartMenuRepaint();
void InsertCursor(MPoint at, SDL_Surface* backup, SDL_Surface* menu);
void RemoveCursor(MPoint at, SDL_Surface* backup, SDL_Surface* menu);
