// The end of a round: the losing board's columns fall away, the winner's
// candies are swept off for points and the time and bonus are tallied. The screen
// draws it (show/roundend.h).
#pragma once

#include "foundation/MTypes.h"
#include "foundation/match.h"

inline auto& loseTime = match.loseTime;
inline auto& loseStage = match.loseStage;
inline auto& last = match.last;  // how far each column of the losing board has fallen
inline auto& winTime = match.winTime;
inline auto& winStage = match.winStage;
inline auto& endTime = match.endTime;  // game tick at which the winner's sweep began

// The round's end hands over to the game flow: the loser's board has fallen away
// (continue page, name entry, game over), the keyboard winner's tally is done (the
// next level), or the one-board game left its last stage behind (the victory). The
// round's end asks for it here; the tick stops at the end of that board's step and
// gives it to whoever plays the tick (flow/step.h), which opens the screens.
enum { kNoRoundEnd = 0, kRoundLost = 1, kRoundWon = 2, kAllStagesWon = 3 };
struct RoundEndAsk {
  int what;
  int board;
};
extern RoundEndAsk roundEndAsked;

// What a step of the round's end leaves for the screen, drawn after the board's step
// and then forgotten.
struct RoundEndStep {
  bool fell;                       // the losing board's columns fell a step
  bool dropped[kGridAcross];       // which columns take part in the fall yet
  float lastBefore[kGridAcross];   // and how far each had fallen before the step
  bool wiped;                      // the fallen board is wiped clean
  bool timeTallied;                // the round's time is shown
  bool bonusTallied;               // the time bonus is shown
  int bonus;                       // which it was
};
extern RoundEndStep roundEndToShow[2];
constexpr int kBoardFloor = 312;  // the bottom edge of a board's layers, in pixels

// The seconds the round lasted, as the tally shows them.
int RoundSeconds();

void EndRound(int player);
void BeginVictory(int player);
void Lose(int player);
void DropLosers(int player, int step);
void Win(int player);
// A keyboard winner's tally: the round's time, then the bonus it earns.
void TallyRoundTime(int player);
void AwardTimeBonus(int player);
