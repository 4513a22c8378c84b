// The surface layer's surfaces: off-screen surfaces, depth conversion and the
// drawing-surface stack. The display, input and test seams have headers of their own.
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
