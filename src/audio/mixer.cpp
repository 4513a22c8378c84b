// The sound layer: effect voices resampled with linear interpolation and one
// libopenmpt song, each at its own gain, summed in 32-bit integers and brought to 16
// bits through a soft limiter on the master bus.

#include "audio/mixer.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/fileio.h"

struct MixerSample {
  Sint16* frames;
  int count;
  int frequency;
};

namespace {

struct Voice {
  MixerSample* sample;
  Uint64 position;  // 32.32 fixed point, in frames of the sample
  Uint64 step;      // sample frames per output frame, 32.32
  int frequency;
  int gainLeft, gainRight;  // 0 .. 256
  bool active;
  bool paused;
  int generation;
  Uint32 started;  // order of starting, to find the oldest voice
};

bool deviceOpen = false;
bool deviceHeld = false;
int bufferFrames = kMixBufferFrames;
Voice voices[kMixVoices];
int nextGeneration = 1;
Uint32 startCounter = 0;
int panLeftGain[256], panRightGain[256];
bool panTableReady = false;

openmpt_module* music = nullptr;
bool musicPlaying = false;
bool musicMoved = false;  // the song has been heard since it was loaded or put back to its top
bool musicPaused = false;
int musicVolume = kMusicFullVolume;
// The gain actually applied, in 1/256 of a volume step, glides to its target over
// kRampFrames so that muting, pausing and stopping never click.
// No effect or song of ours comes near these; a larger file is not one of them.
constexpr size_t kEffectFileLimit = 16u << 20;
constexpr size_t kSongFileLimit = 64u << 20;

constexpr int kRampFrames = 256;
constexpr int kGainScale = 256;
int musicGain = 0;
// A song taken away while it was still heard fades out here before it is freed.
openmpt_module* retiring = nullptr;
int retiringGain = 0;
bool retiringDone = true;

constexpr int kChunk = 1024;
Sint32 accumulator[kChunk * 2];
Sint16 musicBuffer[kChunk * 2];

void BuildPanTable() {
  if (panTableReady) return;
  const double quarter = 3.14159265358979323846 / 2.0;
  for (int p = 0; p < 256; p++) {
    double a = quarter * p / 255.0;
    panLeftGain[p] = (int)std::lround(256.0 * std::cos(a));
    panRightGain[p] = (int)std::lround(256.0 * std::sin(a));
  }
  panLeftGain[kPanCentre] = panRightGain[kPanCentre] = 181;  // 256 / sqrt(2) on both sides
  panTableReady = true;
}

void Lock() {
  if (deviceOpen) SDL_LockAudio();
}
void Unlock() {
  if (deviceOpen) SDL_UnlockAudio();
}

Uint64 StepFor(int hertz) { return ((Uint64)hertz << 32) / (Uint64)kMixRate; }

// The voice a handle names, or null when it has finished or been reused.
Voice* VoiceFor(int channel) {
  if (channel < 0) return nullptr;
  int index = channel % kMixVoices;
  int generation = channel / kMixVoices;
  Voice* v = &voices[index];
  if (!v->active || v->generation != generation) return nullptr;
  return v;
}

void MixVoice(Voice* v, Sint32* acc, int frames) {
  const Sint16* data = v->sample->frames;
  const Uint64 count = (Uint64)v->sample->count;
  Uint64 pos = v->position;
  const Uint64 step = v->step;
  const int gl = v->gainLeft, gr = v->gainRight;
  for (int i = 0; i < frames; i++) {
    Uint64 index = pos >> 32;
    if (index >= count) {
      v->active = false;
      v->sample = nullptr;
      return;
    }
    int s0 = data[index];
    int s1 = index + 1 < count ? data[index + 1] : 0;
    int frac = (int)((pos >> 16) & 0xFFFF);
    // Full-scale neighbours times a fraction near one do not fit an int.
    int s = s0 + (int)(((Sint64)(s1 - s0) * frac) >> 16);
    acc[2 * i] += s * gl;
    acc[2 * i + 1] += s * gr;
    pos += step;
  }
  v->position = pos;
}

// Renders `frames` of a song into the accumulator with its gain gliding to `target`.
void MixSong(openmpt_module* song, int* gain, int target, int frames) {
  size_t got = openmpt_module_read_interleaved_stereo(song, kMixRate, (size_t)frames, musicBuffer);
  if (got < (size_t)frames) std::memset(musicBuffer + 2 * got, 0, sizeof(Sint16) * 2 * (frames - got));
  const int goal = target * kGainScale, step = kMusicFullVolume * kGainScale / kRampFrames;
  int g = *gain;
  for (int i = 0; i < frames; i++) {
    if (g < goal) g = g + step < goal ? g + step : goal;
    if (g > goal) g = g - step > goal ? g - step : goal;
    if (g == 0) continue;
    accumulator[2 * i] += (Sint32)(((Sint64)musicBuffer[2 * i] * g) / kGainScale);
    accumulator[2 * i + 1] += (Sint32)(((Sint64)musicBuffer[2 * i + 1] * g) / kGainScale);
  }
  *gain = g;
}

// The master bus's soft limiter: untouched up to the knee, then bent smoothly toward a
// ceiling just under full scale that no sum of voices ever reaches, so a burst of
// effects over the music is rounded off instead of clipped.
constexpr double kKnee = 0.7 * 32768, kCeiling = 0.985 * 32768;
Sint16 Limit(Sint32 s) {
  double x = s, m = std::fabs(x);
  if (m <= kKnee) return (Sint16)s;
  double y = kKnee + (kCeiling - kKnee) * std::tanh((m - kKnee) / (kCeiling - kKnee));
  return (Sint16)std::lround(x < 0 ? -y : y);
}

void MixChunk(Sint16* out, int frames) {
  std::memset(accumulator, 0, sizeof(Sint32) * 2 * frames);
  if (music) {
    bool running = musicPlaying && !musicPaused;
    // Paused or stopped, the song runs only until it has faded, then holds its place.
    if (running || musicGain > 0) {
      MixSong(music, &musicGain, running ? musicVolume : 0, frames);
      musicMoved = true;
    }
  }
  if (retiring && !retiringDone) {
    MixSong(retiring, &retiringGain, 0, frames);
    retiringDone = retiringGain == 0;
  }
  for (Voice& v : voices)
    if (v.active && !v.paused) MixVoice(&v, accumulator, frames);
  for (int i = 0; i < 2 * frames; i++) out[i] = Limit(accumulator[i] >> 8);
}

void AudioCallback(void*, Uint8* stream, int len) {
  if (deviceHeld) {
    std::memset(stream, 0, (size_t)len);
    return;
  }
  MixerRender((Sint16*)stream, len / 4);
}

void QuietLog(const char*, void*) {}

// A damaged effect or song the game can go on with is named once on standard error.
void SayOnce(const char* kind, const char* path, const char* why) {
  static std::set<std::string> said;
  if (!said.insert(path).second) return;
  std::fprintf(stderr, "Quarvel: the %s %s %s\n", kind, path, why);
}

uint32_t Little32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A wave file whose sound data is not all there: SDL plays what there is of it.
bool WaveCutShort(const std::vector<unsigned char>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  uint64_t at = 12;
  while (at + 8 <= b.size()) {
    const uint64_t size = Little32(b.data() + at + 4);
    if (std::memcmp(b.data() + at, "data", 4) == 0) return at + 8 + size > b.size();
    at += 8 + size + (size & 1);
  }
  return true;  // no sound data at all before the file ends
}

// Where the chunks of a wave file begin: after "RIFF", its length and "WAVE" (or the
// same with "RF64"), or after a bare "WAVE", which the wave reader takes too. Zero for
// anything else, which it refuses.
uint64_t WaveChunksStart(const std::vector<unsigned char>& b) {
  if (b.size() >= 12 && (std::memcmp(b.data(), "RIFF", 4) == 0 || std::memcmp(b.data(), "RF64", 4) == 0) &&
      std::memcmp(b.data() + 8, "WAVE", 4) == 0)
    return 12;
  if (b.size() >= 4 && std::memcmp(b.data(), "WAVE", 4) == 0) return 4;
  return 0;
}

// The wave file with every chunk's claimed length cut to what the file holds. SDL
// sets aside what a chunk claims before it reads the chunk, so a file of a hundred
// bytes whose sound data claims three gigabytes would take them. Null when every
// claim fits.
std::unique_ptr<std::vector<unsigned char>> ClaimsCutToTheFile(const std::vector<unsigned char>& b) {
  const uint64_t start = WaveChunksStart(b);
  if (!start) return nullptr;
  std::unique_ptr<std::vector<unsigned char>> cut;
  auto claim = [&](uint64_t at, uint64_t room) {
    const uint64_t size = Little32(b.data() + at);
    if (size <= room) return size;
    if (!cut) cut.reset(new std::vector<unsigned char>(b));
    for (int k = 0; k < 4; k++) (*cut)[at + k] = (unsigned char)(room >> (8 * k));
    return room;
  };
  if (start == 12) claim(4, b.size() - 8);
  uint64_t at = start;
  while (at + 8 <= b.size()) {
    const uint64_t size = claim(at + 4, b.size() - (at + 8));
    at += 8 + size + (size & 1);
  }
  return cut;
}

uint32_t Little16(const unsigned char* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

// An extended module whose patterns, instruments or samples run past the end of the
// file: the player plays what there is of it, with parts missing. The walk takes
// steps in proportion to the file, whatever its counts claim: an instrument that
// ends where it began leaves every later one the same, and samples whose headers
// take no room all read one length.
bool ModuleCutShort(const std::vector<unsigned char>& b) {
  static const char kXm[] = "Extended Module: ";
  const uint64_t size = b.size();
  if (size < 80 || std::memcmp(b.data(), kXm, sizeof kXm - 1) != 0) return false;
  auto fits = [&](uint64_t at, uint64_t n) { return at + n <= size; };
  const uint32_t patterns = Little16(b.data() + 70), instruments = Little16(b.data() + 72);
  uint64_t at = 60 + (uint64_t)Little32(b.data() + 60);
  for (uint32_t i = 0; i < patterns; i++) {
    if (!fits(at, 9)) return true;
    at += (uint64_t)Little32(b.data() + at) + Little16(b.data() + at + 7);
  }
  for (uint32_t i = 0; i < instruments; i++) {
    if (!fits(at, 29)) return true;
    const uint64_t began = at;
    const uint64_t header = Little32(b.data() + at);
    const uint32_t samples = Little16(b.data() + at + 27);
    if (samples == 0) {
      at += header;
    } else {
      if (!fits(at, 33)) return true;
      const uint64_t sampleHeader = Little32(b.data() + at + 29);
      at += header;
      uint64_t data = 0;
      if (sampleHeader == 0) {
        if (!fits(at, 4)) return true;
        data = (uint64_t)samples * Little32(b.data() + at);
      }
      for (uint32_t k = 0; sampleHeader != 0 && k < samples; k++) {
        if (!fits(at, 4)) return true;
        data += Little32(b.data() + at);
        at += sampleHeader;
      }
      at += data;
    }
    if (at == began) break;
  }
  return at > size;
}

}  // namespace

bool MixerOpen() {
  BuildPanTable();
  if (deviceOpen) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kMixBufferFrames;
  want.callback = AudioCallback;
  // Without an "obtained" spec SDL converts to whatever the hardware wants, so the
  // callback always sees exactly this format.
  if (SDL_OpenAudio(&want, nullptr) < 0) return false;
  bufferFrames = want.samples > 0 ? want.samples : kMixBufferFrames;
  deviceOpen = true;
  SDL_PauseAudio(0);
  return true;
}

bool MixerIsOpen() { return deviceOpen; }
int MixerBufferFrames() { return bufferFrames; }

void MixerClose() {
  if (deviceOpen) {
    SDL_CloseAudio();
    deviceOpen = false;
  }
  for (Voice& v : voices) {
    v.active = false;
    v.sample = nullptr;
  }
  MixerFreeMusic();
  if (retiring) openmpt_module_destroy(retiring);
  retiring = nullptr;
  retiringDone = true;
  deviceHeld = false;
}

MixerSample* MixerLoadSample(const char* path) {
  FileBytes file;
  const FileReading how = ReadBoundedFile(path, kEffectFileLimit, &file);
  if (how != kFileRead) {
    ReportUnreadFile(path, how, file.error);
    return nullptr;
  }
  if (file.cutShort) return nullptr;
  return MixerDecodeSample(file.bytes, path);
}

MixerSample* MixerDecodeSample(const std::vector<unsigned char>& bytes, const char* path) {
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (bytes.size() > kEffectFileLimit) return nullptr;
  if (WaveCutShort(bytes)) SayOnce("effect", path, "is cut short; what is there of it plays");
  const std::unique_ptr<std::vector<unsigned char>> cut = ClaimsCutToTheFile(bytes);
  const std::vector<unsigned char>& wave = cut ? *cut : bytes;
  SDL_RWops* source = SDL_RWFromConstMem(wave.data(), (int)wave.size());
  if (!source || !SDL_LoadWAV_RW(source, 1, &spec, &data, &length)) return nullptr;
  if (spec.freq <= 0 || spec.freq > 8 * kMixRate || spec.channels < 1 || length == 0) {
    SDL_FreeWAV(data);
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, spec.freq) < 0) {
    SDL_FreeWAV(data);
    return nullptr;
  }
  Uint8* work = (Uint8*)std::malloc((size_t)length * (size_t)(cvt.len_mult > 0 ? cvt.len_mult : 1));
  if (!work) {
    SDL_FreeWAV(data);
    return nullptr;
  }
  std::memcpy(work, data, length);
  SDL_FreeWAV(data);
  int converted = (int)length;
  if (cvt.needed) {
    cvt.buf = work;
    cvt.len = (int)length;
    if (SDL_ConvertAudio(&cvt) < 0) {
      std::free(work);
      return nullptr;
    }
    converted = cvt.len_cvt;
  }
  if (converted < 2) {
    std::free(work);
    return nullptr;
  }
  MixerSample* s = new MixerSample;
  s->frames = (Sint16*)work;
  s->count = converted / 2;
  s->frequency = spec.freq;
  return s;
}

void MixerFreeSample(MixerSample* sample) {
  if (!sample) return;
  Lock();
  for (Voice& v : voices)
    if (v.sample == sample) {
      v.active = false;
      v.sample = nullptr;
    }
  Unlock();
  std::free(sample->frames);
  delete sample;
}

int MixerSampleFrequency(const MixerSample* sample) { return sample ? sample->frequency : 0; }
int MixerSampleFrames(const MixerSample* sample) { return sample ? sample->count : 0; }

int MixerPlaySample(MixerSample* sample, bool paused) {
  if (!sample || !deviceOpen) return -1;  // silent without a device
  BuildPanTable();
  Lock();
  int chosen = -1;
  for (int i = 0; i < kMixVoices; i++)
    if (!voices[i].active) {
      chosen = i;
      break;
    }
  if (chosen < 0) {  // every voice busy: the one that has played longest gives way
    chosen = 0;
    for (int i = 1; i < kMixVoices; i++)
      if ((Sint32)(voices[i].started - voices[chosen].started) < 0) chosen = i;
  }
  Voice& v = voices[chosen];
  v.sample = sample;
  v.position = 0;
  v.frequency = sample->frequency;
  v.step = StepFor(sample->frequency);
  v.gainLeft = panLeftGain[kPanCentre];
  v.gainRight = panRightGain[kPanCentre];
  v.paused = paused;
  v.active = true;
  v.generation = nextGeneration;
  nextGeneration = nextGeneration >= (1 << 23) ? 1 : nextGeneration + 1;
  v.started = startCounter++;
  int handle = v.generation * kMixVoices + chosen;
  Unlock();
  return handle;
}

void MixerSetPan(int channel, int pan) {
  if (pan < 0) pan = 0;
  if (pan > 255) pan = 255;
  Lock();
  if (Voice* v = VoiceFor(channel)) {
    v->gainLeft = panLeftGain[pan];
    v->gainRight = panRightGain[pan];
  }
  Unlock();
}

int MixerGetFrequency(int channel) {
  Lock();
  Voice* v = VoiceFor(channel);
  int f = v ? v->frequency : 0;
  Unlock();
  return f;
}

void MixerSetFrequency(int channel, int hertz) {
  if (hertz < 1) hertz = 1;
  if (hertz > 16 * kMixRate) hertz = 16 * kMixRate;
  Lock();
  if (Voice* v = VoiceFor(channel)) {
    v->frequency = hertz;
    v->step = StepFor(hertz);
  }
  Unlock();
}

void MixerSetPaused(int channel, bool paused) {
  Lock();
  if (Voice* v = VoiceFor(channel)) v->paused = paused;
  Unlock();
}

bool MixerIsPlaying(int channel) {
  Lock();
  bool on = VoiceFor(channel) != nullptr;
  Unlock();
  return on;
}

int MixerActiveVoices() {
  Lock();
  int n = 0;
  for (const Voice& v : voices) n += v.active;
  Unlock();
  return n;
}

bool MixerLoadMusic(const char* path) {
  MixerFreeMusic();
  FileBytes file;
  const FileReading how = ReadBoundedFile(path, kSongFileLimit, &file);
  if (how != kFileRead) {
    ReportUnreadFile(path, how, file.error);
    return false;
  }
  if (file.cutShort) {
    SayOnce("song", path, "is too long; the game goes on without it");
    return false;
  }
  return MixerTakeMusic(file.bytes, path);
}

bool MixerTakeMusic(const std::vector<unsigned char>& bytes, const char* path) {
  MixerFreeMusic();
  if (bytes.size() > kSongFileLimit) {
    SayOnce("song", path, "is too long; the game goes on without it");
    return false;
  }
  if (bytes.empty()) {
    SayOnce("song", path, "is empty; the game goes on without it");
    return false;
  }
  // The song's length is never asked for: it is worked out only when a song heard
  // is put back to its top, not at every load (a whole play of the song, which a
  // hostile file can make long).
  static const openmpt_module_initial_ctl kLoad[] = {{"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
  openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), QuietLog, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, kLoad);
  if (!m) {
    SayOnce("song", path, "is not a song the game can play; the game goes on without it");
    return false;
  }
  if (ModuleCutShort(bytes)) SayOnce("song", path, "is cut short; what is there of it plays");
  openmpt_module_set_repeat_count(m, -1);
  Lock();
  music = m;
  musicMoved = false;
  musicGain = 0;
  musicPlaying = false;
  musicPaused = false;
  Unlock();
  return true;
}

void MixerFreeMusic() {
  openmpt_module* old = nullptr;
  openmpt_module* faded = nullptr;
  Lock();
  if (retiring && retiringDone) faded = retiring, retiring = nullptr;
  if (music && musicGain > 0 && deviceOpen) {
    if (retiring) old = retiring;  // a second fade on top of the first: the first goes now
    retiring = music;
    retiringGain = musicGain;
    retiringDone = false;
  } else {
    old = music;
  }
  music = nullptr;
  musicGain = 0;
  musicPlaying = false;
  musicPaused = false;
  Unlock();
  if (old) openmpt_module_destroy(old);
  if (faded) openmpt_module_destroy(faded);
}

bool MixerHasMusic() { return music != nullptr; }

void MixerPlayMusic() {
  Lock();
  if (music) {
    if (musicMoved) openmpt_module_set_position_seconds(music, 0.0);
    musicMoved = false;
    musicPlaying = true;
    musicPaused = false;
  }
  Unlock();
}

void MixerStopMusic() {
  Lock();
  musicPlaying = false;
  Unlock();
}

void MixerSetMusicVolume(int volume) {
  if (volume < 0) volume = 0;
  if (volume > kMusicFullVolume) volume = kMusicFullVolume;
  Lock();
  musicVolume = volume;
  Unlock();
}

void MixerSetMusicSpeed(double factor) {
  if (!(factor > 0.0)) return;
  Lock();
  if (music) openmpt_module_ctl_set_floatingpoint(music, "play.tempo_factor", factor);
  Unlock();
}

void MixerSetMusicPaused(bool paused) {
  Lock();
  musicPaused = paused;
  Unlock();
}

bool MixerMusicPlace(int* order, int* row) {
  Lock();
  bool has = music != nullptr;
  *order = has ? openmpt_module_get_current_order(music) : 0;
  *row = has ? openmpt_module_get_current_row(music) : 0;
  Unlock();
  return has;
}

void MixerRender(Sint16* out, int frames) {
  while (frames > 0) {
    int n = frames < kChunk ? frames : kChunk;
    MixChunk(out, n);
    out += 2 * n;
    frames -= n;
  }
}

void MixerHoldDevice(bool hold) {
  Lock();
  deviceHeld = hold;
  Unlock();
}
