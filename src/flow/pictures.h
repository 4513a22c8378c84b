// Full-screen picture sequences outside play: the start-up pictures, the
// credits roll after every game, the ending after the last opponent and the
// farewell when the player quits.
#pragma once

constexpr int kCreditEntries = 9;
constexpr int kCreditSlots = 12;

// The credits: per entry a heading (slot 0) and up to five lines (slots 1..5).
extern const char* const gameCredits[kCreditEntries][kCreditSlots];
// Text weight for a credits-roll line at screen row y, looked up at y / 4.
extern const signed char creditFade[120];
// Two caption lines per page of the ending and of the farewell.
extern const char* const victoryCaptions[7][2];
extern const char* const newCreditCaptions[7][2];

void ShowTitle();
void ShowStory();
void ShowVossbergsCredits();
void ShowVossbergsDevCredits();
void OpeningProgress(int step, int total);
// Loads every resource of the game the first time (sounds, backdrop, candy sheet,
// windows, portrait, stage, clock, boards, fonts, vaporize styles, blitter, board
// surfaces, round-end fonts, tween tables), showing the progress; after that only
// the progress.
void RetrieveResources();
void CreditsVictory();
void FinalVictory();
void NewCreditVictory();
