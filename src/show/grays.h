// The grays on the screen: stacks falling onto a board, the bounce and splat of a
// landed column, and the shimmer of resting grays.
#pragma once

// Draws the drop step the board's grays took (grayStepToShow), and forgets it.
void ShowGrayStep(int player);
// Draws the resting grays (outside bouncing columns) at the shimmer's stage.
void ShowBlinkingGrays(int player);
