// Ending the game when the connection to the X display is lost (the X server ended,
// the remote session dropped). Xlib's own handler exits at once, and the exit then
// hangs in SDL's clean-up, which waits for an answer from the display that is gone.
#pragma once

// From now on a lost display calls `lastWords` (once), reports the loss on standard
// error and ends the process with status 1 without running the exit handlers.
void WatchForLostDisplay(void (*lastWords)());
