// What the game does when a dialog ends: ending the game, the controls page, the
// hidden warp and continuing after a lost round.
#include "flow/pause.h"

#include "audio/fmodmusic.h"
#include "board/score.h"
#include "board/state.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/pages.h"
#include "flow/pictures.h"
#include "foundation/run.h"
#include "show/scorewindow.h"
#include "video/keys.h"

void (*endGameHook)() = nullptr;

void HandleDialog(int id) {
  // Every dialog opens with no key field waiting and the countdown running.
  controlToReplace = -1;
  continueTimeOut = false;
  ResetPageFocus();
  const int result = RunDialog(FindDialogPage(id));
  switch (result) {
    case kItemEndGame:
      if (endGameHook) endGameHook();
      ChooseMusic(kNoMusic);
      AddHiscore(score[0]);
      if (players == 1) {
        ShowGameOverScreen();
      } else {
        QuickFadeOut(nullptr);
      }
      CreditsVictory();
      showStartMenu = true;
      break;
    case kItemControls:
      HandleDialog(kControlsDialog);
      HandleDialog(kPauseDialog);
      break;
    case kItemWarp: {
      const int keptLevel = level;
      InitGame(OptionKeyIsPressed() ? kAIControl : kPlayerControl, kAIControl);
      level = keptLevel;
      BeginRound(true);
      break;
    }
    case kItemContinue:
      TakeBackTheRound();
      break;
    default:
      break;
  }
}

