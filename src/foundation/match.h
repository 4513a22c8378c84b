// The match: everything the game's rules read and write for both boards and for the
// game around them, in one value. The boards and their masks, the falling pairs and
// each board's state machine with its timers, the pieces to come and their streams,
// the scores, the grays on their way, the chain and the combo being built, the
// round's end, the computer's aim and pace, the keys' repeat, the tutorial's script
// and its balloon, the game's level and difficulty, and the rules' random source.
//
// It holds no surface, no sound and no pointer to either: a copy is a saved match,
// copying it back restores the match, and its bytes are its digest. What only shows
// (the next windows' wobble, the portrait, the window places) lives with the drawing.
//
// Every module reads and writes its part through the names it has always used: each
// header binds those names to the fields here.
#pragma once

#include <climits>
#include <cstdint>
#include <type_traits>

#include "foundation/MTypes.h"

struct AutoPattern;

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
  signed char unused[2];  // zero: the value starts at byte 88
  int32_t value;
  char name[kNameSize];
};
static_assert(sizeof(Combo) == 132, "a combo record is 132 bytes");

constexpr int kBalloonMsgSize = 256;
constexpr int kZapScoreSize = 20;

// No field is followed by padding, so the bytes of two equal matches are equal.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct Match {
  // ---- The boards, indexed [player][column][row] ----
  signed char grid[2][kGridAcross][kGridDown];
  signed char suction[2][kGridAcross][kGridDown];
  signed char charred[2][kGridAcross][kGridDown];
  signed char glow[2][kGridAcross][kGridDown];
  signed char death[2][kGridAcross][kGridDown];  // cells vaporizing, and how

  // ---- Each board's falling pair and state machine ----
  signed char colorA[2], colorB[2];
  signed char blobX[2], blobY[2], blobR[2];
  signed char halfway[2], blobSpin[2];
  signed char speed[2], dropping[2];
  signed char magic[2], grenade[2];
  signed char anim[2];
  signed char role[2];
  signed char control[2];
  signed char nextA[2], nextB[2], nextM[2], nextG[2];
  bool moveQuick[2];  // the computer steers at its quick pace
  signed char pairLook[2];  // how the falling pair is shown: 0 not at all, else its look set + 1
  int blobTime[2];
  int animTime[2];
  int chain[2];
  int shadowDepth[2];
  int emotions[2];

  // ---- The pieces to come ----
  int32_t randomSeed[2];    // each player's private piece stream
  int32_t pieceCount[2];
  int32_t grenadeTimer[2];
  int32_t pieceMap[7];
  int32_t numPieces;

  // ---- The scores ----
  int score[2];
  int displayedScore[2];
  int roundStartScore[2];
  int scoreTime[2];

  // ---- The tweening of the pairs' moves ----
  int xTweak[2], xDirection[2], xTweakTime[2];
  int yTweak[2], yTweakTime[2];
  int rTweak[2], rTweakTime[2];
  int lastShadow[2];
  int pairLooks[2];  // how many times the pair's look was posted

  // ---- Chains: the vaporizing groups, their score popups and the bombs ----
  int zapIteration[2];
  char zapScore[2][kZapScoreSize];
  MPoint zapScorePt[2];
  int zapScoreWidth[2];
  int zapScoreR[2], zapScoreG[2], zapScoreB[2];
  int zapScoreFrame[2];
  int grenadeFrame[2] = {15, 15};
  MRect grenadeRect[2];

  // ---- Grays on their way ----
  int unallocatedGrays[2];
  int lockGrays[2];
  int grays[2][kGridAcross];
  int grayAir[2][kGridAcross];
  int rowBounce[2][kGridAcross] = {{-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}};
  int splat[2][kGridAcross];
  int blinkTime[2];
  int blinkStage[2];
  int grayMonitor[2];  // the debt each gray monitor shows, as it was when last counted
  int grayCounts[2];   // how many times it was counted for the monitor

  // ---- Hints and idle effects ----
  int hintTime[2];
  int fadeCharTime[2];
  int boredTime[2];
  int hintGlow;

  // ---- The round's end ----
  int loseTime;
  int loseStage;
  float last[6];
  int winTime;
  int winStage;
  int endTime;

  // ---- Steering: the computer's aim and pace, the keys' repeat ----
  int destinationX[2];
  int destinationR[2];
  int timeAI[2];
  int timeMove[2];

  // ---- The tutorial's script and its balloon ----
  int tutorialTime;
  const AutoPattern* autoPattern;
  char* balloonChar;  // into balloonMsg, or null
  char balloonMsg[kBalloonMsgSize];
  MPoint balloonPt;
  int balloonTime = INT_MAX;

  // ---- The game around the rounds ----
  Character character[2];
  int level = 1;
  int players = 1;
  int credits = 0;
  int difficulty[2] = {90, 90};
  int startTime;
  int messageTime;
  Combo potentialCombo[2];
  uint32_t internalRandomSeed = 1;  // the rules' random source

  // ---- The keys: how many frames each key of each set has been held ----
  // Last, so a digest of what a frame changed can leave it out: it counts frames,
  // not ticks, and only its first frame acts.
  short hitKey[2][4];
};
#pragma GCC diagnostic pop
static_assert(std::is_trivially_copyable<Match>::value, "saving a match is a copy");

extern Match match;

// A digest of the match's bytes, the same on every machine: its pointers are taken as
// where they point (the balloon's character as its place in the message), not as
// addresses.
uint64_t DigestMatch(const Match& m);
// Whether two matches agree in everything but the keys' hold counters.
bool SameMatchButKeys(const Match& a, const Match& b);
