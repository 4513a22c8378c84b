// The opponent's portrait between the boards: its faces, glows and moods, drawn from
// the mood of the computer's board (emotions, board/state.h).
#pragma once

#include "foundation/MTypes.h"

constexpr int kOpponentFrames = 15;
constexpr int kOpponentSize = 64;


struct SDL_Surface;
// The portrait's pictures, kept by this module and read by the tests: the 15 faces,
// 64 x 64 side by side; their 3 rows of 15 masks (panic glow, glow 1, glow 2); and
// the face as it is composed to be shown.
void GetOpponentSurfaces(SDL_Surface** faces, SDL_Surface** masks, SDL_Surface** shown);
extern MRect opponentWindowZRect;
extern MRect opponentWindowRect;
extern int opponentMood;   // animation state 0..7
extern int opponentFrame;  // face shown, 0..14
extern int opponentTime;   // tick of the next change of state
extern int glowTime[2], glowFrame[2];
extern int panicTime, panicFrame;

void InitOpponent();
void BeginOpponent(int stage);
void UpdateOpponent();
void DrawFrozenOpponent();
// Grays landed on the opponent's board: the angry face for a second.
void OpponentPissed();
// 1: start talking; 0: stop; other values are ignored.
void OpponentChatter(unsigned char on);
