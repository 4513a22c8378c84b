// Sound effects: seventeen short samples, played centred or panned hard to the
// side of the board they belong to, optionally pitched up in sixteenths.
#pragma once

#include "foundation/sounds.h"

// Effects are played; toggled in the pause menu and kept in the preferences.
extern bool soundOn;
extern bool stereoSidesSwapped;  // board 0 is heard on the right (its view is mirrored)


// Opens the audio device and loads the seventeen effects, snd_128.wav .. snd_144.wav.
// A missing effect is fatal ("InitSound: files are missing"), and so is one that is
// there but unreadable ("InitSound: the effect <path> is unreadable").
// Without an audio device the game runs silent and both switches keep their values.
void InitSound();

// Closes the mixer (its voices and the song) and then the audio device, so that no
// sound thread is left running while the process ends. Every way out of the game
// calls it; afterwards the play calls are silent.
void ShutDownSound();

// Plays an effect centred, if `soundOn`.
void PlayMono(short which);

// Plays an effect on the side of `player`'s board (0 left, 1 right), if `soundOn`.
void PlayStereo(short player, short which);

// As PlayStereo, at (16 + freq) / 16 of the effect's own rate: higher by sixteenths.
void PlayStereoFrequency(short player, short which, short freq);

// Called once per frame by the main loop.
void UpdateSound();
