// The Replays page of the start menu: the kept replays, newest first, each with its
// date, kind, opponent, final scores and longest chain. Return (or a click) watches
// one, K marks it to keep (or takes the mark away), Escape goes back to the menu. In
// the browser D hands a copy of one to the player to save, and a replay file the
// player drops on the page plays at once.
#pragma once

#include <string>

#include "flow/replayfolder.h"

// Runs the page until the player goes back.
void ShowReplaysPage();

// A replay's line on the page.
std::string DescribeReplay(const ReplayEntry& entry);
