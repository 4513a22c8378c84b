// The computer opponent: where each pair should go, and steering it there.
// The scratch-board evaluation also picks the colour of a landing magic candy.
#pragma once

#include "foundation/match.h"

#include "board/state.h"

inline auto& destinationX = match.destinationX;  // target column of the pivot candy
inline auto& destinationR = match.destinationR;  // target rotation (kBlobRight ... kBlobAbove)
inline auto& timeAI = match.timeAI;  // game tick of the next steering step
inline auto& moveQuick = match.moveQuick;  // steer at the character's quick pace
extern signed char tempGrid[kGridAcross][kGridDown];  // the shared scratch board

// Fixes the target of the pair just fetched.
void ChooseAIDestination(int player);
// One steering step of a falling computer pair, when due.
void AIControl(int player);
// Value of landing the pair at column / rotation.
int TestAIDestination(int player, int column, int rotation);
// Runs the chain on tempGrid; returns its number of links.
int TestTemporaryGrid();
// Empties the group of `colour` at (x, y) and the grays touching it.
void QuickRemove(signed char grid[kGridAcross][kGridDown], int x, int y, int colour);
// Static value of tempGrid.
int ScoreTemporaryGrid();
// Best colour 1..7 for a magic candy landing at (x, y).
int BestColor(int player, int x, int y);
// Mood of a player from the two boards: panic, happy, sad or neutral (kEmotion...).
int DetermineEmotion(int player);
