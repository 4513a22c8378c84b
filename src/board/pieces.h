// The piece generator: which colours a round plays with, each pair's colours,
// the magic candy and the bomb. Each player draws from a private stream that
// starts equal for both, so both boards receive the same pairs.
#pragma once

#include "foundation/match.h"

#include <cstdint>

inline auto& randomSeed = match.randomSeed;  // private generator state per player
inline auto& pieceCount = match.pieceCount;  // pairs drawn this round (counted by GetGrenade)
inline auto& grenadeTimer = match.grenadeTimer;  // pair count of each player's next bomb
inline auto& pieceMap = match.pieceMap;  // shuffled colours 1..7; the first numPieces are in play
inline auto& numPieces = match.numPieces;  // colours in play, 3 to 7

// Where a round's streams start: the application's local games from the
// millisecond counter, an online match alike for both games; 1 while none is set.
extern int32_t (*pieceSeedHook)();

void InitRandom(int colours);
int GetPiece(int p);
bool GetMagic(int p);
bool GetGrenade(int p);
void AddExtraPiece();
// A falling magic candy takes the next colour (called on each animation step).
void HandleMagic(int p);
