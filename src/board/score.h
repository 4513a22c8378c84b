// Each player's score and the window under the board that shows it, counting
// the shown number up toward the real one.
#pragma once

#include "foundation/match.h"

#include "foundation/MTypes.h"

inline auto& score = match.score;
inline auto& displayedScore = match.displayedScore;
inline auto& roundStartScore = match.roundStartScore;  // score when the round began, to restart a continued round
inline auto& scoreTime = match.scoreTime;  // game time of the next counting step

extern MRect scoreWindowZRect;    // 32 tall, 144 wide, at the origin
extern MRect scoreWindowRect[2];  // on screen
extern bool scoreWindowVisible[2];
extern const char characterList[];      // glyph order of the score font, 41 glyphs

void InitScore();
void UpdateScore(int p);
void ShowScore(int p);
void DrawCharacter(char c, const MRect* r);
