// Landing and settling: writing a landed pair into the board, letting loose
// candies and grays fall half a cell a tick, joining same-coloured neighbours,
// and repainting a whole board.
#pragma once

void PlaceBlobs(int p);
void DropBlobs(int p);
void ResolveSuction(int p);
void RedrawBoardContents(int p);
