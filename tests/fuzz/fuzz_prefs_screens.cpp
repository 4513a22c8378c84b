// The records of a preferences file as the player sees them: the high-score table
// with whatever names it holds, and the best combo's replay set up from whatever
// board and pair it holds, played for its first frames. Most inputs load the same
// records as one before them (an entry that fails its check keeps the factory
// value), and most that differ differ in one of the two: a table or a combo already
// shown in this process is not shown again.
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "app/main.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/prefs.h"
#include "foundation/files.h"
#include "foundation/run.h"
#include "fuzzsupport.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUSeams.h"

namespace {

HighScore factoryScores[kHighScores];

std::unordered_set<uint64_t> shownTables, shownCombos;

uint64_t Digest(const void* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; i++) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// True the first time `digest` is seen (the memory of them is bounded).
bool FirstTime(std::unordered_set<uint64_t>* seen, uint64_t digest) {
  if (seen->size() > (1u << 20)) seen->clear();
  return seen->insert(digest).second;
}

// Clicks as soon as the table is up, so the wipe in and out are all that run.
void ClickAtOnce() { SDLU_ScriptMouse(10, 10, true); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGame();
  std::memcpy(factoryScores, scores, sizeof scores);
  // What the screens draw is the same without the wipes and without copying the
  // screen to the display; those only take time.
  hiscoreWipes = false;
  SDLU_SetPresenting(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::memcpy(scores, factoryScores, sizeof scores);
  best = defaultBest;
  FILE* f = std::fopen(PreferenceData("Preferences", 0, ".ini"), "wb");
  FuzzCheck(f != nullptr, "the scratch preferences file opens");
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  LoadPrefs();

  if (FirstTime(&shownTables, Digest(scores, sizeof scores))) {
    SDLU_SetTickHook(ClickAtOnce);
    ShowHiscore();
    SDLU_SetTickHook(nullptr);
    SDLU_ScriptMouse(0, 0, false);
    FuzzCheck(SDLU_AcquireDepth() == 0, "the table gives every surface back");
  }
  if (!FirstTime(&shownCombos, Digest(&best, sizeof best))) return 0;

  showStartMenu = false;
  finished = false;
  ShowBestCombo();
  for (int frame = 0; frame < 90 && !showStartMenu && !finished; frame++) {
    RunOneFrame();
    AdvanceTicks(1);
    FuzzCheck(SDLU_AcquireDepth() == 0, "frames give every surface back");
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 0; y < kGridDown; y++) {
        const int cell = grid[0][x][y];
        FuzzCheck((cell >= kEmpty && cell <= kLastColor) || cell == kGray, "the replay board holds cell codes");
      }
  }
  showStartMenu = true;
  return 0;
}
