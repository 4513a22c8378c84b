// Music on top of our sound layer: one looping song at a time.

#include "audio/fmodmusic.h"

#include "audio/mixer.h"
#include "foundation/files.h"

bool musicOn = true;
int musicSelection = -1;
bool musicFast = false;

constexpr int kMusicOnVolume = 192;
constexpr double kFastSpeed = 1.3;

static bool musicModule = false;  // a song is loaded

static bool SongIsPlaying() { return musicSelection >= 0 && musicSelection < kNumSongs; }

void ChooseMusic(short which) {
  if (SongIsPlaying()) {
    MixerStopMusic();
    MixerFreeMusic();
    musicModule = false;
  }
  if (which < 0 || which >= kNumSongs) return;
  if (!MixerLoadMusic(QuickResourceName("mod", 128 + which, ""))) return;
  musicModule = true;
  MixerSetMusicVolume(musicOn ? kMusicOnVolume : 0);
  MixerPlayMusic();  // a new song starts at its own speed; musicFast stays as it was
  musicSelection = which;
}

void EnableMusic(bool on) {
  if (!musicModule) return;
  MixerSetMusicVolume(on ? kMusicOnVolume : 0);
}

void FastMusic() {
  if (musicModule && !musicFast) {
    MixerSetMusicSpeed(kFastSpeed);
    musicFast = true;
  }
}

void SlowMusic() {
  if (musicModule && musicFast) {
    MixerSetMusicSpeed(1.0);
    musicFast = false;
  }
}

void PauseMusic() {
  if (SongIsPlaying() && musicModule) MixerSetMusicPaused(true);
}

void ResumeMusic() {
  if (SongIsPlaying() && musicModule) MixerSetMusicPaused(false);
}
