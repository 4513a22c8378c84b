// The state of the boards and of the match, shared by every game module: the
// grids with their cell codes, the falling pair and state machine of each board,
// who stands on each board, and the chain each player is building.
#pragma once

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
extern signed char grid[2][kGridAcross][kGridDown];
extern signed char suction[2][kGridAcross][kGridDown];
extern signed char charred[2][kGridAcross][kGridDown];
extern signed char glow[2][kGridAcross][kGridDown];

// ---- Per-player state of the falling pair and the board -----------------------------
extern signed char colorA[2], colorB[2];
extern signed char blobX[2], blobY[2], blobR[2];
extern signed char halfway[2], blobSpin[2];
extern signed char speed[2], dropping[2];
extern signed char magic[2], grenade[2];
extern signed char anim[2];
extern signed char role[2];
extern signed char control[2];
extern signed char nextA[2], nextB[2], nextM[2], nextG[2];
extern int blobTime[2];
extern int animTime[2];
extern int chain[2];

extern int shadowDepth[2];  // pixel depth of the falling pair's shadow: 6 falling, down to 0 landed
extern int emotions[2];     // mood of each board
enum { kEmotionNeutral = 0, kEmotionSad = 1, kEmotionHappy = 2, kEmotionPanic = 3 };

// ---- Who stands on each board ------------------------------------------------------
// One row of the character table: who stands on a board at a level.
struct CharacterGlow {
  short glowColor;   // 15-bit 5-5-5 colour; the sign bit picks the heavy table; 0 = none
  short glowPeriod;  // ticks per glow frame
};

struct Character {
  short picture;          // stage number; -1 = no character here
  short intellect;        // search breadth of the computer; also its fast-drop chance in percent
  short zapStyle;         // vaporize animation style 0..4
  short openingShape[6];  // target landing row per column early in a round
  short speedNormal;      // ticks between the computer's moves
  short speedRush;        // ticks between the computer's moves when it hurries
  short music;            // music id of the stage
  short dropSpeed;        // ticks per half-cell fall step
  CharacterGlow glow[2];  // the two portrait glows
  short hints;            // 1 = board hints for this player
};
static_assert(sizeof(Character) == 36, "a character record is eighteen 16-bit fields");

extern Character character[2];  // the characters of this round, one per board
extern int level;               // 1..12 opponents, 13 = all beaten, 14 = tutorial or default replay
extern int players;             // keyboard players in this game
extern int credits;             // plays left in a one-player game
extern int difficulty[2];       // 50, 70, 90 or 110, chosen in the two-player game
extern int startTime;           // game tick at which the round began
extern int messageTime;         // game tick of the round's last message

// ---- The chain each player is building ---------------------------------------------
constexpr int kNameSize = 40;  // bytes of a stored name, terminator included

// A chain as it started: the board before the pair landed, the pair, where it went.
struct Combo {
  signed char board[kGridAcross][kGridDown];
  signed char colorA;
  signed char colorB;
  signed char magic;
  signed char grenade;
  signed char level;
  signed char blobX;
  signed char blobR;
  signed char player;
  int32_t value;  // at byte 88, after two zero padding bytes
  char name[kNameSize];
};
static_assert(sizeof(Combo) == 132, "a combo record is 132 bytes");

extern Combo potentialCombo[2];  // the chain each player is building

