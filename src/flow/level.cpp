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
#include "flow/players.h"
#include "flow/refresh.h"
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

// picture, intellect, zapStyle, openingShape, speedNormal, speedRush, music,
// dropSpeed, glows (colour, period) x 2, hints. Row = level.
const Character characterTable[kCharacterRows] = {
    {-1, 0, 0, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, {{0, 0}, {0, 0}}, 0},
    {0, 3, 1, {8, 8, 8, 8, 8, 8}, 13, 9, 0, 25, {{0, 0}, {0, 0}}, 1},
    {1, 6, 2, {10, 9, 8, 8, 9, 10}, 12, 7, 1, 20, {{223, 7}, {0, 0}}, 1},
    {2, 9, 3, {7, 7, 7, 11, 7, 7}, 10, 6, 2, 17, {{0, 0}, {0, 0}}, 0},
    {3, 12, 4, {11, 10, 9, 8, 7, 6}, 8, 5, 3, 13, {{32767, 4}, {16912, 4}}, 0},
    {4, 15, 0, {5, 9, 10, 10, 9, 5}, 7, 4, 4, 10, {{32767, 1}, {0, 0}}, 0},
    {5, 17, 1, {4, 7, 11, 11, 6, 3}, 7, 2, 5, 8, {{14835, 8}, {0, 0}}, 0},
    {6, 18, 2, {7, 9, 10, 10, 9, 7}, 6, 4, 6, 7, {{0, 0}, {0, 0}}, 0},
    {7, 20, 3, {5, 10, 10, 10, 10, 5}, 5, 3, 7, 5, {{9696, 2}, {21151, 3}}, 0},
    {8, 21, 4, {11, 11, 10, 10, 9, 9}, 4, 3, 8, 5, {{32738, 5}, {0, 0}}, 0},
    {9, 22, 0, {11, 7, 11, 7, 11, 7}, 3, 1, 9, 4, {{32356, 5}, {17392, 3}}, 0},
    {10, 23, 1, {11, 11, 11, 11, 11, 11}, 2, 1, 10, 2, {{6337, 1}, {0, 0}}, 0},
    {11, 24, 2, {11, 11, 11, 11, 11, 11}, 2, 1, 11, 2, {{-1, 7}, {0, 0}}, 0},
    {-1, 0, 0, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, {{0, 0}, {0, 0}}, 0},
    {13, 24, 1, {11, 11, 11, 11, 11, 11}, 10, 5, 0, 30, {{0, 0}, {0, 0}}, 1},
};

MRect stageWindowZRect, stageWindowRect;

namespace {

constexpr int kEndMarkerRow = 13;
const MRect kWholeBoard = {0, 0, 312, 144};

// Difficulty by the picker's column 1..4.
struct DifficultyChoice {
  int value;
  int dropSpeed;
  int grays;
  int hints;
  int animationSet;
};
const DifficultyChoice kDifficultyChoices[4] = {
    {50, 15, 0, 1, 0},
    {70, 9, 0, 1, 0},
    {90, 7, 10, 0, 1},
    {110, 4, 20, 0, 2},
};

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

void ClearPickerBlocks(int p) {
  grid[p][0][5] = suction[p][0][5] = kEmpty;
  grid[p][5][5] = suction[p][5][5] = kEmpty;
}

int AnimationSetOfColumn(int x) { return (x >= 1 && x <= 4) ? kDifficultyChoices[x - 1].animationSet : 0; }

}  // namespace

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

  nextWindowVisible[0] = (control0 != kAutoControl);

  players = (control0 == kPlayerControl) + (control1 == kPlayerControl);
  if (players <= 1) difficulty[0] = difficulty[1] = 90;

  control[0] = (signed char)control0;
  control[1] = (signed char)control1;

  for (int p = 0; p < 2; p++) roundStartScore[p] = score[p] = displayedScore[p] = 0;

  level = 1;
  credits = oneBoard ? 1 : 5;
}

bool InitCharacter(int p, int row) {
  if (row < 0 || row >= kCharacterRows) row = kEndMarkerRow;
  character[p] = characterTable[row];
  return character[p].picture != -1;
}

void BeginFreshMatch() {
  const uint32_t seed = internalRandomSeed;
  int kept[2] = {difficulty[0], difficulty[1]};
  match = Match{};
  internalRandomSeed = seed;
  difficulty[0] = kept[0];
  difficulty[1] = kept[1];
}

// Sets up the round at the game clock as it stands; false when no stage is left.
static bool SetUpRound(bool newMusic) {
  InitGrays();
  InitPotentialCombos();

  if (players == 0 || players == 1) {
    if (!InitCharacter(1, level)) return false;
    displayedScore[1] = roundStartScore[1] = score[1] = 0;
    character[0] = character[1];
    character[0].zapStyle = (short)RandomBefore(5);
    InitRandom(control[1] == kNobodyControl ? 3 : 5);
  } else {
    for (int p = 0; p < 2; p++) displayedScore[p] = roundStartScore[p] = score[p] = 0;
    InitRandom(5);
    SelectRandomLevel();
    InitCharacter(0, level);
    SelectRandomLevel();
    InitCharacter(1, level);
    character[0].hints = (difficulty[0] == 50 || difficulty[0] == 70);
    character[1].hints = (difficulty[1] == 50 || difficulty[1] == 70);
  }

  for (int p = 0; p < 2; p++) {
    for (int x = 0; x < kGridAcross; x++) {
      grays[p][x] = 0;
      for (int y = 0; y < kGridDown; y++) {
        grid[p][x][y] = suction[p][x][y] = charred[p][x][y] = glow[p][x][y] = 0;
      }
    }
    nextA[p] = (signed char)GetPiece(p);
    nextB[p] = (signed char)GetPiece(p);
    nextM[p] = nextG[p] = false;
    halfway[p] = false;
    unallocatedGrays[p] = grayMonitor[p] = 0;
    anim[p] = 0;
    lockGrays[p] = 0;
    roundStartScore[p] = score[p];
    RedrawBoardContents(p);
    role[p] = (control[p] == kNobodyControl) ? kIdle : kWaitForRetrieve;
  }

  PrepareStageGraphics(character[1].picture);
  if (newMusic) ChooseMusic(character[1].music);

  int t = GameTickCount();
  blinkTime[0] = blinkTime[1] = startTime = messageTime = t;
  for (int p = 0; p < 2; p++) {
    fadeCharTime[p] = timeAI[p] = boredTime[p] = hintTime[p] = blobTime[p] = t;
  }
  blinkTime[1] += 60;

  if (players == 2) InitDifficulty();
  return true;
}

void BeginRound(bool newMusic) {
  // Drawing the stage takes a moment: the whole round begins at one reading of the
  // clock, so that a round played again from its start tick begins the same.
  const bool pinnedHere = !GameTickCountIsPinned();
  if (pinnedHere) PinGameTickCount(GameTickCount());
  const bool stageLeft = SetUpRound(newMusic);
  if (pinnedHere) UnpinGameTickCount();
  if (!stageLeft) TotalVictory();
}

void IncrementLevel() { level++; }

int SelectRandomLevel() {
  level = RandomBefore(12) + 1;
  return level;
}

void InitDifficulty() {
  for (int p = 0; p < 2; p++) {
    role[p] = kChooseDifficulty;

    colorA[p] = (signed char)(RandomBefore(7) + 1);
    colorB[p] = kEmpty;
    int column = 3;
    for (int i = 0; i < 4; i++) {
      if (kDifficultyChoices[i].value == difficulty[p]) column = i + 1;
    }
    blobX[p] = (signed char)column;
    blobY[p] = 5;
    blobR[p] = kBlobAbove;

    blobTime[p] = GameTickCount() + 480;
    animTime[p] = GameTickCount();
    shadowDepth[p] = 6;
    magic[p] = grenade[p] = false;

    DrawPICTInSurface(boardSurface[p], backgroundID + picDifficultyBoard);

    SDLU_AcquireSurface(playerSurface[p]);
    SurfaceDrawBoard(p, &kWholeBoard);

    // Gray blocks at both sides keep the candy within columns 1..4.
    const int blockColumn[2] = {0, 5};
    const int blockFrame[2] = {25, 26};
    for (int i = 0; i < 2; i++) {
      int x = blockColumn[i];
      grid[p][x][5] = kGray;
      suction[p][x][5] = (signed char)blockFrame[i];
      charred[p][x][5] = 0;
      MRect cell;
      CalcBlobRect(x, 5, &cell);
      SurfaceDrawBlob(p, &cell, kGray, blockFrame[i], 0);
    }

    // One digit under each column 1..4.
    MRect digit;
    CalcBlobRect(1, 5, &digit);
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
}

void ChooseDifficulty(int p) {
  int before = blobX[p];
  PlayerControl(p);
  if (blobX[p] != before) anim[p] = 0;

  UpdateTweak(p, AnimationSetOfColumn(blobX[p]));

  if (GameTickCount() < blobTime[p]) return;

  int face = backgroundID + picBoard;
  if (p == 1 && PICTExists(backgroundID + picBoardRight)) face = backgroundID + picBoardRight;
  DrawPICTInSurface(boardSurface[p], face);
  RedrawBoardBackground(p);
  ClearPickerBlocks(p);
  PostPairGone(p);  // the picked difficulty's candy goes with the picker

  int x = blobX[p];
  if (x < 1 || x > 4) x = 3;  // the gray blocks keep it within 1..4
  const DifficultyChoice& choice = kDifficultyChoices[x - 1];
  difficulty[p] = choice.value;
  character[p].dropSpeed = (short)choice.dropSpeed;
  unallocatedGrays[p] = lockGrays[p] = choice.grays;
  character[p].hints = (short)choice.hints;

  role[p] = kWaitForDifficulty;
  PlayStereoFrequency((short)p, kDifficultySound, (short)p);
}

void PrepareStageGraphics(int stage) {
  backgroundID = 100 * stage;

  DrawPICTInSurface(boardSurface[0], backgroundID + picBoard);
  SDL_Rect from = {0, 0, (Uint16)boardSurface[0]->w, (Uint16)boardSurface[0]->h}, to = from;
  SDLU_BlitSurface(boardSurface[0], &from, boardSurface[1], &to);
  DrawPICTInSurface(boardSurface[1], backgroundID + picBoardRight);

  DrawPICTInSurface(backdropSurface, backgroundID + picBackdrop);
  DrawNextWindowPicture(backgroundID + picNextWindow);

  for (int p = 0; p < 2; p++) RedrawBoardBackground(p);

  BeginOpponent(stage);
  RedrawBoardContents(0);
  RedrawBoardContents(1);
  RefreshAll();
}

void InitStage() {
  stageWindowZRect = {0, 0, 32, 64};
  stageWindowRect = stageWindowZRect;
  CenterRectOnScreen(&stageWindowRect, 0.5, 0.65);
}

void DrawStage() {
  if (players != 1) return;

  SDL_Rect size = {0, 0, 64, 32};
  SDL_Surface* work = SDLU_InitSurface(&size, 16);
  SDL_Rect from = size, to = size;
  SDLU_BlitSurface(boardSurface[0], &from, work, &to);

  SDLU_AcquireSurface(work);
  MRect glyph = {0, 2, 32, 18};
  if (level <= 9) OffsetMRect(&glyph, 6, 0);
  DrawCharacter('#', &glyph);
  OffsetMRect(&glyph, 16, 0);
  DrawCharacter('$', &glyph);
  if (level > 9) {
    OffsetMRect(&glyph, 12, 0);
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
  unsigned int deadline = MTickCount() + 180;
  QuickFadeOut(nullptr);
  DrawPICTInSurface(frontSurface, picGameOver);
  SDLU_Present();
  QuickFadeIn(nullptr);
  while (MTickCount() < deadline && !AnyKeyIsPressed() && !SDLU_Button() && !finished) SDLU_Yield();
  QuickFadeOut(nullptr);
}

void TotalVictory() {
  AddHiscore(score[0]);
  QuickFadeOut(nullptr);
  DoFullRepaint = NoPaint;
  FinalVictory();
  showStartMenu = true;
}

void CountLostRound(int player) {
  if (players == 1 && control[player] == kPlayerControl) credits--;
}

void TakeBackTheRound() {
  score[0] = displayedScore[0] = roundStartScore[0];
  ShowScore(0);
  BeginRound(true);
}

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
    AddHiscore(score[player]);
  }
}

void HandleRoundWon(int player) {
  (void)player;
  IncrementLevel();
  BeginRound(true);
}
