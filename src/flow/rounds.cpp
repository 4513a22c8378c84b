// The character table, the start of games and the deal of rounds, levels, and the
// two-player difficulty choice.
#include "flow/rounds.h"

#include <cstring>

#include "board/pieces.h"
#include "board/score.h"
#include "board/tweak.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "chains/zap.h"
#include "control/control.h"
#include "control/keyselect.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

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

bool pickerClosedToShow[2];

namespace {

// This row's picture is -1, so InitCharacter reports false for it.
constexpr int kEndMarkerRow = 13;

// Difficulty by the picker's column 1..4.
struct DifficultyChoice {
  int value;
  int dropSpeed;
  int grays;
  int hints;
  int animationSet;
};
// Indexed by column minus one: column 3 gives difficulty 90, drop speed 7, 10 grays, no hints and
// animation set 1.
const DifficultyChoice kDifficultyChoices[4] = {
    {50, 15, 0, 1, 0},
    {70, 9, 0, 1, 0},
    {90, 7, 10, 0, 1},
    {110, 4, 20, 0, 2},
};

void ClearPickerBlocks(int p) {
  grid[p][0][5] = suction[p][0][5] = kEmpty;
  grid[p][5][5] = suction[p][5][5] = kEmpty;
}

int AnimationSetOfColumn(int x) { return (x >= 1 && x <= 4) ? kDifficultyChoices[x - 1].animationSet : 0; }

}  // namespace

void InitPotentialCombos() {
  // The memset also zeroes the player numbers, so board 1's has to be written again after it.
  std::memset(potentialCombo, 0, sizeof(potentialCombo));
  potentialCombo[0].player = 0;
  potentialCombo[1].player = 1;
}

void SetUpGame(int control0, int control1) {
  players = (control0 == kPlayerControl) + (control1 == kPlayerControl);
  // Only a game with two kPlayerControl boards keeps the difficulties it came with; otherwise both
  // become 90.
  if (players <= 1) difficulty[0] = difficulty[1] = 90;

  control[0] = (signed char)control0;
  control[1] = (signed char)control1;

  for (int p = 0; p < 2; p++) roundStartScore[p] = score[p] = displayedScore[p] = 0;

  level = 1;
  credits = (control1 == kNobodyControl) ? 1 : 5;
}

bool InitCharacter(int p, int row) {
  // A row outside the table falls back to the end marker, so the caller gets false rather than a
  // read past the array. The character is overwritten even then.
  if (row < 0 || row >= kCharacterRows) row = kEndMarkerRow;
  character[p] = characterTable[row];
  return character[p].picture != -1;
}

void BeginFreshMatch() {
  // The seed and difficulties are copied out first because assigning a new Match resets them.
  const uint32_t seed = internalRandomSeed;
  int kept[2] = {difficulty[0], difficulty[1]};
  match = Match{};
  internalRandomSeed = seed;
  difficulty[0] = kept[0];
  difficulty[1] = kept[1];
}

bool DealRound() {
  InitGrays();
  InitPotentialCombos();

  if (players == 0 || players == 1) {
    // Level 12 is the last stage: at level 13 the row is an end marker and the deal stops here,
    // before the boards are cleared.
    if (!InitCharacter(1, level)) return false;
    // Only board 1's score starts over; board 0 carries its score from round to round, and the
    // loop below notes it as the round's starting score.
    displayedScore[1] = roundStartScore[1] = score[1] = 0;
    character[0] = character[1];
    character[0].zapStyle = (short)RandomBefore(5);
    InitRandom(control[1] == kNobodyControl ? 3 : 5);
  } else {
    for (int p = 0; p < 2; p++) displayedScore[p] = roundStartScore[p] = score[p] = 0;
    InitRandom(5);
    // Each board draws its own level through the shared variable, so `level` ends up as board 1's.
    // The results of InitCharacter can be ignored because rows 1 to 12 all have a picture.
    SelectRandomLevel();
    InitCharacter(0, level);
    SelectRandomLevel();
    InitCharacter(1, level);
    // Hints follow the difficulty chosen earlier, not the table row; ChooseDifficulty sets them
    // again when the picker closes.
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
    role[p] = (control[p] == kNobodyControl) ? kIdle : kWaitForRetrieve;
  }

  // One reading of the clock starts all the timers, so they agree on when the round began; board
  // 1's blink is then put 60 ticks later.
  int t = GameTickCount();
  blinkTime[0] = blinkTime[1] = startTime = messageTime = t;
  for (int p = 0; p < 2; p++) {
    fadeCharTime[p] = timeAI[p] = boredTime[p] = hintTime[p] = blobTime[p] = t;
  }
  blinkTime[1] += 60;
  emotions[0] = emotions[1] = kEmotionNeutral;  // the round's opponent starts calm
  return true;
}

void IncrementLevel() { level++; }

int SelectRandomLevel() {
  level = RandomBefore(12) + 1;
  return level;
}

// Must follow DealRound, which would otherwise clear the gray blocks and overwrite the role set
// here.
void SetUpDifficultyPickers() {
  for (int p = 0; p < 2; p++) {
    role[p] = kChooseDifficulty;

    colorA[p] = (signed char)(RandomBefore(7) + 1);
    colorB[p] = kEmpty;
    // The candy starts over the difficulty already held, so 110 starts at column 4; a value not
    // among the choices starts at column 3.
    int column = 3;
    for (int i = 0; i < 4; i++) {
      if (kDifficultyChoices[i].value == difficulty[p]) column = i + 1;
    }
    blobX[p] = (signed char)column;
    blobY[p] = 5;
    blobR[p] = kBlobAbove;

    // The picker's deadline: ChooseDifficulty lets the candy move until the clock reaches it, 480
    // ticks from now.
    blobTime[p] = GameTickCount() + 480;
    animTime[p] = GameTickCount();
    shadowDepth[p] = 6;
    magic[p] = grenade[p] = false;

    // Gray blocks at both sides keep the candy within columns 1..4.
    const int blockColumn[2] = {0, 5};
    const int blockFrame[2] = {25, 26};
    for (int i = 0; i < 2; i++) {
      int x = blockColumn[i];
      grid[p][x][5] = kGray;
      suction[p][x][5] = (signed char)blockFrame[i];
      charred[p][x][5] = 0;
    }
  }
}

// Runs once per step for a board whose picker is open. Until the deadline it only moves and
// animates the candy; the first step at or past it takes the column the candy stands over as the
// choice.
void ChooseDifficulty(int p) {
  int before = blobX[p];
  PlayerControl(p);
  // A new column can mean another animation set, so the animation restarts from its beginning.
  if (blobX[p] != before) anim[p] = 0;

  UpdateTweak(p, AnimationSetOfColumn(blobX[p]));

  if (GameTickCount() < blobTime[p]) return;

  pickerClosedToShow[p] = true;
  ClearPickerBlocks(p);
  PostPairGone(p);  // the picked difficulty's candy goes with the picker

  int x = blobX[p];
  if (x < 1 || x > 4) x = 3;  // the gray blocks keep it within 1..4
  const DifficultyChoice& choice = kDifficultyChoices[x - 1];
  difficulty[p] = choice.value;
  // These values replace what DealRound put there, the table's drop speed and zero grays, so a
  // deal made after the choice would undo them.
  character[p].dropSpeed = (short)choice.dropSpeed;
  unallocatedGrays[p] = lockGrays[p] = choice.grays;
  character[p].hints = (short)choice.hints;

  role[p] = kWaitForDifficulty;
  PostSoundEvent(p, kDifficultySound, p);
}

void CountLostRound(int player) {
  // A credit goes only when the losing board is the human's in a one-player game; a loss by the
  // opponent, or any round between two players, leaves the credits alone.
  if (players == 1 && control[player] == kPlayerControl) credits--;
}
