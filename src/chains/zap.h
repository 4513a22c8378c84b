// Finding groups, scoring the links of a chain, and the vaporize animation
// (flashing, popping, flying chunks, the score popup and the bomb's blast).
#pragma once

#include "foundation/MTypes.h"

struct Combo;
struct VuzodovuRove;

// Per-cell vaporize counter: negative = waiting, 0..19 = animation frame, 20 = cleared.
extern signed char death[2][kGridAcross][kGridDown];
// Links with a group since the pair was fetched; raises the vaporize sound's pitch.
extern int zapIteration[2];

// The score popup of the last link.
extern char zapScore[2][20];
extern MPoint zapScorePt[2];
extern int zapScoreWidth[2];
extern int zapScoreR[2], zapScoreG[2], zapScoreB[2];
extern int zapScoreFrame[2];
extern VuzodovuRove* zapFont;
extern VuzodovuRove* zapOutline;

// The bomb's blast picture: frame 0..13 playing, 14 clean-up, 15 idle.
extern int grenadeFrame[2];
extern MRect grenadeRect[2];

// Chunk offsets of the fan style, by angle and frame.
extern int zapOffsetX[7][20];
extern int zapOffsetY[7][20];

// Group measuring on any board-shaped grid.
int SizeUp(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour);
int GetChainSize(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour);
void CleanSize(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour);
void CleanWithPolish(signed char myGrid[kGridAcross][kGridDown],
                     signed char polish[kGridAcross][kGridDown], int x, int y, int colour);

// One visit of the zap state: find, mark and score the groups of a link.
void ZapBlobs(int player);
// A keyboard player's chain has ended: the game flow keeps it if it is the best.
extern void (*chainEndedHook)(Combo* combo);
void RemoveBlobs(int player, int x, int y, int colour, int delay);
void ZapScoreDisplay(int player, int points, int multiplier, int x, int y, int colour);

// The vaporize state, one animation step per tick.
void KillBlobs(int player);
void InitZapStyle();
void GetZapStyle(int player, MRect* rect, int* colour, int* column, int k, int f, int style);
void DrawChunks(int player, int x, int y, int f, int style);
void CleanChunks(int player, int x, int y, int f, int style);
void DrawSplat(int player, int x, int y, int f);
void CleanSplat(int player, int x, int y, int f);
