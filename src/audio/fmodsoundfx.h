// Sound effects: seventeen short samples, played centred or panned hard to the
// side of the board they belong to, optionally pitched up in sixteenths.
#pragma once

// Effects are played; toggled in the pause menu and kept in the preferences.
extern bool soundOn;
extern bool stereoSidesSwapped;  // board 0 is heard on the right (its view is mirrored)

// Sound effect ids (the second argument of the play calls).
enum {
  kShiftSound = 0,        // the falling pair moves a column
  kRotateSound = 1,       // the pair turns
  kPlaceSound = 2,        // the pair touches down; a character typed in name entry
  kZapSound = 3,          // a link of a chain vaporizes; a name accepted
  kGraySound = 4,         // a row of gray candies lands
  kBlastSound = 5,        // a bomb goes off; a line of the round-end tally
  kGrayDropSound = 6,     // a chain ends and grays start to drop
  kDifficultySound = 7,   // a player takes a difficulty
  kLoseSound = 8,         // the left player loses a round
  kWinSound = 9,          // the left player wins a round
  kBonusPieceSound = 10,  // a new pair holds a magic candy or a bomb
  kDialogSound = 11,      // a dialog opens
  kGameStartSound = 12,   // a game starts from the start menu
  kClickSound = 13,       // a dialog item is chosen, a setting toggled, a character erased
  kLevelUpSound = 14,     // the one-board game reaches the next stage
  kNoticeSound = 15,      // a new best combo; the continue countdown ticks
  kNumSounds = 17         // id 16 is loaded with the others and never played
};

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
