// Kept apart from the rest of the support code: loading every resource pulls in the
// whole game, which a unit test of one module does not need to link.
#include "app/main.h"
#include "flow/pictures.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"

void LoadGameResources() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  OpenHeadlessScreen();
  RetrieveResources();
}

void ReleaseScriptedInput() {
  SDLU_ScriptReleaseAllKeys();
  SDLU_ScriptMouse(0, 0, false);
}

void StartGameScene() {
  StartHeadlessSDL();
  LoadGameResources();
  ReleaseScriptedInput();
  finished = false;
}

void PlayTicks(unsigned int ticks) {
  showStartMenu = false;
  for (unsigned int i = 0; i < ticks && !finished && !showStartMenu; i++) {
    RunOneFrame();
    AdvanceTicks(1);
  }
}
