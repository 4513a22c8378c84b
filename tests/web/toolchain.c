/* The smallest program of the kind the game is: SDL 1.2 video, a few frames
   drawn with sleeps between them, which only work in a browser through
   Asyncify. */
#include <SDL/SDL.h>
#include <stdio.h>

int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
  SDL_Surface *screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
  if (!screen) return 3;
  for (int i = 0; i < 10; i++) {
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 25 * i, 0));
    SDL_Flip(screen);
    SDL_Delay(16);
  }
  printf("ticks %u\n", (unsigned)SDL_GetTicks());
  return 0;
}
