// The end of a round. The losing board's columns fall out of the window one
// after another and, after a pause, the game offers to continue, ends, or
// records the score. The winner's candies are swept off row by row for
// points, and a keyboard winner sees the round's time and its bonus.
#include "chains/victory.h"

#include <cstdio>

#include "board/score.h"
#include "board/state.h"
#include "board/tweak.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "foundation/gameticks.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"

VuzodovuRove* victoryFont;

void (*roundLostHook)(int player) = nullptr;
void (*roundWonHook)(int player) = nullptr;

static constexpr int kFloor = 312;
static const MRect kWholeBoard = {0, 0, 312, 144};

// When each column of the losing board starts to fall, in steps.
static const int loserDelay[kGridAcross] = {28, 14, 0, 7, 21, 35};

void InitVictory() { victoryFont = GetFont(picVictoryFont); }

void EndRound(int player) {
  loseTime = GameTickCount();
  loseStage = 0;
  role[player] = kLosing;
  emotions[player] = kEmotionPanic;
  for (int c = 0; c < kGridAcross; c++) {
    last[c] = 0.1f;
    rowBounce[player][c] = 99;
  }
  if (player == 0) {
    PostMusicEvent(kNoMusic);
    PostSoundEvent(-1, kLoseSound, 0);
  }
}

void BeginVictory(int player) {
  int now = GameTickCount();
  endTime = now;
  winTime = now;
  winStage = 0;
  role[player] = kWinning;
  emotions[player] = kEmotionHappy;
  PostPairGone(player);
  for (int c = 0; c < kGridAcross; c++) rowBounce[player][c] = 99;
  if (player == 0) {
    PostMusicEvent(kNoMusic);
    PostSoundEvent(-1, kWinSound, 0);
  }
}

void DropLosers(int player, int step) {
  SDLU_AcquireSurface(playerSpriteSurface[player]);
  for (int c = 0; c < kGridAcross; c++) {
    if (loseStage < loserDelay[c]) continue;
    float fallen = last[c] + step * (last[c] / 12 + 0.7f);

    MRect r = {static_cast<short>(static_cast<int>(last[c])), static_cast<short>(c * kBlobHorizSize), kFloor,
               static_cast<short>(c * kBlobHorizSize + kBlobHorizSize)};
    SurfaceDrawBoard(player, &r);
    SetUpdateRect(player, &r);

    if (fallen < kFloor) {
      for (int y = 0; y < kGridDown; y++) {
        int top = static_cast<int>(fallen) + y * kBlobVertSize;
        if (top > kFloor - 1) break;
        MRect cell = {static_cast<short>(top), r.left, static_cast<short>(top + kBlobVertSize), r.right};
        int code = grid[player][c][y];
        if (code >= kFirstColor && code <= kLastColor) {
          int frame = suction[player][c][y] & (kJoinUp | kJoinDown);
          SurfaceDrawBlob(player, &cell, code, frame ? frame : 16, charred[player][c][y]);
        } else if (code == kGray) {
          SurfaceDrawAlpha(&cell, kGray, kGray + 1, 0);
        }
      }
      last[c] = fallen;
    }
  }
  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

void Lose(int player) {
  int now = GameTickCount();
  if (now < loseTime) return;
  int step = now > loseTime ? 2 : 1;
  loseTime += step;
  loseStage += step;

  if (loseStage <= 119) {
    DropLosers(player, step);
  } else if (loseStage == 120 || loseStage == 121) {
    loseStage = 122;
    SDLU_AcquireSurface(playerSurface[player]);
    SurfaceDrawBoard(player, &kWholeBoard);
    SDLU_ReleaseSurface(playerSurface[player]);
    CleanSpriteArea(player, &kWholeBoard);
  } else if (loseStage == 240 || loseStage == 241) {
    loseStage = 242;
    roundLostHook(player);
  }
}

void Win(int player) {
  if (GameTickCount() >= winTime) {
    if (winStage <= 77) {
      int y = 12 - winStage / 6;
      int x = winStage % 6;
      if (y & 2) x = 5 - x;
      int code = grid[player][x][y];
      if (code == kGray) {
        suction[player][x][y] = 1;
        death[player][x][y] = 0;
        score[player] += 20;
      } else if (code >= kFirstColor && code <= kLastColor) {
        suction[player][x][y] = 37;
        death[player][x][y] = 0;
        score[player] += 100;
      }
    } else if (winStage == 140 && control[player] == kPlayerControl) {
      DrawTimerCount(player);
    } else if (winStage == 200 && control[player] == kPlayerControl) {
      DrawTimerBonus(player);
    }
    winTime++;
    winStage++;
  }

  if (winStage <= 139) KillBlobs(player);

  if (winStage > 279 && control[player] == kPlayerControl) roundWonHook(player);
}

// The win tally's font: the score popup's face.
static constexpr int kTallyFont = 254;

// A number in the tally font, each digit drawn one pixel closer to the last, and its unit.
static void DrawTallyNumber(int value, MPoint at, unsigned char unit) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  for (const char* c = text; *c; c++) {
    SurfaceBlitCharacter(GetFont(kTallyFont), static_cast<unsigned char>(*c), &at, 31, 31, 31, 1);
    at.h -= 1;
  }
  at.h += 6;
  SurfaceBlitCharacter(GetFont(kTallyFont), unit, &at, 31, 31, 31, 1);
}

static int RoundSeconds() { return (endTime - startTime) / 60; }

void DrawTimerCount(int player) {
  SDLU_AcquireSurface(playerSurface[player]);
  MPoint label = {72, 15};
  SurfaceBlitCharacter(victoryFont, 'A', &label, 31, 31, 0, 1);
  DrawTallyNumber(RoundSeconds(), MPoint{96, 24}, 'S');
  SDLU_ReleaseSurface(playerSurface[player]);
  CleanSpriteArea(player, &kWholeBoard);
  PostSoundEvent(player, kBlastSound, 0);
}

void DrawTimerBonus(int player) {
  static const struct {
    int seconds;
    int bonus;
  } bonusTable[] = {{10, 30000}, {20, 10000}, {30, 5000}, {45, 4000},
                    {60, 3000},  {80, 2000},  {100, 1000}, {120, 500}};
  int t = RoundSeconds();
  int bonus = 0;
  for (const auto& entry : bonusTable) {
    if (t <= entry.seconds) {
      bonus = entry.bonus;
      break;
    }
  }
  if (players == 1) bonus *= level;
  score[player] += bonus;

  SDLU_AcquireSurface(playerSurface[player]);
  MPoint label = {144, 15};
  SurfaceBlitCharacter(victoryFont, 'B', &label, 31, 31, 0, 1);
  DrawTallyNumber(bonus, MPoint{168, 24}, 'P');
  SDLU_ReleaseSurface(playerSurface[player]);
  CleanSpriteArea(player, &kWholeBoard);
  PostSoundEvent(player, kBlastSound, 0);
}
