// Every hook by which a lower layer tells an upper one something, installed once.
#include "app/hooks.h"

#include "app/onlinemenu.h"
#include "audio/fmodmusic.h"
#include "board/settle.h"
#include "board/state.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "control/control.h"
#include "control/opponent.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "flow/menu.h"
#include "flow/prefs.h"
#include "foundation/error.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "platform/MessageBox.h"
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

}  // namespace

void InstallHooks() {
  // The ground and the platform.
  SetMillisecondClock(SDLU_GetTicks);
  errorBoxHook = ShowMessageBox;
  exitKeyHook = KeepPrefsSaved;
  SDLU_SetQuitHook(Quit);
  SDLU_SetFocusHook(ChangeFocus);

  // The game's rules: presentation asks whether a board is played, the board asks
  // the computer and the bomb, the chains tell the portrait and the game flow.
  boardIsPlayedHook = BoardIsPlayed;
  magicColorHook = BestColor;
  grenadeLandedHook = PlaceGrenade;
  chainEndedHook = SubmitCombo;
  graysLandedHook = OpponentPissed;
  roundLostHook = HandleRoundLost;
  roundWonHook = HandleRoundWon;

  // "2 Players" in the start menu offers online matches besides the same keyboard.
  twoPlayersChoiceHook = ChooseTwoPlayerGame;
}
