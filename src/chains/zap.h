// Finding groups, scoring the links of a chain, and the steps of the vaporize
// animation (flashing, popping, the score popup and the bomb's blast), which the
// screen draws (show/vaporize.h).
#pragma once

#include "board/state.h"
#include "foundation/match.h"

#include "foundation/MTypes.h"

struct Combo;

constexpr int kVaporizing = 37;  // suction mark of a candy in a vaporizing group
constexpr int kGrayFading = 1;   // suction mark of a gray fading with a group
constexpr int kAnimFrames = 20;  // frames of a cell's vaporizing
constexpr int kPopupFrames = 36;  // frames of the score popup, its clean-up the last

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
// The widths of the popup's glyphs in pixels by character byte, which keep the popup
// inside the board: the start-up gives them once the popup's font is loaded. All 0,
// the popup has no width.
extern int popupGlyphWidths[256];

// The bomb's blast picture: frame 0..13 playing, 14 clean-up, 15 idle.
inline auto& grenadeFrame = match.grenadeFrame;
inline auto& grenadeRect = match.grenadeRect;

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

// What a vaporize step leaves for the screen, drawn after the board's step and then
// forgotten: the cells it moved on, and the blast's and the popup's frames before it.
struct ZapStep {
  bool taken;
  CellMask cells;
  int grenadeFrame;
  int popupFrame;
};
extern ZapStep zapStepToShow[2];

// The vaporize state, one animation step per tick: it ends with the first step in
// which no cell, no popup and no blast had a frame left to show.
void KillBlobs(int player);
