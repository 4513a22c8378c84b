// The end of a round. The losing board's columns fall out of the window one
// after another and, after a pause, the game offers to continue, ends, or
// records the score. The winner's candies are swept off row by row for
// points, and a keyboard winner sees the round's time and its bonus.
#include "chains/victory.h"

#include <cstdio>

#include "board/score.h"
#include "board/state.h"
#include "board/tweak.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "foundation/gameticks.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

RoundEndAsk roundEndAsked = {kNoRoundEnd, 0};

RoundEndStep roundEndToShow[2];

// When each column of the losing board starts to fall, in steps.
static const int loserDelay[kGridAcross] = {28, 14, 0, 7, 21, 35};

// The loser's clock, stage and column depths exist once for both boards, so only one board can be
// losing at a time. The 99 in rowBounce differs from the -1 of a column at rest, which makes
// BlinkBored pass the columns over.
void EndRound(int player) {
  loseTime = GameTickCount();
  loseStage = 0;
  role[player] = kLosing;
  emotions[player] = kEmotionPanic;
  for (int c = 0; c < kGridAcross; c++) {
    last[c] = 0.1f;
    rowBounce[player][c] = 99;
  }
  if (player == 0) {
    PostMusicEvent(kNoMusic);
    PostSoundEvent(-1, kLoseSound, 0);
  }
}

void BeginVictory(int player) {
  int now = GameTickCount();
  // RoundSeconds measures up to this tick, so the sweep that follows does not lengthen the round.
  endTime = now;
  winTime = now;
  winStage = 0;
  role[player] = kWinning;
  emotions[player] = kEmotionHappy;
  PostPairGone(player);
  for (int c = 0; c < kGridAcross; c++) rowBounce[player][c] = 99;
  if (player == 0) {
    PostMusicEvent(kNoMusic);
    PostSoundEvent(-1, kWinSound, 0);
  }
}

void DropLosers(int player, int step) {
  RoundEndStep& shown = roundEndToShow[player];
  shown.fell = true;
  for (int c = 0; c < kGridAcross; c++) {
    shown.dropped[c] = loseStage >= loserDelay[c];
    shown.lastBefore[c] = last[c];
    if (!shown.dropped[c]) continue;
    // The fall speeds up with depth: a single step from 12 adds 1 + 0.7 and gives 13.7. A step
    // that would reach kBoardFloor is not taken, and the column keeps its last depth.
    const float fallen = last[c] + step * (last[c] / 12 + 0.7f);
    if (fallen < kBoardFloor) last[c] = fallen;
  }
}

void Lose(int player) {
  int now = GameTickCount();
  if (now < loseTime) return;
  // A late step counts double, so the stage can jump over a number. That is why 120 and 121 are
  // both tested, and moving on to 122 keeps the wipe from coming twice; 240 and 241 work alike.
  int step = now > loseTime ? 2 : 1;
  loseTime += step;
  loseStage += step;

  if (loseStage <= 119) {
    DropLosers(player, step);
  } else if (loseStage == 120 || loseStage == 121) {
    loseStage = 122;
    roundEndToShow[player].wiped = true;
  } else if (loseStage == 240 || loseStage == 241) {
    loseStage = 242;
    roundEndAsked = {kRoundLost, player};
  }
}

void Win(int player) {
  if (GameTickCount() >= winTime) {
    if (winStage <= 77) {
      // Stages 0 to 77 visit 13 rows of six cells from the bottom up. Stage 8 gives row 11 and
      // column 2, which is mirrored to column 3 because 11 & 2 is not zero.
      int y = 12 - winStage / 6;
      int x = winStage % 6;
      if (y & 2) x = 5 - x;
      int code = grid[player][x][y];
      if (code == kGray) {
        suction[player][x][y] = 1;
        death[player][x][y] = 0;
        score[player] += 20;
      } else if (code >= kFirstColor && code <= kLastColor) {
        suction[player][x][y] = 37;
        death[player][x][y] = 0;
        score[player] += 100;
      }
    } else if (winStage == 140 && control[player] == kPlayerControl) {
      // The stage rises by one a step and passes 140 and 200 once each, so the time and the bonus
      // are tallied a single time.
      TallyRoundTime(player);
    } else if (winStage == 200 && control[player] == kPlayerControl) {
      AwardTimeBonus(player);
    }
    winTime++;
    winStage++;
  }

  // This runs on calls between due ticks as well, and goes on after the last cell is marked at
  // stage 77.
  if (winStage <= 139) KillBlobs(player);

  if (winStage > 279 && control[player] == kPlayerControl) roundEndAsked = {kRoundWon, player};
}

int RoundSeconds() { return (endTime - startTime) / 60; }

void TallyRoundTime(int player) {
  roundEndToShow[player].timeTallied = true;
  PostSoundEvent(player, kBlastSound, 0);
}

void AwardTimeBonus(int player) {
  static const struct {
    int seconds;
    int bonus;
  } bonusTable[] = {{10, 30000}, {20, 10000}, {30, 5000}, {45, 4000},
                    {60, 3000},  {80, 2000},  {100, 1000}, {120, 500}};
  int t = RoundSeconds();
  int bonus = 0;
  // The rows run from short to long, so the first that fits pays best. In a one-player game at
  // level 3, 25 seconds earns 5000 * 3 = 15000; more than 120 seconds earns nothing.
  for (const auto& entry : bonusTable) {
    if (t <= entry.seconds) {
      bonus = entry.bonus;
      break;
    }
  }
  if (players == 1) bonus *= level;
  score[player] += bonus;

  roundEndToShow[player].bonusTallied = true;
  roundEndToShow[player].bonus = bonus;
  PostSoundEvent(player, kBlastSound, 0);
}
