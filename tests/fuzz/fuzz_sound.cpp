// Effects and songs through the sound layer's own decoders, in memory: any bytes in
// place of an effect or a song either load and play or leave silence, never a
// crash. Only the mixer is started (on SDL's dummy device, held so that only this
// target's renders consume the mix); nothing of the game is loaded.
#include <cstring>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "foundation/sounds.h"
#include "fuzzsupport.h"
#include "support/testsupport.h"

namespace {

Sint16 mix[2 * 1024];

void Render(int buffers, int frames) {
  for (int i = 0; i < buffers; i++) MixerRender(mix, frames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHeadlessFuzz();
  if (!MixerOpen()) {
    std::fprintf(stderr, "the mixer does not open on the dummy device\n");
    std::abort();
  }
  MixerHoldDevice(true);
  return 0;
}

// Input: a byte choosing an effect (even) or a song (odd), a song with its top bit
// also put back to its top once heard; then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool song = data[0] & 1;
  const int which = (data[0] >> 1) % (song ? kNumSongs : kNumSounds);
  const std::vector<unsigned char> bytes(data + 1, data + size);
  if (song) {
    const std::string name = "mod_" + std::to_string(128 + which);
    if (MixerTakeMusic(bytes, name.c_str())) {
      // As the game plays a song: started, sped up, slowed, paused and resumed.
      MixerSetMusicVolume(192);
      MixerPlayMusic();
      Render(1, 1024);
      MixerSetMusicSpeed(1.3);
      Render(1, 512);
      MixerSetMusicSpeed(1.0);
      MixerSetMusicPaused(true);
      Render(1, 256);
      MixerSetMusicPaused(false);
      Render(1, 512);
      if (data[0] & 0x80) {
        // Chosen again, as the menu's song is: back to its top.
        MixerPlayMusic();
        Render(1, 256);
      }
      int order = -1, row = -1;
      FuzzCheck(MixerMusicPlace(&order, &row), "a playing song has a place");
      MixerStopMusic();
      MixerFreeMusic();
      FuzzCheck(!MixerHasMusic(), "a freed song is gone");
      Render(1, 512);  // its fade out
    }
  } else {
    const std::string name = "snd_" + std::to_string(128 + which) + ".wav";
    MixerSample* sample = MixerDecodeSample(bytes, name.c_str());
    if (sample) {
      FuzzCheck(MixerSampleFrames(sample) > 0 && MixerSampleFrequency(sample) > 0, "a loaded effect has a rate");
      for (int freq = -15; freq <= 48; freq += 21) {
        int channel = MixerPlaySample(sample, true);
        if (channel < 0) continue;
        MixerSetPan(channel, freq < 0 ? kPanLeft : kPanRight);
        MixerSetFrequency(channel, MixerGetFrequency(channel) * (16 + freq) / 16);
        MixerSetPaused(channel, false);
      }
      Render(2, 1024);
      MixerFreeSample(sample);  // silences the voices still playing it
      FuzzCheck(MixerActiveVoices() == 0, "a freed effect plays on no voice");
    }
  }
  return 0;
}
