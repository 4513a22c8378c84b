// The surface layer's display: the game's screen presented through the brightness
// ramp, and the window mode.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

// ---- The screen --------------------------------------------------------------------
// Opens the 640 x 480 display and returns the game's own 16-bit screen surface
// (`frontSurface`); the layer presents it, applying the brightness ramp in software.
SDL_Surface* SDLU_OpenScreen(bool fullScreen);
extern SDL_Surface* frontSurface;  // the game's own 640 x 480 16-bit screen
// Copies an area of an off-screen surface onto the game's screen and presents it.
void SDLU_BlitFrontSurface(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect);
void SDLU_UpdateRect(SDL_Surface* screen, int x, int y, int w, int h);  // present one area
void SDLU_Present();                                                    // present the whole screen
void SDLU_SetBrightness(float b);
float SDLU_GetBrightness();
const Uint16* SDLU_GetGammaRamp();    // the 256-entry ramp last built
SDL_Surface* SDLU_GetDisplaySurface();  // what the player sees (tests read it)

// Whoever owns the screen points this at its own setter that asks for a full
// repaint; NoPaint when nobody does.
extern void (*DoFullRepaint)();
void NoPaint();

// ---- Window mode -------------------------------------------------------------------
// Full screen covers the desktop and a window fills itself with the 640 x 480 screen as
// SDLU_FitGame places it; a new window is an integer multiple of the screen (1 unless
// set), opened in the desktop's middle. The mouse always reads in the screen's 640 x 480
// coordinates. Alt+Enter switches between the two at any time: the game clock stands
// still during the switch and the whole screen is presented again.
int SDLU_ChooseWindowScale();  // the largest multiple that fits the desktop (before opening)
void SDLU_SetWindowScale(int scale);
int SDLU_GetWindowScale();
int SDLU_GetDisplayScale();  // the multiple in use now
bool SDLU_IsFullScreen();
bool SDLU_SetFullScreen(bool on);  // reopens the display in that mode; false if it stays as it was
// Called after every switch made with Alt+Enter (the game remembers the choice).
void SDLU_SetDisplayModeHook(void (*hook)(bool fullScreen));

// Where the game's 640 x 480 picture stands in an outer area (a window, the desktop in
// full screen, the web page's canvas) of any size: the largest area that keeps 4:3; a
// whole multiple of 640 x 480 instead when one fills at least seven eighths of that
// width, otherwise that area itself, at the size's exact 4:3; centred. The picture is
// drawn there nearest-neighbour, so pixels keep hard edges, on black.
void SDLU_FitGame(int outerWidth, int outerHeight, SDL_Rect* placed);
void SDLU_GetGamePlace(SDL_Rect* placed);  // the picture's place on the display now
// The window can be resized and maximised: the window manager's new size comes in
// through the event filter and is made at the next pump. The size is kept for the
// window (also across full screen); the hook hears of every new size.
bool SDLU_SetWindowSize(int w, int h);
void SDLU_GetWindowSize(int* w, int* h);
void SDLU_SetWindowSizeHook(void (*hook)(int w, int h));
// Hands the window manager the icon at several sizes (X11's _NET_WM_ICON), now and
// each time the display is opened again; the surfaces are copied.
void SDLU_SetWindowIcons(SDL_Surface* const* icons, int count);
