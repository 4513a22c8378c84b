// Sound effects on top of our sound layer.

#include "audio/fmodsoundfx.h"

#include <cstdio>
#include <string>

#include "audio/mixer.h"
#include "foundation/ending.h"
#include "foundation/error.h"
#include "foundation/files.h"

bool soundOn = true;
bool stereoSidesSwapped = false;

static MixerSample* sound[kNumSounds];

void InitSound() {
  // No device: the game runs silent, and the player's switches stay as saved.
  if (!MixerOpen()) return;
  // A fatal error ends the process with the sound closed, as every other way out does.
  errorLastWords = ShutDownSound;
  for (int index = 0; index < kNumSounds; index++) {
    const char* path = QuickResourceName("snd", 128 + index, ".wav");
    sound[index] = MixerLoadSample(path);
    if (sound[index]) continue;
    if (!FileExists(path)) Error("InitSound: files are missing");
    static std::string message;
    message = std::string("InitSound: the effect ") + path + " is unreadable";
    Error(message.c_str());
  }
}

void ShutDownSound() {
  MixerClose();
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PlayMono(short which) {
  if (!soundOn || which < 0 || which >= kNumSounds) return;
  MixerPlaySample(sound[which], false);
}

void PlayStereo(short player, short which) { PlayStereoFrequency(player, which, 0); }

void PlayStereoFrequency(short player, short which, short freq) {
  if (!soundOn || which < 0 || which >= kNumSounds) return;
  int channel = MixerPlaySample(sound[which], true);
  if (channel < 0) return;
  MixerSetPan(channel, (player != 0) != stereoSidesSwapped ? kPanRight : kPanLeft);
  MixerSetFrequency(channel, MixerGetFrequency(channel) * (16 + freq) / 16);
  MixerSetPaused(channel, false);
}

void UpdateSound() {}
