// High scores and the best combo: who gets in, where, under which name; the
// banded wipe; and the replay of the best combo on the game's own board logic.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/main.h"
#include "board/score.h"
#include "board/state.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/font.h"

namespace {

// What the tick hook does while a dialog runs: press Return now and then, or
// close the window after a while.
int hookCalls;
bool hookQuits;

void PressReturnNowAndThen() {
  hookCalls++;
  if (hookQuits) {
    if (hookCalls == 400) finished = true;
    return;
  }
  if (hookCalls % 50 != 0) return;
  SDL_Event e;
  memset(&e, 0, sizeof(e));
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.unicode = 13;
  SDLU_InjectEvent(&e);
  e.type = e.key.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDLU_InjectEvent(&e);
}

class Hiscore : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameScene();
    showStartMenu = false;
    memcpy(savedScores, scores, sizeof(scores));
    best = defaultBest;
    memset(&evenBetter, 0, sizeof(evenBetter));
    hookCalls = 0;
    hookQuits = false;
    SDLU_SetTickHook(PressReturnNowAndThen);
    strcpy(highScoreName, "Nadia");
  }
  void TearDown() override {
    SDLU_SetTickHook(nullptr);
    memcpy(scores, savedScores, sizeof(scores));
    best = defaultBest;
    memset(&evenBetter, 0, sizeof(evenBetter));
    finished = false;
    showStartMenu = false;
  }
  static void OnePlayerGame() {
    players = 1;
    control[0] = kPlayerControl;
    control[1] = kAIControl;
  }
  HighScore savedScores[kHighScores];
};

TEST_F(Hiscore, TiesRankAboveTheOlderEntry) {
  struct Case {
    long points;
    int rank;  // -1: stays out
  } cases[] = {{4000, 9}, {40000, 0}, {28000, 3}, {3999, -1}, {2000000, 0}};
  for (const Case& c : cases) {
    memcpy(scores, savedScores, sizeof(scores));
    OnePlayerGame();
    hookCalls = 0;
    AddHiscore(c.points);
    SCOPED_TRACE(c.points);
    if (c.rank < 0) {
      EXPECT_EQ(memcmp(scores, savedScores, sizeof(scores)), 0);
      EXPECT_EQ(hookCalls, 0);  // no dialog opened
      continue;
    }
    EXPECT_EQ(scores[c.rank].score, c.points);
    EXPECT_STREQ(scores[c.rank].name, "Nadia");
    EXPECT_STREQ(highScoreText, "Congratulations! You got a high score!");
    EXPECT_EQ(std::string(highScoreRank), std::to_string(c.points) + " points");
    for (int i = 0; i < c.rank; i++) EXPECT_EQ(memcmp(&scores[i], &savedScores[i], sizeof(HighScore)), 0);
    for (int i = c.rank + 1; i < kHighScores; i++)
      EXPECT_EQ(memcmp(&scores[i], &savedScores[i - 1], sizeof(HighScore)), 0) << i;
  }
}

TEST_F(Hiscore, OnlyTheOnePlayerGameEntersTheTable) {
  struct Game {
    int players, control0, control1;
  } games[] = {{1, kPlayerControl, kNobodyControl}, {2, kPlayerControl, kPlayerControl}, {0, kAIControl, kAIControl}};
  for (const Game& g : games) {
    players = g.players;
    control[0] = (signed char)g.control0;
    control[1] = (signed char)g.control1;
    AddHiscore(1000000);
    EXPECT_EQ(memcmp(scores, savedScores, sizeof(scores)), 0) << g.players << g.control1;
  }
}

TEST_F(Hiscore, BestComboNeedsToBeatTheStoredOne) {
  Combo c = defaultBest;
  c.value = best.value;  // equal is not better
  SubmitCombo(&c);
  EXPECT_EQ(evenBetter.value, 0);
  c.value = best.value + 10;
  c.player = 1;
  strcpy(c.name, "");
  SubmitCombo(&c);
  EXPECT_EQ(evenBetter.value, best.value + 10);
  Combo smaller = c;
  smaller.value = best.value + 5;  // better than the stored one, not than this run's
  SubmitCombo(&smaller);
  EXPECT_EQ(evenBetter.value, best.value + 10);

  // The two-player game names the player; the best is taken over with the name.
  players = 2;
  control[0] = control[1] = kPlayerControl;
  strcpy(highScoreName, "A name that is far too long for the combo record to hold");
  AddHiscore(500);
  EXPECT_STREQ(highScoreText, "Congratulations! Player 2 got best combo!");
  EXPECT_STREQ(highScoreRank, "");
  EXPECT_EQ(best.value, defaultBest.value + 10);
  // The page keeps the name within its line; the record within its 39 characters.
  EXPECT_LE(strlen(best.name), 39u);
  EXPECT_GT(strlen(best.name), 0u);
  EXPECT_EQ(strncmp(best.name, highScoreName, 39), 0);
  EXPECT_EQ(memcmp(scores, savedScores, sizeof(scores)), 0);

  // Both at once in the one-player game.
  evenBetter.value = best.value + 1;
  OnePlayerGame();
  strcpy(highScoreName, "Both");
  AddHiscore(30000);
  EXPECT_STREQ(highScoreText, "You got a high score and the best combo!");
  EXPECT_STREQ(best.name, "Both");
  EXPECT_STREQ(scores[3].name, "Both");
}

TEST_F(Hiscore, QuittingDuringNameEntryStoresNothing) {
  hookQuits = true;
  OnePlayerGame();
  evenBetter = defaultBest;
  evenBetter.value = 5000;
  AddHiscore(50000);
  EXPECT_TRUE(finished);
  EXPECT_EQ(memcmp(scores, savedScores, sizeof(scores)), 0);
  EXPECT_EQ(memcmp(&best, &defaultBest, sizeof(best)), 0);
}

// Brightness of the screen's pixel at (x, y), the three channels summed.
int Brightness(int x, int y) {
  SDL_Surface* s = frontSurface;
  Uint8 r, g, b;
  SDL_LockSurface(s);
  Uint32 v = 0;
  memcpy(&v, (Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return r + g + b;
}

int wipeStart, topSeen, bottomSeen;
void WatchTheWipe() {
  if ((int)MTickCount() == wipeStart + 20) {
    topSeen = Brightness(320, 7);
    bottomSeen = Brightness(320, 472);
  }
}

TEST_F(Hiscore, WipeRevealsFromTheBottomAndDarkensFromTheBottom) {
  SDL_Rect full = {0, 0, 640, 480};
  SDL_Surface* white = SDLU_InitSurface(&full, 16);
  SDL_Surface* work = SDLU_InitSurface(&full, 16);
  SDL_FillRect(white, nullptr, 0x7FFF);
  SDLU_SetTickHook(WatchTheWipe);

  wipeStart = MTickCount();
  FadeScreen(white, work, 31, -32);
  EXPECT_GT(bottomSeen, topSeen);
  EXPECT_EQ(Brightness(320, 7), Brightness(320, 472));
  EXPECT_GT(Brightness(320, 7), 700);  // fully revealed
  EXPECT_GE((int)MTickCount() - wipeStart, 64);

  wipeStart = MTickCount();
  FadeScreen(white, work, -31, 32);
  EXPECT_GT(topSeen, bottomSeen);
  EXPECT_EQ(Brightness(320, 7), 0);
  EXPECT_EQ(Brightness(320, 472), 0);
  SDL_FreeSurface(white);
  SDL_FreeSurface(work);
}

int showStart;
void ClickAfterTheWipe() {
  if ((int)MTickCount() == showStart + 100) {
    SaveScreenshot(ScratchFolder() + "hiscore_table.bmp");
    SDLU_ScriptMouse(100, 100, true);
  }
  if ((int)MTickCount() > showStart + 110) SDLU_ScriptMouse(100, 100, false);
}

TEST_F(Hiscore, TableShowsUntilAClickThenTheBestComboReplays) {
  SDLU_SetTickHook(ClickAfterTheWipe);
  showStart = MTickCount();
  ShowHiscore();
  EXPECT_GE((int)MTickCount(), showStart + 100 + 64);
  EXPECT_EQ(SDLU_GetBrightness(), 0.0f);
  SDLU_SetTickHook(nullptr);
  SDLU_ScriptMouse(0, 0, false);

  // The replay scores the chain exactly as it was stored, then goes back to the menu.
  ShowBestCombo();
  EXPECT_FALSE(showStartMenu);
  EXPECT_EQ(control[0], kAutoControl);
  EXPECT_EQ(level, 14);
  EXPECT_EQ(grid[0][2][8], 1);
  int frames = 0;
  while (!showStartMenu && frames < 20000) {
    RunOneFrame();
    AdvanceTicks(1);
    frames++;
  }
  EXPECT_TRUE(showStartMenu);
  EXPECT_EQ(score[0], defaultBest.value);
  EXPECT_EQ(evenBetter.value, 0);  // the replay never counts as a new best
}

TEST_F(Hiscore, UnplayableBestComboIsReset) {
  best.level = 13;
  best.value = 99999;
  ShowBestCombo();
  EXPECT_TRUE(showStartMenu);
  EXPECT_EQ(memcmp(&best, &defaultBest, sizeof(best)), 0);
}

}  // namespace

namespace {

// The file may hold any score: each is drawn within the score column, and a score
// the column holds is drawn as it is.
TEST_F(Hiscore, StoredScoresOfAnySizeFitTheirColumn) {
  VuzodovuRove* font = GetFont(picHiScoreFont);
  ASSERT_NE(font, nullptr);
  const int32_t stored[] = {INT32_MIN, -2147483, -1, 0, 7, 1234567, 8888888, kLargestShownScore,
                            kLargestShownScore + 1, 99999999, INT32_MAX};
  for (const int32_t score : stored) {
    char text[16];
    FormatShownScore(score, text, sizeof text);
    EXPECT_LE(kHiscoreScoreColumn + GetTextWidth(font, text), kHiscoreScoreColumnEnd) << score << " is drawn as " << text;
    if (score >= 0 && score <= kLargestShownScore) EXPECT_EQ(std::string(text), std::to_string(score));
  }
}

}  // namespace
