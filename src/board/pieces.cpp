/*
 * Deals colours, magic and bombs for each pair. Colour and magic draws both advance the player's
 * own stream, so the two players' pairs match only while both make the same draws in the same
 * order.
 */
#include "board/pieces.h"

#include "board/state.h"
#include "foundation/random.h"

int32_t (*pieceSeedHook)() = nullptr;

// Runs one draw of the shared generator on player p's own stream.
static int DrawFromStream(int p, int n) {
  // The shared seed is put back afterwards, so a player's draw does not disturb other users of the
  // generator.
  const uint32_t saved = internalRandomSeed;
  internalRandomSeed = static_cast<uint32_t>(randomSeed[p]);
  const int value = RandomBefore(n);
  randomSeed[p] = static_cast<int32_t>(internalRandomSeed);
  internalRandomSeed = saved;
  return value;
}

void InitRandom(int colours) {
  numPieces = colours;
  const int32_t seed = pieceSeedHook ? pieceSeedHook() : 1;
  randomSeed[0] = randomSeed[1] = seed;
  for (int p = 0; p < 2; p++) {
    pieceCount[p] = 0;
    grenadeTimer[p] = 40;
  }
  for (int i = 0; i < 7; i++) pieceMap[i] = i + 1;
  for (int i = 0; i < 7; i++) {
    // The shuffle draws from the shared generator, leaving both player streams at their common
    // start.
    const int j = RandomBefore(7);
    const int32_t t = pieceMap[i];
    pieceMap[i] = pieceMap[j];
    pieceMap[j] = t;
  }
}

int GetPiece(int p) {
  int n = numPieces;
  if (n < 1) n = 1;
  if (n > 7) n = 7;
  return pieceMap[DrawFromStream(p, n)];
}

bool GetMagic(int p) { return DrawFromStream(p, 19) == 0; }

bool GetGrenade(int p) {
  pieceCount[p]++;
  if (pieceCount[p] != grenadeTimer[p]) return false;
  const uint32_t t = static_cast<uint32_t>(grenadeTimer[p]);
  // Bombs come with pairs 40, 100 and 250: 40 + 120 / 2 = 100, then 100 + 300 / 2 = 250.
  grenadeTimer[p] = static_cast<int32_t>(t + (3u * t) / 2u);
  return true;
}

void AddExtraPiece() {
  if (numPieces < 7) numPieces++;
}

void HandleMagic(int p) {
  if (!magic[p]) return;
  colorA[p]++;
  if (colorA[p] > kLastColor) colorA[p] = kFirstColor;
}
