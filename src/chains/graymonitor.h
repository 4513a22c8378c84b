// The little window above each board that shows how many grays it owes.
#pragma once

#include "foundation/MTypes.h"

extern bool grayMonitorVisible[2];
extern MRect grayMonitorZRect;
extern MRect grayMonitorRect[2];
struct SDL_Surface;
// Where the monitor is composed before it is shown (the tests read it).
SDL_Surface* GrayMonitorSurface();

void InitGrayMonitors();
void ShowGrayMonitor(short player);
