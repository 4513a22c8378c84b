/* SDL 1.2's timer on the page's clock, for the web build of the game. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_timer.h"
#include "../timer/SDL_systimer.h"
#include "../timer/SDL_timer_c.h"

/* ---- Timer ------------------------------------------------------------------- */

static double startMs = 0.0;

void SDL_StartTicks(void) { startMs = emscripten_get_now(); }

Uint32 SDL_GetTicks(void) { return (Uint32) (emscripten_get_now() - startMs); }

/* A sleep hands the page back to the browser until it is over. The game's loop
   reads when that last happened, and how often. */
double SDL_WebLastWake = 0.0;
unsigned SDL_WebSleeps = 0;

void SDL_Delay(Uint32 ms)
{
	emscripten_sleep(ms);
	SDL_WebSleeps++;
	SDL_WebLastWake = emscripten_get_now();
}

int SDL_SYS_TimerInit(void) { return 0; }
void SDL_SYS_TimerQuit(void) {}
int SDL_SYS_StartTimer(void)
{
	SDL_SetError("No timer thread in the browser");
	return -1;
}
void SDL_SYS_StopTimer(void) {}
