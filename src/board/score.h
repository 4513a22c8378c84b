// Each player's score, and the number shown for it counting up toward it (the
// score windows are in show/scorewindow.h).
#pragma once

#include "foundation/match.h"

inline auto& score = match.score;
inline auto& displayedScore = match.displayedScore;
inline auto& roundStartScore = match.roundStartScore;  // score when the round began, to restart a continued round
inline auto& scoreTime = match.scoreTime;  // game time of the next counting step

// Every score and shown number back to 0.
void ResetScores();
// Counts the shown number one step toward the score when its time has come.
void UpdateScore(int p);
