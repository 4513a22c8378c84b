// The piece generator: which colours a round plays with, each pair's colours,
// the magic candy and the bomb. Each player draws from a private stream that
// starts equal for both, so both boards receive the same pairs.
#pragma once

#include <cstdint>

extern int32_t randomSeed[2];    // private generator state per player
extern int32_t pieceCount[2];    // pairs drawn this round (counted by GetGrenade)
extern int32_t grenadeTimer[2];  // pair count of each player's next bomb
extern int32_t pieceMap[7];      // shuffled colours 1..7; the first numPieces are in play
extern int32_t numPieces;        // colours in play, 3 to 7

// While set, a round's streams start from this instead of the millisecond counter
// (an online match starts both games' streams alike).
extern int32_t (*pieceSeedHook)();

void InitRandom(int colours);
int GetPiece(int p);
bool GetMagic(int p);
bool GetGrenade(int p);
void AddExtraPiece();
// A falling magic candy takes the next colour (called on each animation step).
void HandleMagic(int p);
