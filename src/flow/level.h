// Kinds of game, levels and the character table, rounds, and the
// difficulty choice that opens every round of the two-player game.
#pragma once

#include "foundation/MTypes.h"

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

constexpr int kCharacterRows = 15;  // levels 0..14; 0 and 13 are end markers, 14 the tutorial
extern const Character characterTable[kCharacterRows];

extern int level;          // 1..12 opponents, 13 = all beaten, 14 = tutorial or default replay
extern int players;        // keyboard players in this game
extern int credits;        // plays left in a one-player game
extern int difficulty[2];  // 50, 70, 90 or 110, chosen in the two-player game
extern Character character[2];
extern MRect stageWindowZRect, stageWindowRect;
extern int startTime;    // game tick at which the round began
extern int messageTime;  // game tick of the round's last message

void InitGame(int control0, int control1);
bool InitCharacter(int p, int row);
void BeginRound(bool newMusic);
void IncrementLevel();
int SelectRandomLevel();
void InitDifficulty();
void ChooseDifficulty(int p);
void PrepareStageGraphics(int stage);
void InitStage();
void DrawStage();
void ShowGameOverScreen();
void TotalVictory();
