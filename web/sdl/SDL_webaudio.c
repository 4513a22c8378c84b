/* The browser's audio driver for SDL 1.2 in the web build of the game: the
   page's Web Audio node pulls the game's mixer, so no audio thread is needed.
   It takes the name of SDL's dummy driver. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_audio.h"
#include "../audio/SDL_audio_c.h"
#include "../audio/SDL_audiomem.h"
#include "../audio/SDL_sysaudio.h"

#undef _THIS
#define _THIS SDL_AudioDevice *this

/* ---- Audio ------------------------------------------------------------------- */

struct SDL_PrivateAudioData {
	Uint8 *mixbuf;
	Uint32 mixlen;
};

static SDL_AudioDevice *webAudio = NULL;

/* Starts Web Audio pulling frames of the given count; returns the rate it runs at,
   or 0 when the browser has no audio. */
EM_JS(int, WebStartAudio, (int freq, int channels, int frames), {
	var page = Module['quarvelPage'];
	return page ? page.startAudio(freq, channels, frames) : 0;
});

EM_JS(void, WebStopAudio, (void), {
	var page = Module['quarvelPage'];
	if (page) page.stopAudio();
});

/* One buffer of the game's sound: signed 16-bit frames, interleaved, in the
   driver's buffer, or NULL for silence. Called by the page's audio node. */
EMSCRIPTEN_KEEPALIVE const Uint8 *QuarvelWebAudioFill(void)
{
	SDL_AudioDevice *audio = webAudio;
	if (!audio || !audio->enabled || audio->paused || !audio->spec.callback) return NULL;
	Uint8 *stream = audio->hidden->mixbuf;
	Uint32 len = audio->hidden->mixlen;
	if (audio->convert.needed) {
		stream = audio->convert.buf;
		len = audio->convert.len;
	}
	SDL_memset(stream, audio->spec.silence, len);
	audio->spec.callback(audio->spec.userdata, stream, (int) len);
	if (audio->convert.needed) {
		SDL_ConvertAudio(&audio->convert);
		SDL_memcpy(audio->hidden->mixbuf, audio->convert.buf, audio->convert.len_cvt);
	}
	return audio->hidden->mixbuf;
}

static int WEBAUD_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	spec->format = AUDIO_S16SYS;
	if (spec->channels > 2) spec->channels = 2;
	Uint16 frames = 256;
	while (frames < spec->samples && frames < 16384) frames <<= 1;
	spec->samples = frames;
	const int rate = WebStartAudio(spec->freq, spec->channels, frames);
	if (rate <= 0) {
		SDL_SetError("The browser has no audio");
		return -1;
	}
	spec->freq = rate;
	SDL_CalculateAudioSpec(spec);
	this->hidden->mixlen = spec->size;
	this->hidden->mixbuf = (Uint8 *) SDL_AllocAudioMem(spec->size);
	if (!this->hidden->mixbuf) return -1;
	SDL_memset(this->hidden->mixbuf, spec->silence, spec->size);
	webAudio = this;
	return 1; /* the page pulls the sound: no audio thread */
}

static void WEBAUD_CloseAudio(_THIS)
{
	WebStopAudio();
	webAudio = NULL;
	if (this->hidden->mixbuf) {
		SDL_FreeAudioMem(this->hidden->mixbuf);
		this->hidden->mixbuf = NULL;
	}
}

static void WEBAUD_WaitAudio(_THIS) {}
static void WEBAUD_PlayAudio(_THIS) {}
static Uint8 *WEBAUD_GetAudioBuf(_THIS) { return this->hidden->mixbuf; }

static int WEBAUD_Available(void) { return 1; }

static void WEBAUD_DeleteDevice(SDL_AudioDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_AudioDevice *WEBAUD_CreateDevice(int devindex)
{
	SDL_AudioDevice *device = (SDL_AudioDevice *) SDL_calloc(1, sizeof *device);
	if (device) device->hidden = (struct SDL_PrivateAudioData *) SDL_calloc(1, sizeof *device->hidden);
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->OpenAudio = WEBAUD_OpenAudio;
	device->WaitAudio = WEBAUD_WaitAudio;
	device->PlayAudio = WEBAUD_PlayAudio;
	device->GetAudioBuf = WEBAUD_GetAudioBuf;
	device->CloseAudio = WEBAUD_CloseAudio;
	device->free = WEBAUD_DeleteDevice;
	return device;
}

AudioBootStrap DUMMYAUD_bootstrap = {"web", "Web Audio", WEBAUD_Available, WEBAUD_CreateDevice};

