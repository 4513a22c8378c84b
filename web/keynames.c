/* The names of the keys as the player's keyboard labels them: the game binds keys by
   their place on the keyboard, so on an AZERTY keyboard the key where a US keyboard
   has "a" is named "q". The page knows each place's label from the browser's keyboard
   map, or from the keys the player has typed; every other key keeps SDL's own name.
   Linked with --wrap=SDL_GetKeyName. */
#include <emscripten.h>

#include "SDL_keyboard.h"

const char *__real_SDL_GetKeyName(SDLKey key);

/* Writes the label of SDL key `sym` into out (size bytes); 1 when the page has one. */
EM_JS(int, WebKeyLabel, (int sym, char *out, int size), {
	var page = Module['quarvelPage'];
	var label = page && page.keyLabel ? page.keyLabel(sym) : null;
	if (!label) return 0;
	stringToUTF8(label, out, size);
	return 1;
});

const char *__wrap_SDL_GetKeyName(SDLKey key)
{
	/* A few names in use at once (a page of the controls names eight keys). */
	enum { kNames = 16, kNameSize = 16 };
	static char names[kNames][kNameSize];
	static int next = 0;
	char *name = names[next];
	if (WebKeyLabel((int) key, name, kNameSize)) {
		next = (next + 1) % kNames;
		return name;
	}
	return __real_SDL_GetKeyName(key);
}
