// The preferences file as anyone may have edited it: whatever it holds loads
// without harm, the keys it binds are read safely, and saving what was loaded
// and loading that again gives back exactly the same settings and records.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "flow/prefs.h"
#include "foundation/files.h"
#include "fuzzsupport.h"
#include "video/SDLUSeams.h"
#include "video/playerkeys.h"

namespace {

HighScore factoryScores[kHighScores];
// Two configuration folders taken in turn: a save skips a file that already holds
// what this run wrote there, and each input must really be saved.
std::string folders[2];
int turn = 0;

struct Settings {
  bool music, sound;
  SDLKey keys[2][kKeySlots];
  HighScore table[kHighScores];
  Combo combo;
};

void SetFactory() {
  musicOn = true;
  soundOn = true;
  std::memcpy(playerKeys, defaultPlayerKeys, sizeof playerKeys);
  std::memcpy(scores, factoryScores, sizeof scores);
  best = defaultBest;
}

Settings Current() {
  Settings s;
  std::memset(&s, 0, sizeof s);
  s.music = musicOn;
  s.sound = soundOn;
  std::memcpy(s.keys, playerKeys, sizeof s.keys);
  std::memcpy(s.table, scores, sizeof s.table);
  s.combo = best;
  return s;
}

void WritePrefs(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(PreferenceData("Preferences", 0, ".ini"), "wb");
  FuzzCheck(f != nullptr, "the scratch preferences file opens");
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGame();
  std::memcpy(factoryScores, scores, sizeof scores);
  for (std::string& f : folders) {
    f = MakeRunFolder("/dev/shm");
    if (f.empty()) f = MakeRunFolder();
    FuzzCheck(!f.empty(), "a scratch configuration folder");
  }
  // With QUARVEL_FUZZ_SEEDS set, writes the file a first run saves into that folder.
  if (const char* seeds = std::getenv("QUARVEL_FUZZ_SEEDS")) {
    PreferenceResource = seeds;
    SetFactory();
    SavePrefs();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turn ^= 1;
  PreferenceResource = folders[turn];
  SetFactory();
  WritePrefs(data, size);
  LoadPrefs();

  for (const HighScore& h : scores) FuzzCheck(std::memchr(h.name, 0, sizeof h.name) != nullptr, "score names end");
  FuzzCheck(std::memchr(best.name, 0, sizeof best.name) != nullptr, "the combo's name ends");

  // Every key held, then every key up: the bound keys count frames and then reset.
  for (int k = 0; k < SDLK_LAST; k++) SDLU_ScriptKey((SDLKey)k, true);
  CheckKeys();
  CheckKeys();
  for (int p = 0; p < 2; p++)
    for (int s = 0; s < kKeySlots; s++) FuzzCheck(hitKey[p][s] == 0 || hitKey[p][s] == 2, "held keys count frames");
  SDLU_ScriptReleaseAllKeys();
  CheckKeys();
  for (int p = 0; p < 2; p++)
    for (int s = 0; s < kKeySlots; s++) FuzzCheck(hitKey[p][s] == 0, "released keys reset");

  // What was loaded survives a save and a load unchanged.
  Settings loaded = Current();
  SavePrefs();
  SetFactory();
  std::memcpy(scores, loaded.table, sizeof scores);  // make every entry differ only if it was not saved
  musicOn = !loaded.music;
  soundOn = !loaded.sound;
  best.value = loaded.combo.value + 1;
  LoadPrefs();
  Settings again = Current();
  FuzzCheck(std::memcmp(&loaded, &again, sizeof loaded) == 0, "save then load gives back what was loaded");
  RemoveKeptPreferences();
  return 0;
}
