// The software blitter: every per-pixel composite of the game on 15-bit
// surfaces (masked copies, tints, alpha merges, washes), and the dirty cells
// that decide which part of each board window reaches the screen every frame.
//
// Pixels are 16-bit words 0rrrrrgggggbbbbb. Colours are three channels 0..31,
// weights are in 32nds. Masks are 1-bit surfaces, leftmost pixel in the top bit
// of each byte; a mask rectangle's left edge must be a multiple of 8.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

// ---- Compositing (the size comes from the rectangle named after each call) --------
// dest = object where the mask is set. Size: objectRect.
void SurfaceBlitMask(SDL_Surface* object, SDL_Surface* mask, SDL_Surface* dest,
                     const MRect* objectRect, const MRect* maskRect, const MRect* destRect);
// The candy sheet through its own mask into the current surface. Size: srcRect.
void SurfaceBlitBlob(const MRect* srcRect, const MRect* destRect);
// Tints the masked pixels toward (r, g, b) by w / 32. Size: maskRect.
void SurfaceBlitColor(SDL_Surface* mask, SDL_Surface* dest, const MRect* maskRect,
                      const MRect* destRect, int r, int g, int b, int w);
// Per-channel merge of two pictures by a third (white takes whiteSide). Size: blackRect.
void SurfaceBlitAlpha(SDL_Surface* whiteSide, SDL_Surface* blackSide, SDL_Surface* alpha,
                      SDL_Surface* dest, const MRect* whiteRect, const MRect* blackRect,
                      const MRect* alphaRect, const MRect* destRect);
// The burn overlay: back and overlay merged by alpha x w / 32 where the mask is set.
// Size: overlayRect.
void SurfaceBlitWeightedDualAlpha(SDL_Surface* back, SDL_Surface* overlay, SDL_Surface* mask,
                                  SDL_Surface* alpha, SDL_Surface* dest, const MRect* backRect,
                                  const MRect* overlayRect, const MRect* maskRect,
                                  const MRect* alphaRect, const MRect* destRect, int w);
// dest = src washed toward (r, g, b) by w / 32. Size: destRect.
void SurfaceBlitColorOver(SDL_Surface* src, SDL_Surface* dest, const MRect* srcRect,
                          const MRect* destRect, int r, int g, int b, int w);
// dest = src washed by a dithered four-corner gradient of weight w / 32. Size: destRect.
void SurfaceBlitBlendOver(SDL_Surface* src, SDL_Surface* dest, const MRect* srcRect,
                          const MRect* destRect, int r1, int g1, int b1,  // top left
                          int r2, int g2, int b2,                          // top right
                          int r3, int g3, int b3,                          // bottom left
                          int r4, int g4, int b4,                          // bottom right
                          int w);

// ---- Dirty cells of the board windows ---------------------------------------------
// Where each board's window stands on the screen, and whether it shows. A board
// that nobody plays is never copied either: the game answers through the hook.
extern MRect playerWindowRect[2];
extern bool playerWindowVisible[2];
extern bool (*boardIsPlayedHook)(int player);
void InitBlitter();
// Marks every 24 x 24 cell that r touches (board-surface coordinates, row 0 hidden).
void SetUpdateRect(int player, const MRect* r);
// Copies the bounding rectangle of the marked cells (rows 1..12) to the screen.
void UpdatePlayerWindow(int player);
