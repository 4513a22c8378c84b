/*
 * Resets the scores and steps each shown number up to its score, at most once per game tick,
 * without catching up on missed ticks.
 */
#include "board/score.h"

#include "board/state.h"
#include "foundation/gameticks.h"

void ResetScores() {
  for (int p = 0; p < 2; p++) {
    score[p] = 0;
    displayedScore[p] = 0;
    scoreTime[p] = 0;
  }
}

void UpdateScore(int p) {
  const int now = GameTickCount();
  if (static_cast<unsigned int>(now) < static_cast<unsigned int>(scoreTime[p])) return;
  scoreTime[p] = now + 1;

  if (displayedScore[p] >= score[p]) return;

  // The gap is at most the positive range, so the difference cannot overflow.
  const long long d = static_cast<long long>(score[p]) - displayedScore[p];
  long long shown = displayedScore[p];
  // Counting from 0 to 5100 shows 1525 first, then 1700, since the gap left is only 3575.
  if (d > 5000)
    shown += 1525;
  else if (d > 1000)
    shown += 175;
  else
    shown += 25;
  if (shown > score[p]) shown = score[p];
  displayedScore[p] = static_cast<int>(shown);
}
