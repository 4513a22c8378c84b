// Recording the match being played: how it began, each round's piece seed and start,
// each tick's clock and keys and what every round's end led to, kept as a replay in
// the Replays folder when the game ends. Every game the start menu begins (one
// player, two players, the one-board game) and every online match is recorded; the
// tutorial and the best combo's replay are not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/replayfile.h"

struct TickInput;

// True while a game is being recorded.
bool Recording();

// Begins recording a game of `kind` whose match has just been set up (InitGame) and
// whose first round is about to begin: its seed and difficulties are taken now, and
// each round's piece seed as the rounds begin.
void BeginRecording(uint8_t kind);

// Before and after a tick of the recorded match.
void RecordTick(const TickInput& input);
void RecordTickPlayed();

// Forgets what was recorded of the ticks played at clock `from` and after, and of the
// rounds begun in them: an online match plays them again on the other player's real
// keys, and they are recorded as they are played again.
void RewindRecording(int32_t from);

// Rounds begun so far.
size_t RecordedRounds();

// A round's end in a tick has had its screens: what ended it, for which
// board, and how many rounds had begun before the screens opened. The game clock
// is where the tick goes on.
void RecordRoundEnd(uint8_t what, int board, size_t roundsBefore);

// Ends the recording and keeps it in the Replays folder (a game of no tick is not
// kept). Rounds begun after the first `roundsKept` are not part of it (a game begun
// from the pause). Does nothing when nothing is recorded.
void FinishRecording(uint8_t ending, size_t roundsKept = SIZE_MAX);

// Ends the recording as FinishRecording does, and writes it to `path` as well (the
// replay kept beside the report of an online match that went out of step).
void FinishRecordingAlsoAs(uint8_t ending, const char* path);

// Where the last recording was kept ("" when none was), and why not when it failed.
extern char lastReplayPath[1024];
