/*
 * Defines the run's flags, set so the first frame opens the menu.
 */
#include "foundation/run.h"

bool finished = false;
bool showStartMenu = true;
bool pauseKey = false;
