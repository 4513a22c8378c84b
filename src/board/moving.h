// The falling pair's primitive moves: the collision test, sliding left and
// right, the half-cell fall step, turning with its kicks, and the fast drop.
// The board arrays and the pair's state live in board/state.h.
#pragma once

// B's column and row offset from the pivot for the pair's current turn.
void CalcSecondBlobOffset(int p, int* dx, int* dy);

// True when the pair shifted by (dx, dy) fits; rows above the board never block.
// A pair that is half a cell down occupies the rows of its lower position, so
// callers pass dy = 1 for it.
// Lowest empty row of a column (12 when empty; 0 when full).
int GetRowHeight(int player, int column);

bool CanMoveDirection(int p, int dx, int dy);
bool CanGoLeft(int p);
bool CanGoRight(int p);
bool CanFall(int p);

// These move without testing; callers test first.
void GoLeft(int p);
void GoRight(int p);
void DoFall(int p);

bool CanRotate(int p);
void DoRotate(int p);

void DoDrop(int p);
void StopDrop(int p);
