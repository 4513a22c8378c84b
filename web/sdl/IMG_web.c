/* IMG_Load for the web build of the game: the browser decodes the picture's
   pixels, and the file's own header and palette decide the surface, as
   SDL_image decides it on the desktop. */
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

#include "SDL.h"
#include "SDL_image.h"

/* Decodes an encoded picture into w x h RGBA bytes; 1 when it did. Hands the
   page back to the browser while it decodes. */
EM_JS(int, WebDecodePicture, (const Uint8 *bytes, int length, Uint8 *rgba, int w, int h), {
	return Asyncify.handleSleep(function (wakeUp) {
		var blob = new Blob([HEAPU8.slice(bytes, bytes + length)]);
		createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'}).then(function (bitmap) {
			if (bitmap.width !== w || bitmap.height !== h) {
				bitmap.close();
				wakeUp(0);
				return;
			}
			var canvas = document.createElement('canvas');
			canvas.width = w;
			canvas.height = h;
			var context = canvas.getContext('2d', {willReadFrequently: true});
			context.drawImage(bitmap, 0, 0);
			bitmap.close();
			HEAPU8.set(context.getImageData(0, 0, w, h).data, rgba);
			wakeUp(1);
		}, function () { wakeUp(0); });
	});
});

static Uint32 ReadBig32(const Uint8 *p) { return ((Uint32) p[0] << 24) | ((Uint32) p[1] << 16) | ((Uint32) p[2] << 8) | p[3]; }

/* Every byte of a source, at most 64 MiB; NULL when it cannot be read. */
static Uint8 *ReadAll(SDL_RWops *source, long *length)
{
	const int start = SDL_RWtell(source);
	const int end = SDL_RWseek(source, 0, RW_SEEK_END);
	if (start < 0 || end < start || end - start > (64 << 20) || SDL_RWseek(source, start, RW_SEEK_SET) < 0) return NULL;
	const int size = end - start;
	Uint8 *bytes = (Uint8 *) malloc(size > 0 ? (size_t) size : 1);
	if (bytes && size > 0 && SDL_RWread(source, bytes, 1, size) != size) {
		free(bytes);
		return NULL;
	}
	*length = size;
	return bytes;
}

typedef struct {
	int w, h, colorType;
	SDL_Color palette[256];
	int paletteSize;
} PngHeader;

/* Reads the header and the palette of a PNG file; 0 when it is not one we read. */
static int ReadPngHeader(const Uint8 *bytes, long length, PngHeader *out)
{
	static const Uint8 kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
	if (length < 33 || memcmp(bytes, kSignature, 8) != 0) return 0;
	memset(out, 0, sizeof *out);
	long at = 8;
	while (at + 12 <= length) {
		const Uint32 size = ReadBig32(bytes + at);
		const Uint8 *type = bytes + at + 4, *data = bytes + at + 8;
		if (size > (Uint32) (length - at - 12)) return 0;
		if (memcmp(type, "IHDR", 4) == 0 && size >= 13) {
			out->w = (int) ReadBig32(data);
			out->h = (int) ReadBig32(data + 4);
			out->colorType = data[9];
			if (data[8] != 8) return 0; /* the game's pictures have eight bits a channel */
		} else if (memcmp(type, "PLTE", 4) == 0) {
			out->paletteSize = (int) (size / 3 > 256 ? 256 : size / 3);
			for (int i = 0; i < out->paletteSize; i++) {
				out->palette[i].r = data[3 * i];
				out->palette[i].g = data[3 * i + 1];
				out->palette[i].b = data[3 * i + 2];
			}
		} else if (memcmp(type, "IDAT", 4) == 0) {
			break;
		}
		at += 12 + (long) size;
	}
	if (out->w <= 0 || out->h <= 0 || out->w > 8192 || out->h > 8192) return 0;
	return out->colorType == 0 || out->colorType == 2 || out->colorType == 3 || out->colorType == 6;
}

/* The first palette entry of a colour, as the file's own index would be. */
static int IndexOf(const PngHeader *png, const Uint8 *rgba)
{
	for (int i = 0; i < png->paletteSize; i++)
		if (png->palette[i].r == rgba[0] && png->palette[i].g == rgba[1] && png->palette[i].b == rgba[2]) return i;
	return 0;
}

static SDL_Surface *SurfaceFromPixels(const PngHeader *png, const Uint8 *rgba)
{
	const int w = png->w, h = png->h;
	SDL_Surface *s = NULL;
	switch (png->colorType) {
	case 2:
		s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
		if (s)
			for (int y = 0; y < h; y++) {
				Uint8 *row = (Uint8 *) s->pixels + y * s->pitch;
				for (int x = 0; x < w; x++) memcpy(row + 3 * x, rgba + 4 * ((size_t) y * w + x), 3);
			}
		break;
	case 6:
		s = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
		if (s)
			for (int y = 0; y < h; y++) memcpy((Uint8 *) s->pixels + y * s->pitch, rgba + (size_t) y * w * 4, (size_t) w * 4);
		break;
	case 0:
	case 3: {
		PngHeader gray;
		const PngHeader *palette = png;
		if (png->colorType == 0) {
			gray = *png;
			gray.paletteSize = 256;
			for (int i = 0; i < 256; i++) gray.palette[i].r = gray.palette[i].g = gray.palette[i].b = (Uint8) i;
			palette = &gray;
		}
		s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
		if (s) {
			SDL_SetColors(s, (SDL_Color *) palette->palette, 0, palette->paletteSize);
			/* Rows are runs of few colours: look the last one up once. */
			for (int y = 0; y < h; y++) {
				Uint8 *row = (Uint8 *) s->pixels + y * s->pitch;
				Uint32 last = 0xFFFFFFFF;
				int index = 0;
				for (int x = 0; x < w; x++) {
					const Uint8 *p = rgba + 4 * ((size_t) y * w + x);
					const Uint32 colour = ((Uint32) p[0] << 16) | ((Uint32) p[1] << 8) | p[2];
					if (colour != last) {
						index = IndexOf(palette, p);
						last = colour;
					}
					row[x] = (Uint8) index;
				}
			}
		}
		break;
	}
	default:
		break;
	}
	return s;
}

SDL_Surface *IMG_Load_RW(SDL_RWops *source, int freesrc)
{
	if (!source) return NULL;
	long length = 0;
	Uint8 *bytes = ReadAll(source, &length);
	if (freesrc) SDL_RWclose(source);
	if (!bytes) {
		SDL_SetError("Couldn't read the picture");
		return NULL;
	}
	PngHeader png;
	if (!ReadPngHeader(bytes, length, &png)) {
		free(bytes);
		SDL_SetError("Unsupported picture format");
		return NULL;
	}
	Uint8 *rgba = (Uint8 *) malloc((size_t) png.w * png.h * 4);
	SDL_Surface *s = NULL;
	if (rgba && WebDecodePicture(bytes, (int) length, rgba, png.w, png.h)) s = SurfaceFromPixels(&png, rgba);
	if (!s) SDL_SetError("Couldn't decode the picture");
	free(rgba);
	free(bytes);
	return s;
}

SDL_Surface *IMG_Load(const char *file)
{
	SDL_RWops *source = SDL_RWFromFile(file, "rb");
	if (!source) {
		SDL_SetError("Couldn't open %s", file);
		return NULL;
	}
	return IMG_Load_RW(source, 1);
}
