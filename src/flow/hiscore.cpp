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
#include "control/tutorial.h"
#include "flow/dialog.h"
#include "flow/level.h"
#include "flow/panel.h"
#include "flow/pause.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "flow/refresh.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/cells.h"
#include "show/fallingpair.h"
#include "show/graymonitor.h"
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

// Decides whether a finished game earned a record, and stages the strongest chain again. Chains
// come in through SubmitCombo and wait in evenBetter; AddHiscore weighs that and the points
// against best and scores, lets the dialog fill highScoreName, and only then writes the records.
// ShowHiscore composes its screen off-screen and leaves the coming and going to FadeScreen.
// ShowBestCombo starts an automatic game and overwrites its board and pair with the stored ones,
// so it relies on BeginRound having run first.
HighScore scores[kHighScores] = {
    {"Gumdrop Greta", 40000},   {"Licorice Lars", 36000}, {"Toffee Tilda", 32000},
    {"Marzipan Max", 28000},    {"Nougat Nell", 24000},   {"Caramel Cody", 20000},
    {"Praline Pia", 16000},     {"Jellybean Jo", 12000},  {"Fudge Finn", 8000},
    {"Sherbet Sam", 4000},
};

// Whatever is not set here stays 0 from the memset, so the board holds seven filled cells: five in
// column 2 and two in column 3. The level has to be one that ShowBestCombo accepts, because this
// combo is also its fallback.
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

// A chain must beat both the stored record and the best one waiting, so a tie keeps the earlier
// chain. Nothing reaches `best` here; AddHiscore moves it there once a name is typed.
void SubmitCombo(Combo* combo) {
  if (combo->value > best.value && combo->value > evenBetter.value) {
    PlayMono(kNoticeSound);
    evenBetter = *combo;
  }
}

// Copies the typed name into a stored name: at most 39 characters, zero-filled.
static void StoreName(char* name) {
  // The typed buffer is longer than a stored name, so it is cut first. Clearing the whole field
  // keeps the tail of a longer, older name out of the record.
  highScoreName[kNameSize - 1] = '\0';
  memset(name, 0, kNameSize);
  strncpy(name, highScoreName, kNameSize - 1);
}

// Rows move down from the bottom up, so none is overwritten before it is copied, and the last one
// drops out. With rank 7, row 8 goes to 9 and row 7 to 8; with rank 9 nothing moves and the last
// row is replaced. The rank must be 0 to 9.
static void InsertHiscore(int rank, long points) {
  for (int i = kHighScores - 2; i >= rank; i--) scores[i + 1] = scores[i];
  StoreName(scores[rank].name);
  scores[rank].score = (int32_t)points;
}

bool recordsKept = true;

// Only a single player against the computer can enter the table; other games can still set the
// best combo. The first row not above the points gives the rank, so a tie goes ahead of the older
// entry: 20000 points on the built-in table take rank 5 and push Caramel Cody to row 6.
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

  // After a record is stored, best equals evenBetter, so the same chain is not announced again at
  // the end of the next game.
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
  // Quitting from the name entry leaves both records as they were.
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
  // A frame that reaches its deadline late moves the deadline to the present tick, so delays do
  // not pile up; the caller adds the returned increment to get the next deadline.
  if (MTickCount() >= *timer) {
    *timer = MTickCount();
    *increment = 2;
  } else {
    *increment = 1;
    while (MTickCount() < *timer) SDLU_Yield();
  }
}

// Wipes between the picture and black in 32 bands of 15 rows, 480 in all. Each band's weight of
// black is its offset plus v, held to 0..31, so the dark edge travels as v steps by one. From 31
// to -32 the screen goes from all black to the whole picture, and from -31 to 32 back again. Each
// frame rewrites every band of `work`, so its contents on entry do not matter.
void FadeScreen(SDL_Surface* picture, SDL_Surface* work, int from, int to) {
  const int d = (from < to) ? 1 : -1;
  unsigned int start = MTickCount();
  while (MTickCount() == start) SDLU_Yield();

  unsigned int timer = MTickCount();
  int increment = 1;
  for (int v = from; (d > 0) ? (v <= to) : (v >= to); v += d) {
    timer += increment;
    for (int band = 0; band < 32; band++) {
      // Opening counts the bands from the other end, so both directions begin at the bottom: at v
      // = -30 a closing wipe has darkened only band 31, to weight 1.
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
  // Read as unsigned, a character code above 127 stays positive when it is passed to the font.
  for (const unsigned char* c = (const unsigned char*)text; *c; c++) SurfaceBlitCharacter(font, *c, at, r, g, b, 1);
}

bool hiscoreWipes = true;

void FormatShownScore(int32_t score, char* text, size_t size) {
  // Only the drawn text is limited, the stored score stays: -5 shows as 0 and 12345678 as 9999999.
  const int32_t shown = score < 0 ? 0 : (score > kLargestShownScore ? kLargestShownScore : score);
  snprintf(text, size, "%d", (int)shown);
}

// One row of the table up to its score: the rank, the name cut where it would run
// past x 429, and the dots that lead to the score column.
static void FormatHiscoreRow(VuzodovuRove* font, int rank, const char* name, char* row, size_t size) {
  snprintf(row, size, "%d. ", rank + 1);
  size_t length = strlen(row);
  int pen = kHiscoreNameColumn + GetTextWidth(font, row);
  // Appends one character and moves the pen by its width. It returns false when the buffer has
  // room only for the terminator, or when the character has no width and so could never bring the
  // pen to its goal.
  auto add = [&](char c) {
    if (length + 1 >= size) return false;
    const char one[2] = {c, '\0'};
    const int width = GetTextWidth(font, one);
    row[length++] = c;
    row[length] = '\0';
    pen += width;
    return width > 0;
  };
  // The limit is tested after the character is added, so the one that crosses x 429 is still kept.
  // The dots then run on until the pen passes 449, short of the score column at 470.
  for (int n = 0; n < kNameSize && name[n]; n++) {
    add(name[n]);
    if (pen > 429) break;
  }
  while (pen <= 449)
    if (!add('.')) break;  // a font without a dot must not hang here
}

// Rows stand 38 pixels apart from 75, so the tenth is at 417, above the closing hint at 440. Each
// row starts half a unit further along the colours than the one above, and its score 2.0 beyond
// its name.
void DrawHiscoreTable(SDL_Surface* into, float phase) {
  VuzodovuRove* font = GetFont(picHiScoreFont);
  if (!into || !font) return;
  SDLU_AcquireSurface(into);
  DrawRainbowText(font, "HIGH SCORES", MPoint{20, 225}, phase, kTextBrightRainbow);
  for (int i = 0; i < kHighScores; i++) {
    const short top = static_cast<short>(75 + 38 * i);
    // The copy is terminated by force, so a stored name that fills its whole field cannot be read
    // past its end.
    char name[kNameSize];
    memcpy(name, scores[i].name, kNameSize);
    name[kNameSize - 1] = '\0';
    char row[128];
    FormatHiscoreRow(font, i, name, row, sizeof row);
    const float rowPhase = phase + 0.5f * static_cast<float>(i);
    DrawRainbowText(font, row, MPoint{top, static_cast<short>(kHiscoreNameColumn)}, rowPhase, kTextRainbow);
    char number[16];
    FormatShownScore(scores[i].score, number, sizeof number);
    DrawRainbowText(font, number, MPoint{top, static_cast<short>(kHiscoreScoreColumn)}, rowPhase + 2.0f,
                    kTextRainbow);
  }
  // The table waits for the player: it says how to go on, under the last line.
  if (VuzodovuRove* small = GetFont(picFont)) {
    static const char kGoOn[] = "Press any key or click to go on";
    DrawRainbowText(small, kGoOn, MPoint{440, static_cast<short>((kScreenWidth - GetTextWidth(small, kGoOn)) / 2)},
                    phase, kTextLightGray);
  }
  SDLU_ReleaseSurface(into);
}

void ShowHiscore() {
  int stage = CosmeticRandomBefore(12);
  SDL_Rect full = {0, 0, (Uint16)kScreenWidth, (Uint16)kScreenHeight};
  SDL_Surface* picture = LoadPICTAsSurface(picBackdrop + 100 * stage, 16);
  if (!picture) {
    // Without the stage picture a black one stands in, since the box colours and the box itself
    // are both taken from a surface.
    picture = SDLU_InitSurface(&full, 16);
    SDL_FillRect(picture, nullptr, 0);
  }
  // The table in a box of the dialogs' look, its colours from the stage's picture.
  SDL_Surface* backdrop = SDLU_InitSurface(&full, 16);
  BoxColors colors;
  PickBoxColors(picture, &colors);
  DrawCandyBox(picture, backdrop, &kHiscoreBox, &colors, static_cast<float>(CosmeticRandomBefore(40)) / 10.0f);
  SDL_FreeSurface(picture);
  SDL_Surface* work = SDLU_InitSurface(&full, 16);
  DrawHiscoreTable(backdrop, static_cast<float>(CosmeticRandomBefore(63)) / 10.0f);

  // The screen is made black before the brightness is raised, because the opening wipe starts from
  // full black and anything older would flash up.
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

// Sets up the stored position and leaves it to be played by the script in autoPattern; it returns
// as soon as the board is ready. If the stored level is unusable, the default combo replaces
// `best` and showStartMenu is set, which GameStartMenu reads as a return to the menu.
void ShowBestCombo() {
  StopBalloon();
  InitGame(kAutoControl, kNobodyControl);
  // InitGame has just made these windows visible, so they can be hidden only after it.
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
  // The captions are drawn into the backdrop itself, so they must follow BeginRound, which
  // repaints that surface with the stage's picture.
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

  // The stored board replaces what the round dealt. Its suction is worked out before the redraw,
  // as the joins between blobs are not part of the combo.
  memcpy(grid[0], best.board, sizeof(best.board));
  ResolveSuction(0);
  RedrawBoardContents(0);
  RefreshAll();

  nextA[0] = best.colorA;
  nextB[0] = best.colorB;
  nextG[0] = best.grenade;
  nextM[0] = best.magic;
  RetrieveBlobs(0);
  ShowPulledNext(0);
  // The pair is erased while blobX and blobR still hold its old place, then moved to the stored
  // column and rotation and drawn again.
  EraseSpriteBlobs(0);
  blobX[0] = best.blobX;
  blobR[0] = best.blobR;
  DrawSpriteBlobs(0, 0);

  QuickFadeIn(nullptr);
  // The clocks are read after the fade, so the time it took does not count as time the pair has
  // been falling.
  animTime[0] = blobTime[0] = GameTickCount();
  autoPattern = hiScorePattern;
  tutorialTime = 0;
}
