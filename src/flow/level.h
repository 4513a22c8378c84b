// Games and rounds as the screen shows them: the windows of each kind of game, the
// stage's pictures and music, the difficulty pickers, the stage-number window, and
// the screens that follow a round's end. The rules of it are in flow/rounds.
#pragma once

#include "board/state.h"
#include "flow/rounds.h"
#include "foundation/MTypes.h"

extern MRect stageWindowZRect, stageWindowRect;

// A new game: its windows placed, and who steers each board (flow/rounds).
void InitGame(int control0, int control1);
// Deals the round and puts up its stage, its music and, in the two-player game, the
// difficulty pickers.
void BeginRound(bool newMusic);
// The pickers set up and drawn.
void InitDifficulty();
void DrawDifficultyPicker(int p);
// A board whose picker closed in its step gets its own face back.
void ShowClosedPicker(int p);
void PrepareStageGraphics(int stage);
void InitStage();
void DrawStage();
void ShowGameOverScreen();
void TotalVictory();
// What follows the end of a round, once its pictures have played.
void HandleRoundLost(int player);
// The lost round played again: its score taken back, the round begun afresh.
void TakeBackTheRound();
void HandleRoundWon(int player);
