/* The part of SDL_image 1.2 the game uses, for its web build: IMG_Load gives
   the surfaces SDL_image gives on the desktop (24-bit for RGB pictures, 32-bit
   with alpha for RGBA ones, 8-bit with the file's palette for indexed ones),
   with the pixels decoded by the browser. */
#ifndef QUARVEL_WEB_SDL_IMAGE_H
#define QUARVEL_WEB_SDL_IMAGE_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

SDL_Surface *IMG_Load(const char *file);
SDL_Surface *IMG_Load_RW(SDL_RWops *source, int freesrc);
#define IMG_GetError SDL_GetError

#ifdef __cplusplus
}
#endif

#endif
