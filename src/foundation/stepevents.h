// What a tick of the match wants heard: the rules post it here as they play, and
// whoever played the tick reads it afterwards (and may leave it unheard, as a tick
// played again to check or to catch up would).
#pragma once

enum { kStepSound = 0, kStepMusic = 1 };

struct StepEvent {
  short kind;    // kStepSound or kStepMusic
  short player;  // the board whose side the sound comes from; -1 = centred
  short which;   // the effect, or the song
  short pitch;   // sixteenths above the effect's own rate
};

constexpr int kStepEventLimit = 64;  // more in one tick are dropped

extern StepEvent stepEvents[kStepEventLimit];
extern int stepEventCount;

void ClearStepEvents();
// An effect centred (player -1) or on the side of `player`'s board, `pitch`
// sixteenths higher.
void PostSoundEvent(int player, int which, int pitch);
void PostMusicEvent(int which);
