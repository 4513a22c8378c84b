// What a tick of the match wants heard: the rules post it here as they play, and
// whoever played the tick reads it afterwards (and may leave it unheard, as a tick
// played again to check or to catch up would).
#pragma once

// What a tick wants heard (a sound, a song, the song's speed) or shown at once (the
// tutorial's speaker starts or stops talking, the tutorial ends).
enum { kStepSound = 0, kStepMusic = 1, kStepMusicSpeed = 2, kStepChatter = 3, kStepTutorialEnded = 4 };

struct StepEvent {
  short kind;    // one of the kinds above
  short player;  // the board whose side the sound comes from; -1 = centred
  short which;   // the effect, the song, the song's speed (1 fast, 0 normal), or talking (1) or not (0)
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
// The song sped up (the left board is about to overflow) or back to its own speed.
void PostMusicSpeedEvent(bool fast);
void PostChatterEvent(bool talking);
void PostTutorialEndedEvent();
