// Two replays of one match held against each other, tick by tick: the two games of an
// online match that went out of step each kept one, and the first tick at which they
// part says where to look.
#pragma once

#include <string>

#include "foundation/replayfile.h"

// One sentence for the player: that the two agree, or the first tick at which they
// differ and what differs there (the keys of a board, the clock, a round's end or
// beginning, where one of them ends), or, when every tick agrees, whether the
// matches they ended with differ. True when they agree in everything.
bool CompareReplays(const Replay& a, const Replay& b, std::string* sentence);
