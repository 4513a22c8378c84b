// Every hook by which a lower layer tells an upper one something, installed once.
#include "app/hooks.h"

#include "app/onlinemenu.h"
#include "app/replaypage.h"
#include "audio/fmodmusic.h"
#include "board/pieces.h"
#include "board/settle.h"
#include "board/state.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "control/control.h"
#include "control/tutorial.h"
#include "flow/boardshow.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/menu.h"
#include "flow/players.h"
#include "flow/prefs.h"
#include "flow/recorder.h"
#include "flow/step.h"
#include "flow/tick.h"
#include "foundation/error.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "platform/MessageBox.h"
#include "show/balloon.h"
#include "show/opponent.h"
#include "show/vaporize.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/blitter.h"
#include "video/keys.h"

namespace {

void Quit() { finished = true; }

bool BoardIsPlayed(int player) { return control[player] != kNobodyControl; }

// A game in the background stands still and is silent; back in front, it is
// painted again whole.
void ChangeFocus(bool gained) {
  if (gained) {
    UnfreezeGameTickCount();
    EnableMusic(musicOn);
    DoFullRepaint();
  } else {
    FreezeGameTickCount();
    EnableMusic(false);
  }
}

// The screens that follow a round's end (the continue page, game over, the next
// stage) open once the step has stopped there, on the real clock; the tick goes on at
// the time they close (flow/tick). A recorded game keeps what followed and when.
template <void (*handle)(int), uint8_t what>
void AfterTheRound(int player) {
  const size_t roundsBefore = RecordedRounds();
  handle(player);
  RecordRoundEnd(what, player, roundsBefore);
}

// A local game's piece streams start from the moment its round begins.
int32_t LocalPieceSeed() { return static_cast<int32_t>(SDLU_GetTicks()); }

}  // namespace

void InstallHooks() {
  // The ground and the platform.
  SetMillisecondClock(SDLU_GetTicks);
  errorBoxHook = ShowMessageBox;
  exitKeyHook = KeepPrefsSaved;
  SDLU_SetQuitHook(Quit);
  SDLU_SetFocusHook(ChangeFocus);

  // The game's rules: presentation asks whether a board is played, the board asks
  // the computer and the bomb, the tutorial asks the keys' names, the chains tell the
  // portrait and the best combo; a round's end hands over to the game flow once the
  // step has stopped there (flow/tick).
  boardIsPlayedHook = BoardIsPlayed;
  ConnectRules();
  pieceSeedHook = LocalPieceSeed;
  chainEndedHook = SubmitCombo;
  graysLandedHook = OpponentPissed;
  keyNameHook = KeyNameOfSlot;
  roundLostHook = AfterTheRound<HandleRoundLost, kReplayRoundLost>;
  roundWonHook = AfterTheRound<HandleRoundWon, kReplayRoundWon>;
  allStagesWonHook = TotalVictory;
  // The screen draws each frame of play.
  InstallFrameShow();

  // "2 Players" in the start menu offers online matches besides the same keyboard.
  twoPlayersChoiceHook = ChooseTwoPlayerGame;
  // "Replays" lists the kept games to watch again.
  replaysPageHook = ShowReplaysPage;
}
