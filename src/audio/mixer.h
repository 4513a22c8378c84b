// Our own small sound layer: one SDL audio device, a mixer of effect voices and one
// music module rendered by libopenmpt. Every call comes from the main thread and
// holds the device lock only for the moment it changes shared state.
#pragma once

#include <SDL.h>

#include <vector>

constexpr int kMixRate = 44100;       // frames per second, stereo
constexpr int kMixBufferFrames = 1024;  // the callback's buffer: the latency of a play call
constexpr int kMixVoices = 64;        // effect voices mixed at once
constexpr int kPanLeft = 0;
constexpr int kPanCentre = 128;
constexpr int kPanRight = 255;
constexpr int kMusicFullVolume = 256;  // music volume scale; 192 is the game's "on"

struct MixerSample;  // a decoded effect: mono 16-bit at its own rate

// Opens the device (44100 Hz stereo 16-bit, <= 1024 frames per callback) and starts it.
// Returns false and leaves the layer silent when no device opens.
bool MixerOpen();
bool MixerIsOpen();
// Frames per callback that the device actually gave.
int MixerBufferFrames();
// Stops and closes the device, frees every voice and the song; samples stay valid.
void MixerClose();

// Decodes a WAV file once and converts it to the mixer's format. Null if unreadable.
MixerSample* MixerLoadSample(const char* path);
// The decoding half of MixerLoadSample: an effect from the bytes of its file (named
// `path` in what it says), held to the same bounds.
MixerSample* MixerDecodeSample(const std::vector<unsigned char>& bytes, const char* path);
void MixerFreeSample(MixerSample* sample);
int MixerSampleFrequency(const MixerSample* sample);  // its own rate in Hz
int MixerSampleFrames(const MixerSample* sample);

// Starts a sample on a free voice (or the oldest one when all are busy), centred at
// its own rate, paused or not. Returns the channel handle, or -1 (also when no device
// is open: the layer is silent).
int MixerPlaySample(MixerSample* sample, bool paused);
// Channel calls on a handle whose voice has finished or been reused do nothing.
void MixerSetPan(int channel, int pan);  // 0 hard left .. 255 hard right
int MixerGetFrequency(int channel);      // Hz, 0 for a stale handle
void MixerSetFrequency(int channel, int hertz);
void MixerSetPaused(int channel, bool paused);
bool MixerIsPlaying(int channel);
int MixerActiveVoices();

// The one music module; its volume glides to each new setting over 256 frames (6 ms),
// so muting, pausing, stopping and freeing never click. Loading reads and parses the file on the calling thread, then
// swaps the song in stopped; a file that is not a module leaves no song and returns false.
bool MixerLoadMusic(const char* path);
// The parsing half of MixerLoadMusic: the song from the bytes of its file.
bool MixerTakeMusic(const std::vector<unsigned char>& bytes, const char* path);
void MixerFreeMusic();
bool MixerHasMusic();
void MixerPlayMusic();                   // starts the loaded song, looping forever
void MixerStopMusic();
void MixerSetMusicVolume(int volume);    // 0 .. 256, applied as the song is mixed
void MixerSetMusicSpeed(double factor);  // tempo factor, 1.0 normal
void MixerSetMusicPaused(bool paused);
// Where the song stands: its order and row. False without a song.
bool MixerMusicPlace(int* order, int* row);

// Mixes `frames` stereo frames into `out` (interleaved left, right): the audio
// callback's work. Tests and benchmarks call it with the device held (MixerHoldDevice)
// to hear exactly what the player would.
void MixerRender(Sint16* out, int frames);
// Holds (true) or lets go (false) of the device's own callback, so that only
// MixerRender calls consume the mix.
void MixerHoldDevice(bool hold);
