// Music: one looping module at a time, muted by volume so it keeps its place,
// sped up while the left board is about to overflow.
#pragma once

#include "foundation/sounds.h"

// Music is audible; toggled in the pause menu and kept in the preferences.
extern bool musicOn;
// Id of the last song successfully started (0..14), -1 before any.
extern int musicSelection;
// The song has been sped up by FastMusic.
extern bool musicFast;


// Stops and frees the current song, then loads and starts song `which` (mod_128 ..
// mod_142) looping at volume 192, or 0 when `musicOn` is false. Ids below 0 or above
// 14 leave silence; a missing song is silent too.
void ChooseMusic(short which);

// Mutes (false) or unmutes (true) the current song without stopping it.
void EnableMusic(bool on);

// Speeds the current song up by 1.3, once.
void FastMusic();

// Brings the current song back to normal speed.
void SlowMusic();

// Pauses and resumes the current song where it stands.
void PauseMusic();
void ResumeMusic();
