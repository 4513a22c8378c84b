// In the browser the page is the display: it cannot go away under the game.
#include "platform/DisplayWatch.h"

void WatchForLostDisplay(void (*lastWords)()) { (void)lastWords; }
