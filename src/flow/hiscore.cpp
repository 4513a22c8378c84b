// The high-score table, the best combo, the end-of-game check with its name
// entry, the high-score screen with its banded wipes, and the replay of the best
// combo on a scripted board.
#include "flow/hiscore.h"

#include <cstdio>
#include <cstring>

#include "audio/fmodsoundfx.h"
#include "board/score.h"
#include "board/settle.h"
#include "board/tweak.h"
#include "chains/graymonitor.h"
#include "control/tutorial.h"
#include "flow/level.h"
#include "flow/pause.h"
#include "flow/players.h"
#include "flow/refresh.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/nextwindow.h"
#include "show/scorewindow.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "video/keys.h"

HighScore scores[kHighScores] = {
    {"Gumdrop Greta", 40000},   {"Licorice Lars", 36000}, {"Toffee Tilda", 32000},
    {"Marzipan Max", 28000},    {"Nougat Nell", 24000},   {"Caramel Cody", 20000},
    {"Praline Pia", 16000},     {"Jellybean Jo", 12000},  {"Fudge Finn", 8000},
    {"Sherbet Sam", 4000},
};

static Combo MakeDefaultBest() {
  Combo c;
  memset(&c, 0, sizeof(c));
  const signed char column2[5] = {1, 1, 1, 2, 2};  // rows 8..12, top to bottom
  for (int i = 0; i < 5; i++) c.board[2][8 + i] = column2[i];
  c.board[3][11] = 1;
  c.board[3][12] = 1;
  c.colorA = 2;
  c.colorB = 2;
  c.magic = 0;
  c.grenade = 0;
  c.level = 14;
  c.blobX = 1;
  c.blobR = kBlobAbove;
  c.player = 0;
  c.value = 490;
  strcpy(c.name, "Tutorial");
  return c;
}

const Combo defaultBest = MakeDefaultBest();
Combo best = MakeDefaultBest();
Combo evenBetter;
char highScoreName[256];
const char* highScoreText = "";
const char* highScoreRank = "";

static char hiScoreTextLine[128];
static char hiScoreRankLine[64];

void InitPotentialCombos() {
  memset(potentialCombo, 0, sizeof(potentialCombo));
  potentialCombo[0].player = 0;
  potentialCombo[1].player = 1;
}

void SubmitCombo(Combo* combo) {
  if (combo->value > best.value && combo->value > evenBetter.value) {
    PlayMono(kNoticeSound);
    evenBetter = *combo;
  }
}

// Copies the typed name into a stored name: at most 39 characters, zero-filled.
static void StoreName(char* name) {
  highScoreName[kNameSize - 1] = '\0';
  memset(name, 0, kNameSize);
  strncpy(name, highScoreName, kNameSize - 1);
}

static void InsertHiscore(int rank, long points) {
  for (int i = kHighScores - 2; i >= rank; i--) scores[i + 1] = scores[i];
  StoreName(scores[rank].name);
  scores[rank].score = (int32_t)points;
}

bool recordsKept = true;

void AddHiscore(long points) {
  if (!recordsKept) return;
  const char* who = "You";
  int rank = -1;
  hiScoreRankLine[0] = '\0';

  if (players == 1 && control[0] == kPlayerControl && control[1] == kAIControl) {
    for (int i = 0; i < kHighScores; i++) {
      if (points >= scores[i].score) {
        rank = i;
        snprintf(hiScoreRankLine, sizeof(hiScoreRankLine), "%ld points", points);
        break;
      }
    }
  }
  if (players == 2) who = (evenBetter.player == 0) ? "Player 1" : "Player 2";

  bool newBest = evenBetter.value > best.value;
  if (!newBest && rank == -1) return;

  if (newBest && rank != -1) {
    snprintf(hiScoreTextLine, sizeof(hiScoreTextLine), "You got a high score and the best combo!");
    highScoreRank = hiScoreRankLine;
  } else if (newBest) {
    snprintf(hiScoreTextLine, sizeof(hiScoreTextLine), "Congratulations! %s got best combo!", who);
    highScoreRank = "";
  } else {
    snprintf(hiScoreTextLine, sizeof(hiScoreTextLine), "Congratulations! You got a high score!");
    highScoreRank = hiScoreRankLine;
  }
  highScoreText = hiScoreTextLine;

  HandleDialog(kHiScoreDialog);
  if (finished) return;

  highScoreName[kNameSize - 1] = '\0';
  if (newBest) {
    best = evenBetter;
    StoreName(best.name);
  }
  if (rank != -1) InsertHiscore(rank, points);
}

// Waits, yielding, until the tick counter reaches `timer`; a late frame catches
// up with a double step.
static void PaceFrame(unsigned int* timer, int* increment) {
  if (MTickCount() >= *timer) {
    *timer = MTickCount();
    *increment = 2;
  } else {
    *increment = 1;
    while (MTickCount() < *timer) SDLU_Yield();
  }
}

void FadeScreen(SDL_Surface* picture, SDL_Surface* work, int from, int to) {
  const int d = (from < to) ? 1 : -1;
  unsigned int start = MTickCount();
  while (MTickCount() == start) SDLU_Yield();

  unsigned int timer = MTickCount();
  int increment = 1;
  for (int v = from; (d > 0) ? (v <= to) : (v >= to); v += d) {
    timer += increment;
    for (int band = 0; band < 32; band++) {
      int k = (d > 0) ? band : 32 - band;
      int w = k + v;
      if (w < 0) w = 0;
      if (w > 31) w = 31;
      MRect r = {(short)(band * 15), 0, (short)(band * 15 + 15), (short)kScreenWidth};
      SDL_Rect sr;
      SDLU_MRectToSDLRect(&r, &sr);
      if (w == 0) {
        SDL_Rect dr = sr;
        SDLU_BlitSurface(picture, &sr, work, &dr);
      } else if (w == 31) {
        SDL_FillRect(work, &sr, 0);
      } else {
        SurfaceBlitColorOver(picture, work, &r, &r, 0, 0, 0, w);
      }
    }
    SDL_Rect all = {0, 0, (Uint16)kScreenWidth, (Uint16)kScreenHeight};
    SDL_Rect dst = all;
    SDLU_BlitFrontSurface(work, &all, &dst);
    PaceFrame(&timer, &increment);
  }
}

static void DrawHiscoreText(VuzodovuRove* font, const char* text, MPoint* at, int r, int g, int b) {
  for (const unsigned char* c = (const unsigned char*)text; *c; c++) SurfaceBlitCharacter(font, *c, at, r, g, b, 1);
}

bool hiscoreWipes = true;

void FormatShownScore(int32_t score, char* text, size_t size) {
  const int32_t shown = score < 0 ? 0 : (score > kLargestShownScore ? kLargestShownScore : score);
  snprintf(text, size, "%d", (int)shown);
}

void ShowHiscore() {
  int stage = CosmeticRandomBefore(12);
  SDL_Rect full = {0, 0, (Uint16)kScreenWidth, (Uint16)kScreenHeight};
  SDL_Surface* backdrop = LoadPICTAsSurface(picBackdrop + 100 * stage, 16);
  if (!backdrop) {
    backdrop = SDLU_InitSurface(&full, 16);
    SDL_FillRect(backdrop, nullptr, 0);
  }
  SDL_Surface* work = SDLU_InitSurface(&full, 16);
  VuzodovuRove* font = GetFont(picHiScoreFont);

  int hx = CosmeticRandomBefore(kScreenWidth);
  int hy = CosmeticRandomBefore(kScreenHeight);
  SDL_Color pixel = {0, 0, 0, 0};
  if (hx < backdrop->w && hy < backdrop->h) SDLU_GetPixel(backdrop, hx, hy, &pixel);
  int highlight[3] = {pixel.r / 8 + 14, pixel.g / 8 + 14, pixel.b / 8 + 14};
  for (int& c : highlight) c = (c > 31) ? 31 : c;

  SDLU_AcquireSurface(backdrop);
  MPoint at = {20, 225};
  DrawHiscoreText(font, "HIGH SCORES", &at, 31, 31, 31);
  for (int i = 0; i < kHighScores; i++) {
    int rgb[3];
    for (int c = 0; c < 3; c++) rgb[c] = ((10 - i) * 31 + i * highlight[c]) / 10;
    at.v = (short)(75 + 38 * i);
    at.h = 85;
    char number[16];
    snprintf(number, sizeof(number), "%d. ", i + 1);
    DrawHiscoreText(font, number, &at, rgb[0], rgb[1], rgb[2]);
    for (int n = 0; n < kNameSize && scores[i].name[n]; n++) {
      SurfaceBlitCharacter(font, (unsigned char)scores[i].name[n], &at, rgb[0], rgb[1], rgb[2], 1);
      if (at.h > 429) break;
    }
    while (at.h <= 449) {
      short before = at.h;
      SurfaceBlitCharacter(font, '.', &at, rgb[0], rgb[1], rgb[2], 1);
      if (at.h == before) break;  // a font without a dot must not hang here
    }
    at.h = kHiscoreScoreColumn;
    FormatShownScore(scores[i].score, number, sizeof number);
    DrawHiscoreText(font, number, &at, rgb[0], rgb[1], rgb[2]);
  }
  // The table waits for the player: it says how to go on, under the last line.
  if (VuzodovuRove* small = GetFont(picFont)) {
    static const char kGoOn[] = "Press any key or click to go on";
    MPoint hint = {456, static_cast<short>((kScreenWidth - GetTextWidth(small, kGoOn)) / 2)};
    DrawHiscoreText(small, kGoOn, &hint, 31, 31, 31);
  }
  SDLU_ReleaseSurface(backdrop);

  SDL_FillRect(frontSurface, nullptr, 0);
  SDLU_Present();
  SDLU_SetBrightness(1);

  if (hiscoreWipes) {
    FadeScreen(backdrop, work, 31, -32);
  } else {
    SDL_Rect from = full, to = full;
    SDLU_BlitFrontSurface(backdrop, &from, &to);
  }
  while (!finished && !AnyKeyIsPressed() && !SDLU_Button()) SDLU_Yield();
  if (hiscoreWipes) FadeScreen(backdrop, work, -31, 32);
  SDLU_SetBrightness(0);
  SDL_FreeSurface(backdrop);
  SDL_FreeSurface(work);
}

void ShowBestCombo() {
  StopBalloon();
  InitGame(kAutoControl, kNobodyControl);
  scoreWindowVisible[0] = false;
  grayMonitorVisible[0] = false;

  level = best.level;
  if (!((level >= 1 && level <= 12) || level == 14)) {
    best = defaultBest;
    showStartMenu = true;
    return;
  }

  BeginRound(false);
  character[0].dropSpeed = 12;

  VuzodovuRove* font = GetFont(picHiScoreFont);
  SDLU_AcquireSurface(backdropSurface);
  MPoint at = {40, 225};
  DrawHiscoreText(font, "BEST COMBO", &at, 31, 31, 31);
  char line[128];
  char name[kNameSize];
  memcpy(name, best.name, kNameSize);
  name[kNameSize - 1] = '\0';
  snprintf(line, sizeof(line), "%s (%d points)", name, (int)best.value);
  at.v = 410;
  at.h = (short)(320 - GetTextWidth(font, line) / 2);
  DrawHiscoreText(font, line, &at, 31, 31, 31);
  SDLU_ReleaseSurface(backdropSurface);

  memcpy(grid[0], best.board, sizeof(best.board));
  ResolveSuction(0);
  RedrawBoardContents(0);
  RefreshAll();

  nextA[0] = best.colorA;
  nextB[0] = best.colorB;
  nextG[0] = best.grenade;
  nextM[0] = best.magic;
  RetrieveBlobs(0);
  EraseSpriteBlobs(0);
  blobX[0] = best.blobX;
  blobR[0] = best.blobR;
  DrawSpriteBlobs(0, 0);

  QuickFadeIn(nullptr);
  animTime[0] = blobTime[0] = GameTickCount();
  autoPattern = hiScorePattern;
  tutorialTime = 0;
}
