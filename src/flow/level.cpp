// Kinds of game, the character table, starting games and rounds, levels, the
// two-player difficulty choice, the stage pictures and the stage-number window.
#include "flow/level.h"

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/settle.h"
#include "board/state.h"
#include "board/tweak.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "control/control.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/pause.h"
#include "flow/pictures.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "flow/refresh.h"
#include "flow/rounds.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/cells.h"
#include "show/fallingpair.h"
#include "show/graymonitor.h"
#include "show/nextwindow.h"
#include "show/opponent.h"
#include "show/scorewindow.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"
#include "video/keys.h"

// Turns the state of a game into screens: where the windows stand, which pictures a stage uses and
// what follows a won or lost round. InitGame comes first and fixes the layout and who steers;
// BeginRound then deals, paints the stage through PrepareStageGraphics and, for two players, lays
// the pickers over the boards. Painting runs from boardSurface to the player's board layer and on
// to the sprite layer, so a new picture shows only once those are redrawn. backgroundID, set per
// stage, is the base for the picture numbers used here.
MRect stageWindowZRect, stageWindowRect;

namespace {

const MRect kWholeBoard = {0, 0, 312, 144};

// Windows are placed from their zero-based rectangles each time, so a second game does not inherit
// the positions of the first. fx and fy are fractions of the screen, 0.5 being the middle.
void PlaceWindow(MRect* rect, const MRect& size, double fx, double fy) {
  *rect = size;
  CenterRectOnScreen(rect, fx, fy);
}

// The board layer repainted from the board background, and the sprite layer with it.
void RedrawBoardBackground(int p) {
  SDLU_AcquireSurface(playerSurface[p]);
  SurfaceDrawBoard(p, &kWholeBoard);
  SDLU_ReleaseSurface(playerSurface[p]);
  CleanSpriteArea(p, &kWholeBoard);
}

}  // namespace

// With one board the second board's windows are only hidden and their rectangles left alone. With
// two, the sides mirror each other about the middle: 0.16 against 0.84, and 0.46 against 0.54 for
// the next windows.
void InitGame(int control0, int control1) {
  playerWindowVisible[0] = nextWindowVisible[0] = scoreWindowVisible[0] = grayMonitorVisible[0] = true;

  const bool oneBoard = (control1 == kNobodyControl);
  if (oneBoard) {
    playerWindowVisible[1] = nextWindowVisible[1] = scoreWindowVisible[1] = grayMonitorVisible[1] = false;
    PlaceWindow(&playerWindowRect[0], playerWindowZRect, 0.5, 0.5);
    PlaceWindow(&scoreWindowRect[0], scoreWindowZRect, 0.5, 0.89);
    PlaceWindow(&grayMonitorRect[0], grayMonitorZRect, 0.5, 0.11);
    PlaceWindow(&nextWindowRect[0], nextWindowZRect, 0.3, 0.25);
    PlaceWindow(&stageWindowRect, stageWindowZRect, 0.3, 0.65);
    PlaceWindow(&opponentWindowRect, opponentWindowZRect, 0.3, 0.5);
  } else {
    playerWindowVisible[1] = nextWindowVisible[1] = scoreWindowVisible[1] = grayMonitorVisible[1] = true;
    PlaceWindow(&playerWindowRect[0], playerWindowZRect, 0.16, 0.5);
    PlaceWindow(&scoreWindowRect[0], scoreWindowZRect, 0.16, 0.89);
    PlaceWindow(&grayMonitorRect[0], grayMonitorZRect, 0.16, 0.11);
    PlaceWindow(&nextWindowRect[0], nextWindowZRect, 0.46, 0.25);
    PlaceWindow(&playerWindowRect[1], playerWindowZRect, 0.84, 0.5);
    PlaceWindow(&scoreWindowRect[1], scoreWindowZRect, 0.84, 0.89);
    PlaceWindow(&grayMonitorRect[1], grayMonitorZRect, 0.84, 0.11);
    PlaceWindow(&nextWindowRect[1], nextWindowZRect, 0.54, 0.25);
    PlaceWindow(&stageWindowRect, stageWindowZRect, 0.5, 0.65);
    PlaceWindow(&opponentWindowRect, opponentWindowZRect, 0.5, 0.5);
  }

  // Must follow the branches above, since the window is first switched on for every game; a board
  // that plays by script shows no next pair.
  nextWindowVisible[0] = (control0 != kAutoControl);

  SetUpGame(control0, control1);
}

// Sets up the round at the game clock as it stands; false when no stage is left.
static bool SetUpRound(bool newMusic) {
  // Nothing is drawn when the deal fails, so the last stage remains on screen for the ending.
  if (!DealRound()) return false;
  for (int p = 0; p < 2; p++) RedrawBoardContents(p);

  PrepareStageGraphics(character[1].picture);
  if (newMusic) ChooseMusic(character[1].music);

  // The pickers come last because PrepareStageGraphics repaints both board surfaces and would wipe
  // them out.
  if (players == 2) InitDifficulty();
  return true;
}

void BeginRound(bool newMusic) {
  // Drawing the stage takes a moment: the whole round begins at one reading of the
  // clock, so that a round played again from its start tick begins the same.
  const bool pinnedHere = !GameTickCountIsPinned();
  // Only the call that pinned the clock releases it, so a caller that already holds it pinned
  // keeps its own reading.
  if (pinnedHere) PinGameTickCount(GameTickCount());
  const bool stageLeft = SetUpRound(newMusic);
  if (pinnedHere) UnpinGameTickCount();
  // The ending runs after the clock is released, so its dialog and pictures do not play under a
  // frozen game clock.
  if (!stageLeft) TotalVictory();
}

void InitDifficulty() {
  SetUpDifficultyPickers();
  for (int p = 0; p < 2; p++) DrawDifficultyPicker(p);
}

// The picker's picture replaces the board's face in boardSurface, and stays there until
// ShowClosedPicker or the next stage paints over it.
void DrawDifficultyPicker(int p) {
  DrawPICTInSurface(boardSurface[p], backgroundID + picDifficultyBoard);

  SDLU_AcquireSurface(playerSurface[p]);
  SurfaceDrawBoard(p, &kWholeBoard);

  // The gray blocks at both sides.
  for (int x = 0; x < kGridAcross; x += kGridAcross - 1) {
    // The loop's step leads from the first column straight to the last, leaving columns 1 to 4 for
    // the digits.
    MRect cell;
    CalcBlobRect(x, 5, &cell);
    SurfaceDrawBlob(p, &cell, kGray, suction[p][x][5], 0);
  }

  // One digit under each column 1..4.
  MRect digit;
  CalcBlobRect(1, 5, &digit);
  // A blob's cell of 24 by 24 becomes a glyph 16 wide and 32 high, still centred on its column;
  // each step of 24 then moves it one column on.
  digit.top -= 4;
  digit.bottom += 4;
  digit.left += 4;
  digit.right -= 4;
  for (char c = '1'; c <= '4'; c++) {
    DrawCharacter(c, &digit);
    OffsetMRect(&digit, 24, 0);
  }
  SDLU_ReleaseSurface(playerSurface[p]);

  DrawSpriteBlobs(p, 0);
  CleanSpriteArea(p, &kWholeBoard);
}

// The flag is cleared on the first call, so this can be called repeatedly and repaints once per
// closed picker. The face has to be back in boardSurface before the board, the monitor and the
// score are redrawn, as they take their ground from it.
void ShowClosedPicker(int p) {
  if (!pickerClosedToShow[p]) return;
  pickerClosedToShow[p] = false;
  int face = backgroundID + picBoard;
  if (p == 1 && PICTExists(backgroundID + picBoardRight)) face = backgroundID + picBoardRight;
  DrawPICTInSurface(boardSurface[p], face);
  RedrawBoardBackground(p);
  // The monitor and the score window take their ground from the board's picture: one
  // repainted while the picker stood (a lost focus, a replay watched from its start)
  // showed the picker's, and would until it next changed.
  ShowGrayMonitor(static_cast<short>(p));
  ShowScore(p);
}

// Each stage's pictures lie 100 numbers apart, so stage 3 uses 300 plus the picture's own number.
// backgroundID is set before any drawing, and the pickers go on using it later.
void PrepareStageGraphics(int stage) {
  backgroundID = 100 * stage;

  DrawPICTInSurface(boardSurface[0], backgroundID + picBoard);
  SDL_Rect from = {0, 0, (Uint16)boardSurface[0]->w, (Uint16)boardSurface[0]->h}, to = from;
  // The right board starts as a copy of the left one, and the stage's right-hand picture is drawn
  // over it. ShowClosedPicker makes the same choice by asking whether that picture exists.
  SDLU_BlitSurface(boardSurface[0], &from, boardSurface[1], &to);
  DrawPICTInSurface(boardSurface[1], backgroundID + picBoardRight);

  DrawPICTInSurface(backdropSurface, backgroundID + picBackdrop);
  DrawNextWindowPicture(backgroundID + picNextWindow);

  for (int p = 0; p < 2; p++) RedrawBoardBackground(p);

  BeginOpponent(stage);
  // Repainting the backgrounds covered the blobs, so the contents are drawn again before
  // everything is shown.
  RedrawBoardContents(0);
  RedrawBoardContents(1);
  RefreshAll();
}

// Has to run before the first InitGame, which copies stageWindowZRect to place this window and
// would otherwise get an empty one.
void InitStage() {
  stageWindowZRect = {0, 0, 32, 64};
  stageWindowRect = stageWindowZRect;
  CenterRectOnScreen(&stageWindowRect, 0.5, 0.65);
}

// The number is put together on a small surface and copied to the screen in one go, so no
// half-drawn state is seen. Its ground is the corner of the left board's picture.
void DrawStage() {
  if (players != 1) return;

  SDL_Rect size = {0, 0, 64, 32};
  SDL_Surface* work = SDLU_InitSurface(&size, 16);
  SDL_Rect from = size, to = size;
  SDLU_BlitSurface(boardSurface[0], &from, work, &to);

  SDLU_AcquireSurface(work);
  MRect glyph = {0, 2, 32, 18};
  // The shift keeps the text centred in 64 pixels: one digit fills 8 to 56, two fill 2 to 62.
  if (level <= 9) OffsetMRect(&glyph, 6, 0);
  DrawCharacter('#', &glyph);
  OffsetMRect(&glyph, 16, 0);
  DrawCharacter('$', &glyph);
  if (level > 9) {
    OffsetMRect(&glyph, 12, 0);
    // Only the last two digits are drawn, so level 14 gives 1 and 4; in the single-digit case a
    // negative level shows as 0.
    DrawCharacter((char)('0' + (level / 10) % 10), &glyph);
    OffsetMRect(&glyph, 16, 0);
    DrawCharacter((char)('0' + level % 10), &glyph);
  } else {
    OffsetMRect(&glyph, 16, 0);
    DrawCharacter((char)('0' + (level < 0 ? 0 : level)), &glyph);
  }
  SDLU_ReleaseSurface(work);

  SDL_Rect src = size, dst;
  SDLU_MRectToSDLRect(&stageWindowRect, &dst);
  SDLU_BlitFrontSurface(work, &src, &dst);
  SDL_FreeSurface(work);
}

void ShowGameOverScreen() {
  // The deadline is taken before the fades, so their time counts towards the 180 ticks.
  unsigned int deadline = MTickCount() + 180;
  QuickFadeOut(nullptr);
  DrawPICTInSurface(frontSurface, picGameOver);
  SDLU_Present();
  QuickFadeIn(nullptr);
  while (MTickCount() < deadline && !AnyKeyIsPressed() && !SDLU_Button() && !finished) SDLU_Yield();
  QuickFadeOut(nullptr);
}

void TotalVictory() {
  // The score is recorded while the game's screen is still up, because the name entry opens over
  // it. The repaint hook is then cleared so that the game is not painted over the ending.
  AddHiscore(score[0]);
  QuickFadeOut(nullptr);
  DoFullRepaint = NoPaint;
  FinalVictory();
  showStartMenu = true;
}

void TakeBackTheRound() {
  // Both the score and its displayed copy go back, so the window shows the old total at once.
  score[0] = displayedScore[0] = roundStartScore[0];
  ShowScore(0);
  BeginRound(true);
}

// A human playing alone is offered a continue while credits last; without any, the score is
// entered and the start menu follows. If the computer's board lost, only the count changes.
void HandleRoundLost(int player) {
  CountLostRound(player);
  if (players == 1 && control[player] == kPlayerControl) {
    if (credits > 0) {
      HandleDialog(kContinueDialog);
    } else {
      AddHiscore(score[player]);
      ShowGameOverScreen();
      showStartMenu = true;
    }
  } else if (players == 2) {
    // With two players AddHiscore never ranks the points, so this call matters only for a new best
    // combo.
    AddHiscore(score[player]);
  }
}

void HandleRoundWon(int player) {
  (void)player;
  // The level goes up before the deal; once no stage is left, BeginRound itself turns to
  // TotalVictory.
  IncrementLevel();
  BeginRound(true);
}
