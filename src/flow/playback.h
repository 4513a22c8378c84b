// Playing a recorded match again. The match begins from a fresh one with the
// replay's seed and difficulties, each round from its piece seed at its start tick,
// and the ticks are played through Step with their clock and keys; a round's end
// does what followed it in the recorded game, without its screens, and no record
// (high scores, the best combo) is touched.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/replayfile.h"

struct TickInput;

// Sets the match up as the recorded game began it and swaps the round-end hooks
// in. The replay must stay alive until EndPlayback. False for a replay this game
// cannot play (another version, another format).
bool BeginPlayback(const Replay& replay);

// The next tick to play, false when all were played or the match went out of step.
// The caller plays it through Step.
bool NextPlaybackTick(TickInput* input);

// Ticks played so far, and the count of the tick NextPlaybackTick gives next.
uint32_t PlaybackTicksPlayed();
// The first tick of the round after the one now played (the replay's tick count when
// none follows).
uint32_t NextRoundTick();

// True when the match did something other than what was recorded: a round ended
// where none had, or the last tick left another match than the recorded one.
bool PlaybackOutOfStep();
// True when every tick was played and the match ended as it was recorded.
bool PlaybackEndedAsRecorded();

// The hooks put back; the game goes back to its own ways.
void EndPlayback();

// True between BeginPlayback and EndPlayback.
bool PlayingBack();

// Plays a whole replay through Step, showing and sounding nothing, from BeginPlayback
// to EndPlayback. True when it ended at the match, the scores and the tick count it
// was recorded with; `said` has one sentence either way.
bool PlayReplayThrough(const Replay& replay, std::string* said);
// Plays the replay being watched on until `ticks` ticks are played, or to its end
// (false), drawing nothing: only a new stage's pictures are made ready. The boards are
// drawn whole from the match after. `heard` sees each tick's events before they go.
bool PlayPlaybackUnseen(uint32_t ticks, void (*heard)());
