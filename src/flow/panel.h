// The game's own pages (the 2 Players choice, hosting, joining, the high scores) in
// the look of the dialogs: a rounded box washed with four deep corner colours taken
// from the picture behind it and turning slowly, under outlined rainbow text.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

// The four corner colours of a box over `behind` (three channels 0..31 each), read
// at fixed places of the picture and deepened as the dialogs' colours are, so that
// light text reads on them.
struct BoxColors {
  float corner[4][3];
};
void PickBoxColors(SDL_Surface* behind, BoxColors* colors);

// The box over `behind`, drawn into `into` (both the screen's size): the gradient,
// turned by `turn` (0..4, a quarter turn each), over nearly all of the picture, and
// the rounded, shaded edge.
void DrawCandyBox(SDL_Surface* behind, SDL_Surface* into, const MRect* box, const BoxColors* colors,
                  float turn);

// A panel of text lines under a title. The lines stand in rows of kPanelRowHeight
// from kPanelTop + 56; the line `lit` (or -1) is drawn lit, as the dialogs light
// the item under the pointer or the keys' focus. `big` draws the lines in the large
// font (a page of choices), otherwise in the small one.
constexpr int kPanelTop = 150, kPanelRowHeight = 34, kPanelLeft = 120, kPanelRight = 520;
// A `note` (or null) under the lines, in the small font, says how to go on.
MRect PanelBox(int count, const char* note);
// The text only, into `into` (acquired here); tells where each line stands.
void DrawPanelText(SDL_Surface* into, const char* title, const char* const* lines, int count, int lit,
                   bool big, const char* note, float phase, MRect* lineRects);
// The box and the text over `behind`.
void DrawCandyPanel(SDL_Surface* behind, SDL_Surface* into, const char* title, const char* const* lines,
                    int count, int lit, bool big, const char* note, float turn, MRect* lineRects);
// Where the box's colours stand after `ticks` of the clock: a whole turn in about
// eight seconds.
float PanelTurn(unsigned int ticks);
// Puts a page composed whole in `work` on the screen, with the mouse pointer drawn on
// it when `pointer`.
void ShowPanelScreen(SDL_Surface* work, bool pointer);
