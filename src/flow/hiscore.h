// The high-score table, the best combo and its replay.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "board/state.h"

constexpr int kHighScores = 10;

struct HighScore {
  char name[kNameSize];
  int32_t score;
};
static_assert(sizeof(HighScore) == 44, "a high-score record is 44 bytes");

extern HighScore scores[kHighScores];  // best first
extern Combo best;                     // the stored best combo
extern const Combo defaultBest;        // the factory best combo
extern Combo evenBetter;               // best chain of this run that beat `best`
extern char highScoreName[256];        // the name typed last
extern const char* highScoreText;      // first line of the name-entry page
extern const char* highScoreRank;      // third line of the name-entry page

void SubmitCombo(Combo* combo);
// Off, a game records neither high scores nor the best combo (an online match).
extern bool recordsKept;
void AddHiscore(long points);
void ShowHiscore();
// The high-score screen's box, over the backdrop's own pane and the line under it
// (clear of the stage's name in the corner),
// and its text (the heading, the rows and how to go on) drawn into `into` in the
// dialogs' outlined rainbow colours, starting at `phase`.
constexpr MRect kHiscoreBox = {8, 60, 462, 580};
constexpr int kHiscoreNameColumn = 85;
void DrawHiscoreTable(SDL_Surface* into, float phase);
// The table comes and goes with its banded wipes; off, it is shown at once and
// taken away at once (the fuzzer shows thousands of tables).
extern bool hiscoreWipes;
// The score column of the high-score screen, from x 470 to 85 pixels before the
// screen's right edge, as the names stand 85 pixels from its left; and the text a
// stored score is drawn as there: the file may hold any number, the column shows
// 0 .. 9999999.
constexpr int kHiscoreScoreColumn = 470;
constexpr int kHiscoreScoreColumnEnd = 640 - 85;
constexpr int32_t kLargestShownScore = 9999999;
void FormatShownScore(int32_t score, char* text, size_t size);
void ShowBestCombo();
void FadeScreen(SDL_Surface* picture, SDL_Surface* work, int from, int to);
