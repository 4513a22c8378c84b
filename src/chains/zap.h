// Finding groups, scoring the links of a chain, and the vaporize animation
// (flashing, popping, flying chunks, the score popup and the bomb's blast).
#pragma once

#include "foundation/match.h"

#include "foundation/MTypes.h"

struct Combo;
struct VuzodovuRove;

// Per-cell vaporize counter: negative = waiting, 0..19 = animation frame, 20 = cleared.
inline auto& death = match.death;
// Links with a group since the pair was fetched; raises the vaporize sound's pitch.
inline auto& zapIteration = match.zapIteration;

// The score popup of the last link.
inline auto& zapScore = match.zapScore;
inline auto& zapScorePt = match.zapScorePt;
inline auto& zapScoreWidth = match.zapScoreWidth;
inline auto& zapScoreR = match.zapScoreR;
inline auto& zapScoreG = match.zapScoreG;
inline auto& zapScoreB = match.zapScoreB;
inline auto& zapScoreFrame = match.zapScoreFrame;
extern VuzodovuRove* zapFont;
extern VuzodovuRove* zapOutline;

// The bomb's blast picture: frame 0..13 playing, 14 clean-up, 15 idle.
inline auto& grenadeFrame = match.grenadeFrame;
inline auto& grenadeRect = match.grenadeRect;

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
