// What the screen draws of each frame of play: before a board's step, its score and
// next windows and its idle effects; after it, a closed difficulty picker, a new
// stage, the balloon, the cells, the vaporize and the round's end, the grays, the pair
// and the window; after both boards, the gray monitors and the portrait.
#include "flow/boardshow.h"

#include "control/keyselect.h"
#include "flow/level.h"
#include "flow/players.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/stepevents.h"
#include "show/balloon.h"
#include "show/cells.h"
#include "show/fallingpair.h"
#include "show/graymonitor.h"
#include "show/grays.h"
#include "show/nextwindow.h"
#include "show/opponent.h"
#include "show/roundend.h"
#include "show/scorewindow.h"
#include "show/vaporize.h"
#include "video/blitter.h"
#include "video/keys.h"
#include "video/playerkeys.h"

MRect playerWindowZRect;

void InitPlayers() { PlaceWindowPair(&playerWindowZRect, playerWindowRect, 288, 144, 0.16, 0.84, 0.5); }

void CheckKeys() {
  uint8_t held[2];
  ReadHeldKeys(held);
  CountHeldKeys(held);
}

void ShowPulledNext(int p) {
  NextPull& pulled = nextPulledToShow[p];
  if (!pulled.pulled) return;
  pulled.pulled = false;
  PullNext(p, pulled.a, pulled.b);
}

namespace {

void ShowBeforeBoardStep(int p) {
  ShowChangedScore(p);
  UpdateNext(p);
  const IdleStep& idle = idleToShow[p];
  if (idle.graysBlinked) ShowBlinkingGrays(p);
  if (idle.glowed) ShowGlowingBlobs(p);
  ShowCells(p, idle.bored);
  ShowCells(p, idle.faded);
}

// The one-board game's next stage: its pictures take a moment, which the game's
// clock does not count.
void ShowNewStage(int stage) {
  FreezeGameTickCount();
  PrepareStageGraphics(stage);
  UnfreezeGameTickCount();
}

void ShowAfterBoardStep(int p) {
  ShowClosedPicker(p);
  ShowPulledNext(p);
  ShowBalloonStep();  // a new balloon the tutorial's step put up
  ShowBoardChanges(p);
  ShowZapStep(p);
  ShowRoundEndStep(p);
  ShowGrayStep(p);
  ShowChangedPair(p);
  UpdatePlayerWindow(p);
}

void ShowAfterBoards() {
  // A chain on one board changes what both monitors show.
  for (short p = 0; p < 2; p++) ShowChangedGrayMonitor(p);
  UpdateOpponent();
}

void ShowFrameEnd(int firstEvent) {
  ShowBalloonStep();
  ShowFrameEvents(firstEvent);
}

}  // namespace

void ShowFrameEvents(int firstEvent) {
  for (int i = firstEvent < 0 ? 0 : firstEvent; i < stepEventCount; i++) {
    const StepEvent& e = stepEvents[i];
    if (e.kind == kStepChatter) OpponentChatter(e.which ? 1 : 0);
    // The tutorial's last step fades the screen out before the start menu returns.
    if (e.kind == kStepTutorialEnded) QuickFadeOut(nullptr);
  }
}

void InstallFrameShow() {
  frameShow.beforeBoard = ShowBeforeBoardStep;
  frameShow.afterBoard = ShowAfterBoardStep;
  frameShow.afterBoards = ShowAfterBoards;
  frameShow.afterFrame = ShowFrameEnd;
  frameShow.stageChanged = ShowNewStage;
}
