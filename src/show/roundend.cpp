// The round's end drawn from the boards and the step's record of what moved on.
#include "show/roundend.h"

#include <cstdio>

#include "board/state.h"
#include "chains/victory.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"

VuzodovuRove* victoryFont;

static const MRect kWholeBoard = {0, 0, kBoardFloor, 144};
// The tally's numbers are written in the score popup's face.
static constexpr int kTallyFont = 254;

void InitVictory() { victoryFont = GetFont(picVictoryFont); }

// The falling columns of the losing board, on the sprite layer: each column's old
// place cleared, and its cells where it has fallen to, unless it has left the window.
static void DrawLosers(int player, const RoundEndStep& step) {
  SDLU_AcquireSurface(playerSpriteSurface[player]);
  for (int c = 0; c < kGridAcross; c++) {
    if (!step.dropped[c]) continue;
    MRect r = {static_cast<short>(static_cast<int>(step.lastBefore[c])), static_cast<short>(c * kBlobHorizSize),
               kBoardFloor, static_cast<short>(c * kBlobHorizSize + kBlobHorizSize)};
    SurfaceDrawBoard(player, &r);
    SetUpdateRect(player, &r);

    if (last[c] == step.lastBefore[c]) continue;  // it has left the window
    const float fallen = last[c];
    for (int y = 0; y < kGridDown; y++) {
      const int top = static_cast<int>(fallen) + y * kBlobVertSize;
      if (top > kBoardFloor - 1) break;
      MRect cell = {static_cast<short>(top), r.left, static_cast<short>(top + kBlobVertSize), r.right};
      const int code = grid[player][c][y];
      if (code >= kFirstColor && code <= kLastColor) {
        const int frame = suction[player][c][y] & (kJoinUp | kJoinDown);
        SurfaceDrawBlob(player, &cell, code, frame ? frame : 16, charred[player][c][y]);
      } else if (code == kGray) {
        SurfaceDrawAlpha(&cell, kGray, kGray + 1, 0);
      }
    }
  }
  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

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

static void DrawTallyLine(int player, char label, short top, int value, unsigned char unit) {
  SDLU_AcquireSurface(playerSurface[player]);
  MPoint at = {top, 15};
  SurfaceBlitCharacter(victoryFont, static_cast<unsigned char>(label), &at, 31, 31, 0, 1);
  DrawTallyNumber(value, MPoint{static_cast<short>(top + 24), 24}, unit);
  SDLU_ReleaseSurface(playerSurface[player]);
  CleanSpriteArea(player, &kWholeBoard);
}

void ShowRoundEndStep(int player) {
  RoundEndStep& step = roundEndToShow[player];
  if (step.fell) DrawLosers(player, step);
  if (step.wiped) {
    SDLU_AcquireSurface(playerSurface[player]);
    SurfaceDrawBoard(player, &kWholeBoard);
    SDLU_ReleaseSurface(playerSurface[player]);
    CleanSpriteArea(player, &kWholeBoard);
  }
  if (step.timeTallied) DrawTallyLine(player, 'A', 72, RoundSeconds(), 'S');
  if (step.bonusTallied) DrawTallyLine(player, 'B', 144, step.bonus, 'P');
  step = RoundEndStep{};
}
