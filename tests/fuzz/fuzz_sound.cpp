// Effects and songs through the sound layer: a file of any bytes in place of an
// effect or a song either loads and plays or leaves silence, never a crash.
#include <cstring>
#include <string>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "audio/mixer.h"
#include "foundation/files.h"
#include "fuzzsupport.h"

namespace {

Sint16 mix[2 * 2048];

void Render(int buffers) {
  for (int i = 0; i < buffers; i++) MixerRender(mix, 2048);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGame();
  MixerHoldDevice(true);
  return 0;
}

// Input: a byte choosing an effect (even) or a song (odd), then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool song = data[0] & 1;
  const int which = (data[0] >> 1) % (song ? kNumSongs : kNumSounds);
  data++;
  size--;
  if (song) {
    const std::string name = "mod_" + std::to_string(128 + which);
    PutDataFile(name, data, size);
    ChooseMusic((short)which);
    FastMusic();
    Render(2);
    SlowMusic();
    PauseMusic();
    Render(1);
    ResumeMusic();
    Render(2);
    ChooseMusic(kNoMusic);
    RestoreDataFile(name);
  } else {
    const std::string name = "snd_" + std::to_string(128 + which) + ".wav";
    PutDataFile(name, data, size);
    MixerSample* sample = MixerLoadSample(QuickResourceName("snd", 128 + which, ".wav"));
    if (sample) {
      FuzzCheck(MixerSampleFrames(sample) >= 0 && MixerSampleFrequency(sample) > 0, "a loaded effect has a rate");
      for (int freq = -15; freq <= 48; freq += 21) {
        int channel = MixerPlaySample(sample, true);
        if (channel < 0) continue;
        MixerSetPan(channel, freq < 0 ? kPanLeft : kPanRight);
        MixerSetFrequency(channel, MixerGetFrequency(channel) * (16 + freq) / 16);
        MixerSetPaused(channel, false);
      }
      Render(3);
      MixerFreeSample(sample);  // silences the voices still playing it
      FuzzCheck(MixerActiveVoices() == 0, "a freed effect plays on no voice");
    }
    RestoreDataFile(name);
  }
  return 0;
}
