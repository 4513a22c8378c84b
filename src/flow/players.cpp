// The player cycle: each frame, every board's idle effects, then one step of its
// state machine, which reaches every layer of the rules below it. The screen draws
// around each board's step through the frame's show (flow/step.h).
#include "flow/players.h"

#include <cstring>

#include "board/moving.h"
#include "board/pieces.h"
#include "board/score.h"
#include "board/settle.h"
#include "board/state.h"
#include "board/tweak.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/hints.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "control/control.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "flow/rounds.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"

IdleStep idleToShow[2];
NextPull nextPulledToShow[2];

// Score the one-board game needs to leave each level, by level.
static const int kLevelUpScore[13] = {0,      2500,   7000,   14000,  35000,  50000,  70000,
                                      90000,  120000, 160000, 200000, 500000, 1000000};

// Shadow depth while a landed pair waits, by two-tick step.
static const int kJiggleDepth[14] = {6, 6, 5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
static const int kFastJiggleDepth[8] = {6, 5, 5, 4, 3, 2, 1, 0};
// The locked pair sinks to its rest and stays there for the last two steps.
static const int kLockdownDepth[8] = {6, 5, 5, 4, 3, 1, 0, 0};

static const int kEntryColumn = 2;
static const int kEntryRow = 1;

static bool Reached(int now, int stamp) {
  return static_cast<unsigned int>(now) >= static_cast<unsigned int>(stamp);
}

// Two-tick steps since the pair landed.
static unsigned int LandedStep(int p) {
  return (static_cast<unsigned int>(GameTickCount()) - static_cast<unsigned int>(blobTime[p])) / 2u;
}

// Whoever steers the board gets a chance to move the pair.
static void LetControllerAct(int p) {
  switch (control[p]) {
    case kPlayerControl: PlayerControl(p); break;
    case kAIControl: AIControl(p); break;
    case kAutoControl: AutoControl(p); break;
    default: break;
  }
}

void Falling(int p) {
  if (role[1 - p] == kLosing) {
    BeginVictory(p);
    return;
  }

  shadowDepth[p] = 6;
  UpdateTweak(p, 0);

  const int now = GameTickCount();
  if (Reached(now, blobTime[p])) {
    if (CanFall(p)) {
      blobTime[p] += dropping[p] ? 1 : speed[p];
      DoFall(p);
    } else {
      animTime[p] = blobTime[p] = now;
      role[p] = dropping[p] ? kFastJiggleBlobs : kJiggleBlobs;
      anim[p] = 0;
      PostSoundEvent(p, kPlaceSound, p);
      return;
    }
  }

  LetControllerAct(p);
}

// The landed pair may still be slid or turned until its time is up; slid over a
// gap, it falls again at once.
static void Jiggle(int p, const int* depth, unsigned int lastStep) {
  const unsigned int e = LandedStep(p);
  if (e > lastStep) {
    role[p] = kPlaceBlobs;
    return;
  }

  const int landedRole = role[p];
  LetControllerAct(p);

  shadowDepth[p] = depth[e];
  UpdateTweak(p, 1);

  // A turn that locked the pair keeps it locked even if the lift freed it.
  if (role[p] == landedRole && CanFall(p)) role[p] = kFalling;
}

void JiggleBlobs(int p) { Jiggle(p, kJiggleDepth, 13); }
void FastJiggleBlobs(int p) { Jiggle(p, kFastJiggleDepth, 7); }

void LockdownBlobs(int p) {
  const unsigned int e = LandedStep(p);
  if (e > 7) {
    role[p] = kPlaceBlobs;
    return;
  }
  shadowDepth[p] = kLockdownDepth[e];
  UpdateTweak(p, 1);
}

// The one-board game moves to the next stage once the score passes the mark.
// Returns false when the last stage has been left behind.
static bool LevelUp(int p) {
  PostSoundEvent(-1, kLevelUpSound, 0);

  level++;
  if (!InitCharacter(1, level)) {
    roundEndAsked = {kAllStagesWon, p};
    return false;
  }

  character[0] = character[1];
  character[0].zapStyle = 0;

  if (level == 2 || level == 4 || level == 7 || level == 9) AddExtraPiece();

  emotions[0] = emotions[1] = kEmotionNeutral;  // the new opponent starts calm
  if (frameShow.stageChanged) frameShow.stageChanged(character[0].picture);
  PostMusicEvent(character[0].music);
  return true;
}

void RetrieveBlobs(int p) {
  if (role[1 - p] != kLosing && grid[p][kEntryColumn][kEntryRow] != kEmpty) {
    EndRound(p);
    return;
  }

  if (control[1] == kNobodyControl && level >= 0 && level <= 12 && score[p] > kLevelUpScore[level]) {
    if (!LevelUp(p)) return;
  }

  NextPull& pulled = nextPulledToShow[p];
  pulled.pulled = true;
  pulled.a = nextA[p];
  pulled.b = nextB[p];

  dropping[p] = 0;
  anim[p] = 0;
  magic[p] = nextM[p];
  grenade[p] = nextG[p];
  zapIteration[p] = 0;
  chain[p] = 1;
  emotions[p] = DetermineEmotion(p);

  if (players == 1 && p == 0) PostMusicSpeedEvent(emotions[0] == 3);

  if (magic[p] || grenade[p]) PostSoundEvent(p, kBonusPieceSound, p);

  colorA[p] = nextA[p];
  colorB[p] = nextB[p];

  nextG[p] = GetGrenade(p);
  if (nextG[p]) {
    nextA[p] = kGrenadeBottom;
    nextB[p] = kGrenadeTop;
    nextM[p] = 0;
  } else {
    nextA[p] = static_cast<signed char>(GetPiece(p));
    nextB[p] = static_cast<signed char>(GetPiece(p));
    nextM[p] = GetMagic(p);
  }

  ChooseGlowingBlobs(p);

  if (control[p] == kPlayerControl) {
    Combo& combo = potentialCombo[p];
    std::memset(&combo, 0, sizeof combo);
    std::memcpy(combo.board, grid[p], sizeof combo.board);
    combo.colorA = colorA[p];
    combo.colorB = colorB[p];
    combo.magic = magic[p];
    combo.grenade = grenade[p];
    combo.level = static_cast<signed char>(level);
    combo.blobX = 0;
    combo.blobR = 0;
    combo.player = static_cast<signed char>(p);
    combo.value = 0;
  }

  blobX[p] = 2;
  blobY[p] = 0;
  blobR[p] = kBlobAbove;
  blobSpin[p] = 0;
  halfway[p] = 0;
  PostPairLook(p, 0);

  speed[p] = static_cast<signed char>(character[p].dropSpeed);

  animTime[p] = blobTime[p] = GameTickCount();
  role[p] = kFalling;

  if (control[p] == kAIControl) ChooseAIDestination(p);
}

static void RunRole(int p) {
  switch (role[p]) {
    case kFalling: Falling(p); break;
    case kRetrieveBlobs:
      LockGrays(1 - p);
      RetrieveBlobs(p);
      break;
    case kPlaceBlobs: PlaceBlobs(p); break;
    case kJiggleBlobs: JiggleBlobs(p); break;
    case kFastJiggleBlobs: FastJiggleBlobs(p); break;
    case kLockdownBlobs: LockdownBlobs(p); break;
    case kDropBlobs: DropBlobs(p); break;
    case kZapBlobs: ZapBlobs(p); break;
    case kKillBlobs: KillBlobs(p); break;
    case kDropGrays: DropGrays(p); break;
    case kLosing: Lose(p); break;
    case kWinning: Win(p); break;
    case kChooseDifficulty: ChooseDifficulty(p); break;
    case kWaitForDifficulty:
      if (role[1 - p] == kWaitForDifficulty) role[0] = role[1] = kZapBlobs;
      break;
    case kIdle: break;
    case kWaitForRetrieve:
      if (control[p] == kAutoControl) {
        AutoControl(p);
      } else {
        role[p] = kRetrieveBlobs;
        LockGrays(1 - p);
        RetrieveBlobs(p);
      }
      break;
    default: break;
  }
}

int HandlePlayersFrom(int from) {
  roundEndAsked = {kNoRoundEnd, 0};
  for (int p = 0; p < 2; p++) {
    if (from <= 2 * p) {
      UpdateScore(p);
      IdleStep& idle = idleToShow[p];
      idle.graysBlinked = BlinkGrays(p);
      idle.glowed = GlowBlobs(p);
      idle.bored = CellMask{};
      BlinkBored(p, &idle.bored);
      idle.faded = CellMask{};
      FadeCharred(p, &idle.faded);
      if (frameShow.beforeBoard) frameShow.beforeBoard(p);

      RunRole(p);
      // The game flow takes over from a round's end before anything more is played.
      if (roundEndAsked.what != kNoRoundEnd) return 2 * p + 1;
    }
    if (from <= 2 * p + 1 && frameShow.afterBoard) frameShow.afterBoard(p);
  }
  if (frameShow.afterBoards) frameShow.afterBoards();
  return kWholeFrame;
}

void HandlePlayers() {
  // Nobody takes over from a round's end here: the frame plays on.
  for (int at = HandlePlayersFrom(0); at != kWholeFrame;) at = HandlePlayersFrom(at);
}
