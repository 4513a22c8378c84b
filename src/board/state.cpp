// The state of the boards and of the match.
#include "board/state.h"


CellMask cellsToShow[2];
bool halfStepToShow[2];

void MarkCellToShow(int p, int x, int y) {
  if (p < 0 || p > 1 || x < 0 || x >= kGridAcross || y < 0 || y >= kGridDown) return;
  cellsToShow[p].cell[x][y] = true;
}
