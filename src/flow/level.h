// Kinds of game, levels and the character table, rounds, and the
// difficulty choice that opens every round of the two-player game.
#pragma once

#include "board/state.h"
#include "foundation/MTypes.h"

constexpr int kCharacterRows = 15;  // levels 0..14; 0 and 13 are end markers, 14 the tutorial
extern const Character characterTable[kCharacterRows];

extern MRect stageWindowZRect, stageWindowRect;

// A game starts from a fresh match that keeps only the rules' random source and the
// difficulties, so that nothing an earlier game left behind reaches it.
void BeginFreshMatch();
void InitGame(int control0, int control1);
bool InitCharacter(int p, int row);
void BeginRound(bool newMusic);
void IncrementLevel();
int SelectRandomLevel();
void InitDifficulty();
void ChooseDifficulty(int p);
void PrepareStageGraphics(int stage);
void InitStage();
void DrawStage();
void ShowGameOverScreen();
void TotalVictory();
// What follows the end of a round, once its pictures have played.
void HandleRoundLost(int player);
// What a lost round takes from the match before any screen shows: a credit of the
// player's one-player game.
void CountLostRound(int player);
// The lost round played again: its score taken back, the round begun afresh.
void TakeBackTheRound();
void HandleRoundWon(int player);
