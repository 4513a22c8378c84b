// Watching a replay: its match played through the game's own step and drawing, with
// its music and sounds, under a bar of controls: Space pauses, 1, 2 and 4 set the
// speed, Right jumps ten seconds ahead, N to the next round, Escape goes back. Each
// has its button on the bar, which a click presses.
#pragma once

#include <cstdint>

#include "foundation/MTypes.h"

// Plays the replay in `path` until it ends and the player goes back, or the player
// goes back. A file that cannot be played is said so on screen instead. False when
// it could not be played.
bool WatchReplay(const char* path);

// Ticks a jump ahead covers: ten seconds of the game.
constexpr uint32_t kReplayJumpTicks = 600;

// Steps the replay being watched, without showing or sounding anything, until
// `ticks` have been played (or it ends); only the last song asked for is chosen.
void JumpReplayTo(uint32_t ticks);

// --check-replay FILE...: plays each replay headless to its end and says, one line a
// file, whether it ended at the match, the scores and the tick count it was recorded
// with. 0 when every one did, 1 otherwise, 2 without a file.
int CheckReplayFiles(int count, char* files[]);

// The bar's buttons, left to right, and where each stands on the screen.
enum BarButton {
  kBarPause,
  kBarSpeed1,
  kBarSpeed2,
  kBarSpeed4,
  kBarJump,
  kBarNextRound,
  kBarBack,
  kBarButtons
};
MRect ReplayButtonArea(int button);
