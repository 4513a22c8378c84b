// The surface layer: off-screen surfaces, depth conversion, the drawing-surface
// stack, brightness, event pumping, mouse and typing. Everything the game reads
// of time and input comes through here, so scenario tests can drive it.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

// ---- Surfaces and copies -----------------------------------------------------------
// Depth 16 gives a 15-bit surface (red 0x7C00, green 0x03E0, blue 0x001F), its rectangle
// filled white; depth 8 an 8-bit surface with the inverted gray palette (entry i is
// 255 - i), its rectangle filled with entry 0 (white); depth 1 a mask.
// Masks: format->BitsPerPixel is 1; row y starts at pixels + y * pitch and holds one bit
// per pixel, leftmost pixel in the most significant bit (pixel x is bit 7 - (x & 7) of
// byte x >> 3); 1 = black = in the mask. All bits start 0. Never hand a mask to SDL's own
// blits or fills.
SDL_Surface* SDLU_InitSurface(SDL_Rect* rect, int depth);
void SDLU_ChangeSurfaceDepth(SDL_Surface** surface, int depth);
int SDLU_BlitSurface(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
int SDLU_BlitSurfaceHQ(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
void SDLU_BlitFrontSurface(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect);
void SDLU_GetPixel(SDL_Surface* s, int x, int y, SDL_Color* out);
SDL_Rect* SDLU_MRectToSDLRect(const MRect* in, SDL_Rect* out);
MRect* SDLU_SDLRectToMRect(const SDL_Rect* in, MRect* out);

// The converters behind SDLU_BlitSurface and SDLU_BlitSurfaceHQ.
void SDLUi_Blit8BitTo1Bit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
void SDLUi_Blit15BitTo16Bit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
void SDLUi_Blit16BitTo15Bit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
void SDLUi_Blit24BitTo15BitHQ(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);

// ---- Drawing-surface stack ---------------------------------------------------------
void SDLU_AcquireSurface(SDL_Surface* s);
SDL_Surface* SDLU_GetCurrentSurface();
void SDLU_ReleaseSurface(SDL_Surface* s);
int SDLU_AcquireDepth();  // entries on the stack (0 between frames)

// ---- The screen --------------------------------------------------------------------
// Opens the 640 x 480 display and returns the game's own 16-bit screen surface
// (`frontSurface`); the layer presents it, applying the brightness ramp in software.
SDL_Surface* SDLU_OpenScreen(bool fullScreen);
void SDLU_UpdateRect(SDL_Surface* screen, int x, int y, int w, int h);  // present one area
void SDLU_Present();                                                    // present the whole screen
void SDLU_SetBrightness(float b);
float SDLU_GetBrightness();
const Uint16* SDLU_GetGammaRamp();    // the 256-entry ramp last built
SDL_Surface* SDLU_GetDisplaySurface();  // what the player sees (tests read it)

// ---- Window mode -------------------------------------------------------------------
// Full screen shows the 640 x 480 screen as the system scales it; a window shows it at
// an integer multiple (1 unless set). The mouse always reads in the screen's 640 x 480
// coordinates. Alt+Enter switches between the two at any time: the game clock stands
// still during the switch and the whole screen is presented again.
int SDLU_ChooseWindowScale();  // the largest multiple that fits the desktop (before opening)
void SDLU_SetWindowScale(int scale);
int SDLU_GetWindowScale();
int SDLU_GetDisplayScale();  // the multiple in use now (1 in full screen)
bool SDLU_IsFullScreen();
bool SDLU_SetFullScreen(bool on);  // reopens the display in that mode; false if it stays as it was
// Called after every switch made with Alt+Enter (the game remembers the choice).
void SDLU_SetDisplayModeHook(void (*hook)(bool fullScreen));

// ---- Gamepads ----------------------------------------------------------------------
// Up to two pads present at start. Each reads as a set of actions: left and right from
// the d-pad or the left stick, drop from down on either or a shoulder button, rotate
// from the two lower face buttons, and Start, which the key state also shows as Escape
// and which, pressed afresh while typing is watched, is typed as Escape.
enum { kPadLeft = 1, kPadRight = 2, kPadDrop = 4, kPadRotate = 8, kPadStart = 16 };
constexpr int kMaxPads = 2;
int SDLU_OpenPads();                 // opens the pads present; returns how many
void SDLU_ClosePads();
Uint32 SDLU_GetPadButtons(int pad);  // the pad's actions held now; 0 for a pad not there
// The actions of a pad from its raw state (the layer's mapping, tests check it).
Uint32 SDLU_PadActions(const Sint16* axes, int axisCount, Uint8 hat, const Uint8* buttons, int buttonCount);

// ---- Time --------------------------------------------------------------------------
Uint32 SDLU_GetTicks();     // SDL's millisecond counter, or the virtual clock
void SDLU_Delay(Uint32 ms);  // sleeps, or moves the virtual clock on

// ---- Input and time slicing --------------------------------------------------------
void SDLU_PumpEvents();
void SDLU_Yield();
void SDLU_GetMouse(MPoint* out);
bool SDLU_Button();
bool SDLU_IsForeground();
void SDLU_StartWatchingTyping();
void SDLU_StopWatchingTyping();
bool SDLU_CheckTyping(char* ascii, SDLKey* key);
int SDLU_EventFilter(const SDL_Event* e);
// SDL's key array, or the scripted one; while a pad holds Start, a copy with Escape down.
Uint8* SDLU_GetKeyState(int* numkeys);
const char* SDLU_GetKeyName(SDLKey key);

// ---- Seams for scenario tests ------------------------------------------------------
// The virtual clock: while on, SDLU_GetTicks reads it, SDLU_Delay advances it, and
// SDLU_Yield moves it on by its 2 ms.
void SDLU_UseVirtualClock(bool on);
void SDLU_AdvanceVirtualClock(Uint32 ms);
void SDLU_SetVirtualTicks(Uint32 ms);
// Scripted input: while on, the key state comes from the scripted array and the pads
// from the virtual pads.
void SDLU_UseScriptedInput(bool on);
void SDLU_ScriptKey(SDLKey key, bool down);  // a press is also delivered as a key event
void SDLU_ScriptPad(int pad, Uint32 actions);  // kPad... bits held on a virtual pad
void SDLU_ScriptReleaseAllKeys();              // the keys and the virtual pads
void SDLU_ScriptMouse(int x, int y, bool buttonDown);
void SDLU_InjectEvent(const SDL_Event* e);  // runs the event filter on e
// Called on every SDLU_Yield and every real event poll; tests script input over time with it.
void SDLU_SetTickHook(void (*hook)());
// Called with the display areas of every showing of the window, just before SDL copies them.
void SDLU_SetShowHook(void (*hook)(const SDL_Rect* areas, int count));
