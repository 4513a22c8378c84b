// Kept apart from the rest of the support code: loading every resource pulls in the
// whole game, which a unit test of one module does not need to link.
#include "foundation/main.h"
#include "support/testsupport.h"

void LoadGameResources() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  OpenHeadlessScreen();
  RetrieveResources();
}

void PlayTicks(unsigned int ticks) {
  showStartMenu = false;
  for (unsigned int i = 0; i < ticks && !finished && !showStartMenu; i++) {
    RunOneFrame();
    AdvanceTicks(1);
  }
}
