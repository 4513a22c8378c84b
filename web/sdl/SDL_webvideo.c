/* The browser's video driver for SDL 1.2 in the web build of the game: the
   screen is a plain software surface shown in the page's canvas, and the events
   come from the page's listeners. It takes the name of SDL's dummy driver so
   that SDL's own table of drivers finds it. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_mouse.h"
#include "SDL_video.h"
#include "../events/SDL_events_c.h"
#include "../video/SDL_pixels_c.h"
#include "../video/SDL_sysvideo.h"

#undef _THIS
#define _THIS SDL_VideoDevice *this

/* ---- Video ------------------------------------------------------------------- */

struct SDL_PrivateVideoData {
	Uint8 *buffer;
};

/* Shows areas of the screen (bytes R, G, B, A, A always opaque) in the page's
   canvas: one picture of the page views the screen's pixels where they lie, and
   each area is copied from it as it stands. */
EM_JS(void, WebShowAreas, (const Uint8 *pixels, int pitch, int height, int numrects, const SDL_Rect *rects), {
	var page = Module['quarvelPage'];
	if (!page) return;
	var context = page.context();
	if (!context) return;
	var view = page.screenView;
	if (!view || view.buffer !== HEAPU8.buffer || view.pixels !== pixels || view.pitch !== pitch || view.height !== height) {
		view = page.screenView = {
			buffer: HEAPU8.buffer, pixels: pixels, pitch: pitch, height: height,
			image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, pitch * height), pitch >> 2, height)
		};
	}
	for (var i = 0; i < numrects; i++) {
		var r = rects + i * 8;
		var x = HEAP16[r >> 1], y = HEAP16[(r + 2) >> 1];
		var w = HEAPU16[(r + 4) >> 1], h = HEAPU16[(r + 6) >> 1];
		if (w > 0 && h > 0) context.putImageData(view.image, 0, 0, x, y, w, h);
	}
});

EM_JS(void, WebSetCanvasSize, (int w, int h), {
	var page = Module['quarvelPage'];
	if (page) page.setSize(w, h);
});

EM_JS(void, WebSetCaption, (const char *caption), {
	document.title = UTF8ToString(caption);
});

/* "Hide Game": the page puts the game away (web/page.js), and tells the game it has
   lost the focus as an iconified window would. */
EM_JS(int, WebHideGame, (void), {
	var page = Module['quarvelPage'];
	if (!page || !page.hideGame) return 0;
	page.hideGame();
	return 1;
});

/* The next event the page has queued: fills out[0..4] and returns 1, or 0. */
EM_JS(int, WebNextEvent, (int *out), {
	var page = Module['quarvelPage'];
	var e = page && page.nextEvent();
	if (!e) return 0;
	for (var i = 0; i < 5; i++) HEAP32[(out >> 2) + i] = e[i] | 0;
	return 1;
});

enum { kWebKeyDown = 1, kWebKeyUp, kWebMouseMove, kWebMouseDown, kWebMouseUp, kWebActive, kWebQuit };

static int WEB_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	vformat->BitsPerPixel = 32;
	vformat->BytesPerPixel = 4;
	vformat->Rmask = 0x000000FF;
	vformat->Gmask = 0x0000FF00;
	vformat->Bmask = 0x00FF0000;
	/* The page is as large as the game's screen; it scales that itself. */
	this->info.current_w = 640;
	this->info.current_h = 480;
	return 0;
}

static SDL_Rect **WEB_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	return (SDL_Rect **) -1;
}

static SDL_Surface *WEB_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp, Uint32 flags)
{
	Uint8 *buffer = (Uint8 *) SDL_calloc((size_t) width * height, 4);
	if (!buffer) {
		SDL_OutOfMemory();
		return NULL;
	}
	/* The alpha byte is the canvas's: every pixel shown is opaque. */
	for (size_t i = 0; i < (size_t) width * height; i++) ((Uint32 *) buffer)[i] = 0xFF000000;
	if (!SDL_ReallocFormat(current, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)) {
		SDL_free(buffer);
		return NULL;
	}
	SDL_free(this->hidden->buffer);
	this->hidden->buffer = buffer;
	current->flags = SDL_SWSURFACE | (flags & SDL_FULLSCREEN);
	current->w = width;
	current->h = height;
	current->pitch = (Uint16) (width * 4);
	current->pixels = buffer;
	WebSetCanvasSize(width, height);
	return current;
}

static int WEB_SetColors(_THIS, int firstcolor, int ncolors, SDL_Color *colors) { return 1; }
static int WEB_AllocHWSurface(_THIS, SDL_Surface *surface) { return -1; }
static void WEB_FreeHWSurface(_THIS, SDL_Surface *surface) {}
static int WEB_LockHWSurface(_THIS, SDL_Surface *surface) { return 0; }
static void WEB_UnlockHWSurface(_THIS, SDL_Surface *surface) {}

static void WEB_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	SDL_Surface *screen = this->screen;
	if (screen && screen->pixels) WebShowAreas((const Uint8 *) screen->pixels, screen->pitch, screen->h, numrects, rects);
}

static void WEB_SetCaption(_THIS, const char *title, const char *icon)
{
	if (title) WebSetCaption(title);
}

static int WEB_IconifyWindow(_THIS) { return WebHideGame(); }

static void WEB_VideoQuit(_THIS)
{
	if (this->screen && this->screen->pixels == this->hidden->buffer) this->screen->pixels = NULL;
	SDL_free(this->hidden->buffer);
	this->hidden->buffer = NULL;
}

static void WEB_InitOSKeymap(_THIS) {}

static void WEB_PumpEvents(_THIS)
{
	int e[5];
	while (WebNextEvent(e)) {
		switch (e[0]) {
		case kWebKeyDown:
		case kWebKeyUp: {
			SDL_keysym key;
			key.scancode = 0;
			key.sym = (SDLKey) e[1];
			key.mod = KMOD_NONE;
			key.unicode = (Uint16) e[2];
			SDL_PrivateKeyboard(e[0] == kWebKeyDown ? SDL_PRESSED : SDL_RELEASED, &key);
			break;
		}
		case kWebMouseMove:
			SDL_PrivateMouseMotion(0, 0, (Sint16) e[1], (Sint16) e[2]);
			break;
		case kWebMouseDown:
		case kWebMouseUp:
			SDL_PrivateMouseButton(e[0] == kWebMouseDown ? SDL_PRESSED : SDL_RELEASED, (Uint8) e[3],
			                       (Sint16) e[1], (Sint16) e[2]);
			break;
		case kWebActive:
			SDL_PrivateAppActive((Uint8) e[1], SDL_APPINPUTFOCUS | SDL_APPACTIVE | SDL_APPMOUSEFOCUS);
			break;
		case kWebQuit:
			SDL_PrivateQuit();
			break;
		default:
			break;
		}
	}
}

static int WEB_Available(void) { return 1; }

static void WEB_DeleteDevice(SDL_VideoDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_VideoDevice *WEB_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = (SDL_VideoDevice *) SDL_calloc(1, sizeof *device);
	if (device) device->hidden = (struct SDL_PrivateVideoData *) SDL_calloc(1, sizeof *device->hidden);
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->VideoInit = WEB_VideoInit;
	device->ListModes = WEB_ListModes;
	device->SetVideoMode = WEB_SetVideoMode;
	device->SetColors = WEB_SetColors;
	device->UpdateRects = WEB_UpdateRects;
	device->VideoQuit = WEB_VideoQuit;
	device->AllocHWSurface = WEB_AllocHWSurface;
	device->LockHWSurface = WEB_LockHWSurface;
	device->UnlockHWSurface = WEB_UnlockHWSurface;
	device->FreeHWSurface = WEB_FreeHWSurface;
	device->SetCaption = WEB_SetCaption;
	device->IconifyWindow = WEB_IconifyWindow;
	device->InitOSKeymap = WEB_InitOSKeymap;
	device->PumpEvents = WEB_PumpEvents;
	device->free = WEB_DeleteDevice;
	return device;
}

VideoBootStrap DUMMY_bootstrap = {"web", "the page's canvas", WEB_Available, WEB_CreateDevice};

