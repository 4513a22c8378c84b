// The state of the boards and of the match, shared by every game module: the
// grids with their cell codes, the falling pair and state machine of each board,
// who stands on each board, and the chain each player is building.
#pragma once

#include "foundation/match.h"

#include <cstdint>

#include "foundation/MTypes.h"

// ---- Cell codes (the board's geometry is in foundation/MTypes.h) --------------------

enum {
  kEmpty = 0,
  kFirstColor = 1,
  kLastColor = 7,
  kGrenadeTop = 8,
  kGrenadeBottom = 9,
  kGray = 10
};

// Cells of one board whose look a step changed, for the screen to draw them again.
struct CellMask {
  bool cell[kGridAcross][kGridDown];
};

// What a board's step changed of its look, for the screen to draw after the step and
// then forget: the cells to draw again as they stand, and the half step of settling
// candies (drawn half a cell lower while the board itself has not changed yet).
extern CellMask cellsToShow[2];
extern bool halfStepToShow[2];
void MarkCellToShow(int p, int x, int y);

// A settled candy's squash after landing: `suction` runs from kSquashFirst through
// kSquashLast + 1, a step each even half step of settling.
constexpr int kSquashFirst = 28;
constexpr int kSquashLast = 35;

// Join masks kept in `suction` for a settled candy.
enum { kNoSuction = 0, kJoinUp = 1, kJoinRight = 2, kJoinDown = 4, kJoinLeft = 8 };

// Where B sits relative to the pivot A.
enum { kBlobRight = 0, kBlobBelow = 1, kBlobLeft = 2, kBlobAbove = 3 };

// Who steers a board.
enum { kPlayerControl = 0, kAIControl = 1, kNobodyControl = 2, kAutoControl = 3 };

// The board's state machine.
enum {
  kFalling = 0,
  kRetrieveBlobs = 1,
  kPlaceBlobs = 2,
  kJiggleBlobs = 3,
  kFastJiggleBlobs = 4,
  kLockdownBlobs = 5,
  kDropBlobs = 6,
  kZapBlobs = 7,
  kKillBlobs = 8,
  kDropGrays = 9,
  kLosing = 10,
  kWinning = 11,
  kChooseDifficulty = 12,
  kWaitForDifficulty = 13,
  kIdle = 14,
  kWaitForRetrieve = 15
};

// ---- The boards (indexed [player][column][row]) ------------------------------------
inline auto& grid = match.grid;
inline auto& suction = match.suction;
inline auto& charred = match.charred;
inline auto& glow = match.glow;

// ---- Per-player state of the falling pair and the board -----------------------------
inline auto& colorA = match.colorA;
inline auto& colorB = match.colorB;
inline auto& blobX = match.blobX;
inline auto& blobY = match.blobY;
inline auto& blobR = match.blobR;
inline auto& halfway = match.halfway;
inline auto& blobSpin = match.blobSpin;
inline auto& speed = match.speed;
inline auto& dropping = match.dropping;
inline auto& magic = match.magic;
inline auto& grenade = match.grenade;
inline auto& anim = match.anim;
inline auto& role = match.role;
inline auto& control = match.control;
inline auto& nextA = match.nextA;
inline auto& nextB = match.nextB;
inline auto& nextM = match.nextM;
inline auto& nextG = match.nextG;
inline auto& blobTime = match.blobTime;
inline auto& animTime = match.animTime;
inline auto& chain = match.chain;

inline auto& shadowDepth = match.shadowDepth;  // pixel depth of the falling pair's shadow: 6 falling, down to 0 landed
inline auto& emotions = match.emotions;  // mood of each board
enum { kEmotionNeutral = 0, kEmotionSad = 1, kEmotionHappy = 2, kEmotionPanic = 3 };

// ---- Who stands on each board (its record is in foundation/match.h) --------------
inline auto& character = match.character;  // the characters of this round, one per board
inline auto& level = match.level;  // 1..12 opponents, 13 = all beaten, 14 = tutorial or default replay
inline auto& players = match.players;  // keyboard players in this game
inline auto& credits = match.credits;  // plays left in a one-player game
inline auto& difficulty = match.difficulty;  // 50, 70, 90 or 110, chosen in the two-player game
inline auto& startTime = match.startTime;  // game tick at which the round began
inline auto& messageTime = match.messageTime;  // game tick of the round's last message

// ---- The chain each player is building (its record is in foundation/match.h) -----
inline auto& potentialCombo = match.potentialCombo;  // the chain each player is building

