// The game's sound effects and songs by id: what the rules ask to hear, and what
// the audio layer plays.
#pragma once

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

constexpr short kNoMusic = -1;  // the id that means silence

// Song ids: 0..11 are the stage songs, picked by the opponent character.
enum {
  kFirstStageMusic = 0,
  kLastStageMusic = 11,
  kCreditsMusic = 12,
  kMenuMusic = 13,
  kEndingMusic = 14,
  kNumSongs = 15
};
