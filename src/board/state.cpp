// The state of the boards and of the match.
#include "board/state.h"

// Holds the storage for both boards and the match. Everything without an initializer starts at
// zero, which means empty cells, role kFalling and control kPlayerControl until a game is set up;
// the first index is the player.
signed char grid[2][kGridAcross][kGridDown];
signed char suction[2][kGridAcross][kGridDown];
signed char charred[2][kGridAcross][kGridDown];
signed char glow[2][kGridAcross][kGridDown];

signed char colorA[2], colorB[2];
signed char blobX[2], blobY[2], blobR[2];
signed char halfway[2], blobSpin[2];
signed char speed[2], dropping[2];
signed char magic[2], grenade[2];
signed char anim[2];
signed char role[2];
signed char control[2];
signed char nextA[2], nextB[2], nextM[2], nextG[2];
int blobTime[2];
int animTime[2];
int chain[2];

int shadowDepth[2];
int emotions[2];

Character character[2];
int level = 1;
int players = 1;
int credits = 0;
int difficulty[2] = {90, 90};
int startTime;
int messageTime;

Combo potentialCombo[2];
