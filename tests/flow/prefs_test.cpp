// The preferences file: its exact text, loading what is valid and nothing else,
// and saving so that the file is never left half written.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "flow/prefs.h"
#include "foundation/files.h"
#include "support/testsupport.h"
#include "video/playerkeys.h"

namespace {

struct Saved {
  bool musicOn, soundOn;
  SDLKey keys[2][kKeySlots];
  HighScore scores[kHighScores];
  Combo best;
};

// What the variables hold at program start, taken once main has run.
const Saved& Defaults() {
  static Saved d = [] {
    Saved s;
    s.musicOn = musicOn;
    s.soundOn = soundOn;
    memcpy(s.keys, playerKeys, sizeof(s.keys));
    memcpy(s.scores, scores, sizeof(s.scores));
    s.best = best;
    return s;
  }();
  return d;
}

class Prefs : public ::testing::Test {
 protected:
  void SetUp() override {
    Defaults();
    char pattern[] = "/tmp/quarvel-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    PreferenceResource = dir + "/";
    path = dir + "/Preferences.ini";
  }
  void TearDown() override {
    const Saved& d = Defaults();
    musicOn = d.musicOn;
    soundOn = d.soundOn;
    memcpy(playerKeys, d.keys, sizeof(playerKeys));
    memcpy(scores, d.scores, sizeof(scores));
    best = d.best;
    unlink(path.c_str());
    unlink((path + ".new").c_str());
    rmdir(dir.c_str());
  }
  void Write(const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
  }
  std::string Read() {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::stringstream s(Read());
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
  }
  static std::string Hex(const void* data, size_t size) {
    std::string out;
    char pair[3];
    for (size_t i = 0; i < size; i++) {
      snprintf(pair, sizeof(pair), "%02X", ((const unsigned char*)data)[i]);
      out += pair;
    }
    return out;
  }
  std::string dir, path;
};

TEST_F(Prefs, DefaultFileHasTheFiveLinesInOrder) {
  SavePrefs();
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "mod : 01");
  EXPECT_EQ(lines[1], "sfx : 01");
  EXPECT_EQ(lines[2], "keys: 6100000064000000780000007300000014010000130100001201000011010000");
  // Ten records of a 40-byte name and a little-endian score, 40000 down to 4000.
  ASSERT_EQ(lines[3].size(), 6u + 2 * 440);
  for (int i = 0; i < kHighScores; i++) {
    SCOPED_TRACE(i);
    const std::string record = lines[3].substr(6 + 2 * 44 * i, 2 * 44);
    const int points = 40000 - 4000 * i;
    char score[9];
    std::snprintf(score, sizeof score, "%02X%02X%02X%02X", points & 255, (points >> 8) & 255, (points >> 16) & 255,
                  points >> 24);
    EXPECT_EQ(record.substr(80), score);
    EXPECT_NE(record.substr(0, 2), "00") << "a default name";
    EXPECT_NE(record.find("00"), std::string::npos) << "the name is terminated";
  }
  // The factory combo: column 2 holds 1, 1, 1, 2, 2 in rows 8..12 and column 3 holds
  // 1, 1 in rows 11 and 12; a pair of 2 and 2 at column 1 with its second candy above,
  // on the tutorial's stage (14), worth 490 points after two padding bytes, by
  // "Tutorial".
  unsigned char combo[132] = {};
  const unsigned char column2[5] = {1, 1, 1, 2, 2};
  for (int i = 0; i < 5; i++) combo[2 * 13 + 8 + i] = column2[i];
  combo[3 * 13 + 11] = combo[3 * 13 + 12] = 1;
  combo[78] = 2;    // colour A
  combo[79] = 2;    // colour B
  combo[82] = 14;   // level
  combo[83] = 1;    // column
  combo[84] = 3;    // second candy above
  combo[88] = 0xEA;  // 490
  combo[89] = 0x01;
  std::memcpy(combo + 92, "Tutorial", 8);
  EXPECT_EQ(lines[4], "cmbx: " + Hex(combo, sizeof combo));
}

TEST_F(Prefs, SavingAfterLoadingReproducesTheFile) {
  musicOn = false;
  playerKeys[1][kRotateKey] = SDLK_q;
  scores[3].score = 123456;
  strcpy(scores[3].name, "Round Trip");
  best.value = 777;
  best.board[4][12] = kGray;
  SavePrefs();
  const std::string written = Read();

  TearDown();
  SetUp();
  // Reordered, with foreign lines and blank lines among the entries.
  std::stringstream in(written);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  Write("wind: 0102\r\n" + lines[4] + "\r\n\r\n" + lines[2] + "\nfoo \n" + lines[0] + "\n" + lines[3] + "\n" +
        lines[1] + "\n");
  LoadPrefs();
  EXPECT_FALSE(musicOn);
  EXPECT_EQ(playerKeys[1][kRotateKey], SDLK_q);
  EXPECT_EQ(scores[3].score, 123456);
  EXPECT_STREQ(scores[3].name, "Round Trip");
  EXPECT_EQ(best.value, 777);
  SavePrefs();
  EXPECT_EQ(Read(), written);
}

TEST_F(Prefs, EmptyAndPartialFilesKeepWhatIsMissing) {
  Write("");
  LoadPrefs();
  EXPECT_TRUE(musicOn);
  EXPECT_TRUE(soundOn);
  EXPECT_EQ(memcmp(playerKeys, Defaults().keys, sizeof(playerKeys)), 0);
  EXPECT_EQ(memcmp(&best, &defaultBest, sizeof(best)), 0);

  Write("sfx : 00\n");
  LoadPrefs();
  EXPECT_TRUE(musicOn);
  EXPECT_FALSE(soundOn);
  EXPECT_EQ(memcmp(scores, Defaults().scores, sizeof(scores)), 0);

  // No file at all leaves everything as it is.
  unlink(path.c_str());
  soundOn = true;
  LoadPrefs();
  EXPECT_TRUE(soundOn);
}

TEST_F(Prefs, MusicEntryMustBeExactlyTwoUpperCaseDigits) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"mod : 01\n", true},    {"mod : 01", true},        // at the very end of the file
      {"mod : 1\n", false},    {"mod : 010\n", false},    // one digit, three digits
      {"mod : 0a\n", false},   {"mod : 0A\n", true},      // lower case is not hexadecimal here
      {"mod ! 01\n", true},    {"mod : 0", false},        // the separator is skipped; cut short
      {"mod : zz\nmod : 01\n", false},                    // only the first occurrence counts
      {"sfx : 01 mod : 01\n", true},                      // entries can share a line
  };
  for (const Case& c : cases) {
    musicOn = false;
    Write(c.text);
    LoadPrefs();
    EXPECT_EQ(musicOn, c.accepted) << c.text;
  }
}

TEST_F(Prefs, FindPrefsLinePointsAtTheDigits) {
  const unsigned char text[] = "xx keys: 00112233\n";
  const long key = ('k' << 24) | ('e' << 16) | ('y' << 8) | 's';
  EXPECT_EQ(FindPrefsLine(text, sizeof(text) - 1, key, 4), text + 9);
  EXPECT_EQ(FindPrefsLine(text, sizeof(text) - 1, key, 5), nullptr);  // past the end
  EXPECT_EQ(FindPrefsLine(text, sizeof(text) - 1, key, 3), nullptr);  // longer than the variable
  EXPECT_EQ(FindPrefsLine(text, 4, key, 0), nullptr);                  // key cut by the length
}

TEST_F(Prefs, OutsideValuesAreCheckedBeforeUse) {
  // A key code past SDL's table falls back to that slot's default; the others load.
  uint32_t keys[2][kKeySlots];
  memcpy(keys, Defaults().keys, sizeof(keys));
  keys[0][kLeftKey] = SDLK_j;
  keys[1][kDropKey] = 0x7FFFFFFF;
  // A name without a terminator is cut at its 40th byte.
  HighScore table[kHighScores];
  memcpy(table, Defaults().scores, sizeof(table));
  memset(table[0].name, 'N', sizeof(table[0].name));
  Write("keys: " + Hex(keys, sizeof(keys)) + "\nhigh: " + Hex(table, sizeof(table)) + "\n");
  LoadPrefs();
  EXPECT_EQ(playerKeys[0][kLeftKey], SDLK_j);
  EXPECT_EQ(playerKeys[1][kDropKey], defaultPlayerKeys[1][kDropKey]);
  EXPECT_EQ(strlen(scores[0].name), 39u);
  EXPECT_EQ(scores[1].score, Defaults().scores[1].score);

  // Damaged combos are replaced by the factory combo.
  struct Damage {
    const char* what;
    void (*apply)(Combo*);
  } damages[] = {
      {"cell code 11", [](Combo* c) { c->board[2][3] = 11; }},
      {"negative cell", [](Combo* c) { c->board[0][0] = -1; }},
      {"bomb half on the board", [](Combo* c) { c->board[5][12] = kGrenadeTop; }},
      {"colour 0", [](Combo* c) { c->colorA = 0; }},
      {"colour 12", [](Combo* c) { c->colorB = 12; }},
      {"column 6", [](Combo* c) { c->blobX = 6; }},
      {"rotation 4", [](Combo* c) { c->blobR = 4; }},
      {"second candy off the right edge", [](Combo* c) { c->blobX = 5, c->blobR = kBlobRight; }},
      {"second candy off the left edge", [](Combo* c) { c->blobX = 0, c->blobR = kBlobLeft; }},
      // A filled entry cell ends the replayed round before its pair can fall.
      {"entry cell filled", [](Combo* c) { c->board[2][1] = 3; }},
      {"entry cell gray", [](Combo* c) { c->board[2][1] = kGray; }},
      // Bomb halves only as a bomb: otherwise they would stand on the board as candies.
      {"bomb top without the bomb flag", [](Combo* c) { c->colorA = kGrenadeTop; }},
      {"bomb bottom without the bomb flag", [](Combo* c) { c->colorB = kGrenadeBottom; }},
      {"bomb flag with candy colours", [](Combo* c) { c->grenade = 1; }},
  };
  for (const Damage& d : damages) {
    Combo c = defaultBest;
    c.value = 999;
    d.apply(&c);
    best.value = 1;
    Write("cmbx: " + Hex(&c, sizeof(c)) + "\n");
    LoadPrefs();
    EXPECT_EQ(memcmp(&best, &defaultBest, sizeof(best)), 0) << d.what;
  }
  // A sound combo loads, its name cut and terminated.
  Combo good = defaultBest;
  good.value = 999;
  good.board[0][12] = kGray;
  memset(good.name, 'Z', sizeof(good.name));
  Write("cmbx: " + Hex(&good, sizeof(good)) + "\n");
  LoadPrefs();
  EXPECT_EQ(best.value, 999);
  EXPECT_EQ(best.board[0][12], kGray);
  EXPECT_EQ(strlen(best.name), 39u);
  // A bomb, and a board filled right up to the row below the entry cell, are sound.
  Combo bomb = defaultBest;
  bomb.value = 777;
  bomb.grenade = 1;
  bomb.colorA = kGrenadeBottom;
  bomb.colorB = kGrenadeTop;
  for (int y = 2; y < kGridDown; y++) bomb.board[2][y] = kGray;
  bomb.board[1][1] = 4;
  Write("cmbx: " + Hex(&bomb, sizeof(bomb)) + "\n");
  LoadPrefs();
  EXPECT_EQ(best.value, 777);
  EXPECT_EQ(best.grenade, 1);
}

TEST_F(Prefs, UnchangedPreferencesAreNotRewritten) {
  SavePrefs();
  struct stat first, again, changed;
  ASSERT_EQ(stat(path.c_str(), &first), 0);
  SavePrefs();
  ASSERT_EQ(stat(path.c_str(), &again), 0);
  EXPECT_EQ(first.st_ino, again.st_ino);  // a rewrite renames a fresh file over it
  soundOn = !soundOn;
  SavePrefs();
  ASSERT_EQ(stat(path.c_str(), &changed), 0);
  EXPECT_NE(first.st_ino, changed.st_ino);
  EXPECT_EQ(Lines()[1], soundOn ? "sfx : 01" : "sfx : 00");
}

// The process is killed at random moments while it saves over and over; the file
// found afterwards is always one of the two whole versions. (The game's own switch
// and bindings are what changes: a table or a combo would merge with the file's.)
TEST_F(Prefs, KilledWhileSavingLeavesOldOrNewFile) {
  LoadPrefs();
  SavePrefs();
  const std::string versionA = Read();
  soundOn = !soundOn;
  playerKeys[0][kLeftKey] = SDLK_j;
  SavePrefs();
  const std::string versionB = Read();
  ASSERT_NE(versionA, versionB);

  std::mt19937 rng(8);
  std::uniform_int_distribution<int> delay(0, 3000);
  int kills = 0;
  for (int round = 0; round < 150; round++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; i++) {
        soundOn = (i & 1) ? Defaults().soundOn : !Defaults().soundOn;
        playerKeys[0][kLeftKey] = (i & 1) ? Defaults().keys[0][kLeftKey] : SDLK_j;
        SavePrefs();
      }
    }
    usleep(delay(rng));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) kills++;
    const std::string now = Read();
    ASSERT_TRUE(now == versionA || now == versionB) << "round " << round << ": " << now.size() << " bytes";
  }
  EXPECT_EQ(kills, 150);
}

}  // namespace
