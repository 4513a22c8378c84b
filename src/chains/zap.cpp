// Groups, links and their score, and the vaporize animation that removes the
// marked cells: flashing while they wait, popping with flying chunks, grays
// fading out, the score popup rising and the bomb's blast playing.
#include "chains/zap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/score.h"
#include "board/state.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "foundation/gameticks.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

void (*chainEndedHook)(Combo* combo) = nullptr;
int popupGlyphWidths[256];
ZapStep zapStepToShow[2];


// Keeps the recursive fills below on the board: they step to all four neighbours blindly and rely
// on this test to turn back at the edges.
static bool OnBoard(int x, int y) { return x >= 0 && x < kGridAcross && y >= 0 && y < kGridDown; }

// ---- Measuring groups ----------------------------------------------------------------

int GetChainSize(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour) {
  if (!OnBoard(x, y) || myGrid[x][y] != colour) return 0;
  // The cell is negated before the recursion so that it no longer equals colour, which keeps
  // neighbours from counting it twice. In a group of colour 3 each counted cell reads -3 until
  // Restore flips it back. Colour must not be 0, which negates to itself and would never end the
  // recursion.
  myGrid[x][y] = static_cast<signed char>(-colour);
  return 1 + GetChainSize(myGrid, x - 1, y, colour) + GetChainSize(myGrid, x + 1, y, colour) +
         GetChainSize(myGrid, x, y - 1, colour) + GetChainSize(myGrid, x, y + 1, colour);
}

// Undoes the marks of GetChainSize by filling over the negated cells, so it has to start on a cell
// of the counted group. With a polish grid it also sets 1 for each cell restored; other polish
// cells keep their value.
static void Restore(signed char myGrid[kGridAcross][kGridDown], signed char polish[kGridAcross][kGridDown],
                    int x, int y, int colour) {
  if (!OnBoard(x, y) || myGrid[x][y] != -colour) return;
  myGrid[x][y] = static_cast<signed char>(colour);
  if (polish) polish[x][y] = 1;
  Restore(myGrid, polish, x - 1, y, colour);
  Restore(myGrid, polish, x + 1, y, colour);
  Restore(myGrid, polish, x, y - 1, colour);
  Restore(myGrid, polish, x, y + 1, colour);
}

void CleanSize(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour) {
  Restore(myGrid, nullptr, x, y, colour);
}

void CleanWithPolish(signed char myGrid[kGridAcross][kGridDown], signed char polish[kGridAcross][kGridDown],
                     int x, int y, int colour) {
  Restore(myGrid, polish, x, y, colour);
}

// Leaves the grid as it found it: the marks exist only between the two calls.
int SizeUp(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour) {
  int size = GetChainSize(myGrid, x, y, colour);
  CleanSize(myGrid, x, y, colour);
  return size;
}

// ---- A link of the chain ---------------------------------------------------------------

void RemoveBlobs(int player, int x, int y, int colour, int delay) {
  if (!OnBoard(x, y)) return;
  // A gray fades beside the group but does not pass the removal on. One touched by several candies
  // is marked again each time, so the last visit sets its delay.
  if (grid[player][x][y] == kGray) {
    suction[player][x][y] = kGrayFading;
    death[player][x][y] = static_cast<signed char>(-8 - delay);
    return;
  }
  if (grid[player][x][y] != colour || suction[player][x][y] == kVaporizing) return;
  suction[player][x][y] = kVaporizing;
  // The counter waits below 0 and gains one per KillBlobs step. The first candy starts at -12 and
  // its neighbours at -15, so the popping spreads outwards. A gray beside the first candy gets -8
  // - 3 = -11; as KillBlobs reads a gray's counter before raising it, both show frame 0 in the
  // twelfth step.
  death[player][x][y] = static_cast<signed char>(-12 - delay);
  RemoveBlobs(player, x - 1, y, colour, delay + 3);
  RemoveBlobs(player, x + 1, y, colour, delay + 3);
  RemoveBlobs(player, x, y - 1, colour, delay + 3);
  RemoveBlobs(player, x, y + 1, colour, delay + 3);
}

// Finds all groups in one scan, so groups that pop together share one multiplier. Its chain part
// is 1 for the first link, 8 for the second, 16 for the third, and 2048 from the tenth on.
void ZapBlobs(int player) {
  zapScorePt[player].v = 0;
  zapScoreFrame[player] = 0;

  // 2 << chain outgrows the cap long before it could overflow; clamp the shift.
  int multiplier = chain[player] == 1 ? 1 : (chain[player] >= 10 ? 2048 : 2 << chain[player]);
  int points = 0, groups = 0;
  int lastX = 0, lastY = 0, lastColor = 0;

  for (int y = kGridDown - 1; y >= 0; y--) {
    for (int x = kGridAcross - 1; x >= 0; x--) {
      int colour = grid[player][x][y];
      // Marked cells keep their colour in the grid until KillBlobs clears them, so without the
      // suction test a group would be scored again from each of its cells.
      if (colour < kFirstColor || colour > kLastColor || suction[player][x][y] == kVaporizing) continue;
      int size = SizeUp(grid[player], x, y, colour);
      if (size < 4) continue;
      points += 10 * size;
      // Each candy beyond four raises the multiplier by one. A lone group of six in the first link
      // gives 60 points times 1 + 2, or 180.
      multiplier += size - 4;
      groups++;
      lastX = x;
      lastY = y;
      lastColor = colour;
      RemoveBlobs(player, x, y, colour, 0);
    }
  }

  if (groups > 0) {
    static const int groupBonus[6] = {0, 0, 3, 6, 12, 24};
    // Popping two groups together adds 3, three add 6, and five or more add 24.
    multiplier += groupBonus[groups < 5 ? groups : 5];
    if (multiplier > 999) multiplier = 999;

    // The grays for the other board and the combo's value are taken before the level factor comes
    // in. At level 3 a single group of four sends grays for 40 points, while the score and the
    // popup count 120.
    CalculateGrays(1 - player, points * multiplier / difficulty[player]);
    potentialCombo[player].value += points * multiplier;
    if (players == 1 && level <= 12) points *= level;
    score[player] += points * multiplier;
    ZapScoreDisplay(player, points, multiplier, lastX, lastY, lastColor);
  }

  blobTime[player] = GameTickCount();

  if (groups > 0) {
    // Raised after scoring, so the next visit scores its groups as a later link.
    chain[player]++;
    role[player] = kKillBlobs;
    PostSoundEvent(player, kZapSound, zapIteration[player]);
    zapIteration[player]++;
  } else {
    if (control[player] == kPlayerControl && chainEndedHook) chainEndedHook(&potentialCombo[player]);
    SetupGrays(player);
    role[player] = kDropGrays;
    if (BusyDroppingGrays(player))
      PostSoundEvent(player, kGrayDropSound, player);
  }
}

void ZapScoreDisplay(int player, int points, int multiplier, int x, int y, int colour) {
  if (points <= 0 || multiplier <= 0 || x < 0 || x > 5 || y < 0 || y > 12 || colour < 1 || colour > 8) return;

  zapScorePt[player].v = static_cast<short>(y * kBlobVertSize + 6);
  zapScorePt[player].h = static_cast<short>(x * kBlobHorizSize + 6);
  zapScoreR[player] = glowColors[colour][0];
  zapScoreG[player] = glowColors[colour][1];
  zapScoreB[player] = glowColors[colour][2];

  if (multiplier == 1)
    std::snprintf(zapScore[player], sizeof zapScore[player], "%d", points);
  else
    std::snprintf(zapScore[player], sizeof zapScore[player], "%d*%d", points, multiplier);

  int width = 0;
  for (const char* c = zapScore[player]; *c; c++) width += popupGlyphWidths[static_cast<unsigned char>(*c)];
  zapScoreWidth[player] = width;
  // A text that would cross the board's right edge is moved left so that it ends at pixel 136.
  if (zapScorePt[player].h + zapScoreWidth[player] + 8 > kGridAcross * kBlobHorizSize)
    zapScorePt[player].h = static_cast<short>(136 - zapScoreWidth[player]);
}

// ---- The vaporize animation ------------------------------------------------------------

void KillBlobs(int player) {
  if (GameTickCount() < blobTime[player]) return;
  // Advancing by one tick instead of jumping to the present lets late calls catch up without
  // skipping a frame.
  blobTime[player]++;
  bool active = false;

  ZapStep& shown = zapStepToShow[player];
  shown.taken = true;
  shown.cells = CellMask{};
  // Both frames are noted before the code below advances them.
  shown.grenadeFrame = grenadeFrame[player];
  shown.popupFrame = zapScoreFrame[player];

  if (grenadeFrame[player] == 14) grenadeFrame[player] = 15;  // the blast's last picture is cleaned away

  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      const int code = grid[player][x][y];
      if (code >= kFirstColor && code <= kLastColor && suction[player][x][y] == kVaporizing) {
        death[player][x][y]++;
        active = true;
        shown.cells.cell[x][y] = true;
        // The counter was raised above, so a candy is cleared on reaching 20. That step still
        // counts as active, which leaves at least one more before the state can end.
        if (death[player][x][y] == kAnimFrames) {
          grid[player][x][y] = kEmpty;
          suction[player][x][y] = kNoSuction;
          charred[player][x][y] = 0;
        }
      } else if (code == kGray && suction[player][x][y] == kGrayFading) {
        const int d = death[player][x][y];
        if (d >= 0 && d <= kAnimFrames) {
          shown.cells.cell[x][y] = true;
          if (d == kAnimFrames) {
            grid[player][x][y] = kEmpty;
            suction[player][x][y] = kNoSuction;
          } else {
            active = true;
          }
        }
        death[player][x][y]++;
      }
    }
  }

  // The popup rises through its frames; its last one is the clean-up that ends it.
  if (zapScoreFrame[player] <= kPopupFrames - 2) {
    // Counts from 0 up to 35 and rests there, so a fresh popup keeps the state alive for 35 steps
    // even if the cells finish sooner.
    zapScoreFrame[player]++;
    active = true;
  }

  if (grenadeFrame[player] <= 13) {
    active = true;
    grenadeFrame[player]++;
  }

  if (!active && role[player] == kKillBlobs) {
    // Restarting from the present keeps any backlog of ticks out of the dropping state.
    blobTime[player] = GameTickCount();
    halfway[player] = 0;
    role[player] = kDropBlobs;
  }
}
