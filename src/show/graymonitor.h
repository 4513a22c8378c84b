// The little window above each board that shows how many grays it owes, drawn from
// the debt the rules last counted for it.
#pragma once

#include "foundation/MTypes.h"

extern bool grayMonitorVisible[2];
extern MRect grayMonitorZRect;
extern MRect grayMonitorRect[2];
struct SDL_Surface;
// Where the monitor is composed before it is shown (the tests read it).
SDL_Surface* GrayMonitorSurface();

void InitGrayMonitors();
// Shows the debt the rules counted for the player's monitor (grayMonitor).
void ShowGrayMonitor(short player);
// The same, when the rules counted the debt again since the monitor last showed it.
void ShowChangedGrayMonitor(short player);
