// The rules of games and rounds: the character table, who stands on each board, the
// deal of a round, the levels, and the difficulty choice that opens every round of the
// two-player game. Nothing here draws or sounds; flow/level shows it.
#pragma once

#include "board/state.h"

constexpr int kCharacterRows = 15;  // levels 0..14; 0 and 13 are end markers, 14 the tutorial
extern const Character characterTable[kCharacterRows];

// A game starts from a fresh match that keeps only the rules' random source and the
// difficulties, so that nothing an earlier game left behind reaches it.
void BeginFreshMatch();
// Who steers each board, the scores, the level and the credits of a new game.
void SetUpGame(int control0, int control1);
bool InitCharacter(int p, int row);
// The chains each player builds start empty.
void InitPotentialCombos();
// Deals a round at the game clock as it stands: characters, piece streams, empty
// boards and the timers; false when no stage is left. A round of the two-player game
// then opens with the difficulty pickers.
bool DealRound();
void IncrementLevel();
int SelectRandomLevel();
// The difficulty pickers: the candy of each board stands over its difficulty's
// column between two gray blocks until the time is up.
void SetUpDifficultyPickers();
void ChooseDifficulty(int p);
// Which board's picker closed in its last step, for the screen to put the board back
// and then forget.
extern bool pickerClosedToShow[2];
// What a lost round takes from the match before any screen shows: a credit of the
// player's one-player game.
void CountLostRound(int player);
