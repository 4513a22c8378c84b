/* SDL 1.2's joystick driver for the web build of the game: the browser's gamepad
   interface. A page sees a pad only once it has been touched, so the driver offers
   two pads from the start and each reads as idle until the browser shows one in its
   place. A pad with the browser's standard layout reads as a desktop pad does: the
   left stick as axes 0 and 1, the d-pad as hat 0, the buttons in the standard order
   (A, B, X, Y, the shoulders, the triggers, Back, Start ...). The page's touch
   buttons are held on the first pad as its d-pad, A and Start, beside any real pad
   the browser shows there. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_events.h"
#include "SDL_joystick.h"
#include "../joystick/SDL_joystick_c.h"
#include "../joystick/SDL_sysjoystick.h"

enum { kPads = 2, kAxes = 2, kButtons = 17 };

/* The state of pad `index`: axes as -32768..32767 in out[0..1], the hat in out[2],
   the buttons from out[3]; returns how many buttons it has, or 0 for no pad. */
EM_JS(int, WebReadPad, (int index, int *out), {
	var pads = navigator.getGamepads ? navigator.getGamepads() : [];
	var pad = pads && pads[index];
	var page = Module['quarvelPage'];
	var touch = index === 0 && page && page.touchPad ? page.touchPad.bits : 0;
	var at = out >> 2;
	if (!pad || !pad.connected) {
		if (!touch) return 0;
		pad = {axes: [], buttons: [], mapping: 'standard'};
	}
	for (var a = 0; a < 2; a++) {
		var v = a < pad.axes.length ? pad.axes[a] : 0;
		HEAP32[at + a] = Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
	}
	var pressed = function (b) { return b < pad.buttons.length && pad.buttons[b].pressed ? 1 : 0; };
	var hat = 0;
	if (pad.mapping === 'standard') {
		/* SDL's hat bits: up 1, right 2, down 4, left 8. */
		hat = pressed(12) | (pressed(15) << 1) | (pressed(13) << 2) | (pressed(14) << 3);
	}
	/* The touch buttons: left, right and drop on the hat, rotate as A, pause as Start. */
	hat |= (touch & 1 ? 8 : 0) | (touch & 2 ? 2 : 0) | (touch & 4 ? 4 : 0);
	HEAP32[at + 2] = hat;
	var n = touch ? 17 : Math.min(pad.buttons.length, 17);
	for (var b = 0; b < n; b++) HEAP32[at + 3 + b] = pressed(b);
	if (touch & 8) HEAP32[at + 3] = 1;
	if (touch & 16) HEAP32[at + 3 + 9] = 1;
	return n;
});

int SDL_SYS_JoystickInit(void) { return kPads; }

const char *SDL_SYS_JoystickName(int index) { return index == 0 ? "Browser gamepad 1" : "Browser gamepad 2"; }

int SDL_SYS_JoystickOpen(SDL_Joystick *joystick)
{
	joystick->naxes = kAxes;
	joystick->nhats = 1;
	joystick->nballs = 0;
	joystick->nbuttons = kButtons;
	return 0;
}

void SDL_SYS_JoystickUpdate(SDL_Joystick *joystick)
{
	int state[3 + kButtons] = {0};
	const int buttons = WebReadPad(joystick->index, state);
	for (int a = 0; a < kAxes; a++)
		if (joystick->axes[a] != state[a]) SDL_PrivateJoystickAxis(joystick, (Uint8) a, (Sint16) state[a]);
	if (joystick->hats[0] != (Uint8) state[2]) SDL_PrivateJoystickHat(joystick, 0, (Uint8) state[2]);
	for (int b = 0; b < kButtons; b++) {
		const Uint8 down = b < buttons && state[3 + b] ? SDL_PRESSED : SDL_RELEASED;
		if (joystick->buttons[b] != down) SDL_PrivateJoystickButton(joystick, (Uint8) b, down);
	}
}

void SDL_SYS_JoystickClose(SDL_Joystick *joystick) {}

void SDL_SYS_JoystickQuit(void) {}
