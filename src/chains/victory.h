// The end of a round: the losing board's columns fall away, the winner's
// candies are swept off for points and the time and bonus are tallied.
#pragma once

#include "foundation/match.h"

struct VuzodovuRove;

inline auto& loseTime = match.loseTime;
inline auto& loseStage = match.loseStage;
inline auto& last = match.last;  // how far each column of the losing board has fallen
inline auto& winTime = match.winTime;
inline auto& winStage = match.winStage;
extern VuzodovuRove* victoryFont;
inline auto& endTime = match.endTime;  // game tick at which the winner's sweep began

// The round's end hands over to the game flow: the loser's board has fallen away
// (continue page, name entry, game over), or the keyboard winner's tally is done
// (the next level). The start-up installs both.
extern void (*roundLostHook)(int player);
extern void (*roundWonHook)(int player);

void InitVictory();
void EndRound(int player);
void BeginVictory(int player);
void Lose(int player);
void DropLosers(int player, int step);
void Win(int player);
void DrawTimerCount(int player);
void DrawTimerBonus(int player);
