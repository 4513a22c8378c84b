// The bomb that clears a colour or blasts its surroundings. (The magic candy's
// colour cycle is the board's own, in board/pieces.)
#include "chains/bonus.h"

#include <cstdlib>

#include "board/score.h"
#include "board/state.h"
#include "chains/zap.h"
#include "foundation/gameticks.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

// Burn marks around the bomb's lower half, columns -1..+1 by rows -2..+2:
// full strength with overlay columns 6..14 of the scorch picture.
static const unsigned char scorch[5][3] = {
    {246, 0, 247}, {248, 0, 249}, {250, 0, 251}, {252, 0, 254}, {0, 253, 0}};

static bool IsCandy(int code) { return code >= kFirstColor && code <= kLastColor; }

static void MarkCandy(int p, int col, int row, int x, int y) {
  suction[p][col][row] = 37;
  // A candy one column right and two rows down from the bomb starts at -3, one directly beside it
  // at -1.
  death[p][col][row] = static_cast<signed char>(-std::abs((col - x) + (row - y)));
}

static void MarkGray(int p, int col, int row) {
  suction[p][col][row] = 1;
  death[p][col][row] = -6;
}

// This only marks what is to go: the grid keeps its codes, and the kKillBlobs state set at the end
// takes over with the marks in suction and death. Grays are marked too but earn no points.
void PlaceGrenade(int p) {
  int x = blobX[p], y = blobY[p];
  int points = level <= 12 ? 100 * level : 100;
  int n = 0;

  grenadeFrame[p] = 0;
  // The picture is three cells square, centred on column x and on the line between rows y - 1 and
  // y.
  grenadeRect[p].left = static_cast<short>(24 * x - 24);
  grenadeRect[p].top = static_cast<short>(24 * y - 36);
  grenadeRect[p].right = static_cast<short>(grenadeRect[p].left + 72);
  grenadeRect[p].bottom = static_cast<short>(grenadeRect[p].top + 72);

  for (int dy = -2; dy <= 2; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      int col = x + dx, row = y + dy;
      unsigned char mark = scorch[dy + 2][dx + 1];
      if (col < 0 || col >= kGridAcross || row < 0 || row >= kGridDown || mark == 0) continue;
      if (!IsCandy(grid[p][col][row])) continue;
      // Marks above 127 turn negative in a signed char, so FadeCharred casts them back to unsigned
      // before it reads them.
      charred[p][col][row] = static_cast<signed char>(mark);
      MarkCellToShow(p, col, row);
    }
  }

  // A candy right under the bomb names the colour to clear from the whole board. On the floor, or
  // above a gray or an empty cell, the 3 by 3 blast around (x, y) is used instead, whatever the
  // colours.
  if (y <= 11 && y >= -1 && IsCandy(grid[p][x][y + 1])) {
    int colour = grid[p][x][y + 1];
    for (int col = 0; col < kGridAcross; col++) {
      for (int row = 0; row < kGridDown; row++) {
        if (grid[p][col][row] != colour) continue;
        MarkCandy(p, col, row, x, y);
        n++;
        static const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : around) {
          int c2 = col + d[0], r2 = row + d[1];
          if (c2 < 0 || c2 >= kGridAcross || r2 < 0 || r2 >= kGridDown) continue;
          // A gray beside several cleared candies is marked more than once, with the same values
          // and without adding to n.
          if (grid[p][c2][r2] == kGray) MarkGray(p, c2, r2);
        }
      }
    }
  } else {
    for (int col = x - 1; col <= x + 1; col++) {
      for (int row = y - 1; row <= y + 1; row++) {
        if (col < 0 || col >= kGridAcross || row < 0 || row >= kGridDown) continue;
        int code = grid[p][col][row];
        if (code == kGray) {
          MarkGray(p, col, row);
        } else if (IsCandy(code)) {
          MarkCandy(p, col, row, x, y);
          n++;
        }
      }
    }
  }

  PostSoundEvent(p, kBlastSound, 0);

  if (n > 0) {
    score[p] += points * n;
    ZapScoreDisplay(p, points, n, x, y, 8);
  }

  blobTime[p] = GameTickCount();
  role[p] = kKillBlobs;
}
