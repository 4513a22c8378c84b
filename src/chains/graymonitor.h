// The little window above each board that shows how many grays it owes.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

extern bool grayMonitorVisible[2];
extern MRect grayMonitorZRect;
extern MRect grayMonitorRect[2];
extern SDL_Surface* smallGrayDrawSurface;

void InitGrayMonitors();
void ShowGrayMonitor(short player);
