// The frame loop on the virtual clock: the pause path and the repaint protocol.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/main.h"
#include "flow/refresh.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "board/state.h"
#include "flow/level.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUSeams.h"
#include "video/gworld.h"

namespace {

// A scripted player for the pause path: Escape held at first, let go after a while,
// then pressed and let go again once the dialog has had time to open.
int yields = 0;
void PlayThePause() {
  yields++;
  if (yields == 40) SDLU_ScriptKey(SDLK_ESCAPE, false);
  if (yields == 1500) SDLU_ScriptKey(SDLK_ESCAPE, true);
  if (yields == 1560) SDLU_ScriptKey(SDLK_ESCAPE, false);
}

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadGameResources();
    SDLU_ScriptReleaseAllKeys();
    finished = false;
    InitGame(kPlayerControl, kAIControl);
    BeginRound(true);
    PlayTicks(120);
  }
};

}  // namespace

TEST_F(LoopTest, PausingFreezesTheGameClockAndPlayResumesWhereItStood) {
  ASSERT_EQ(role[0], kFalling);
  const int gameTick = GameTickCount();
  const signed char y = blobY[0], half = halfway[0];
  const int due = blobTime[0];
  const unsigned int realTick = MTickCount();

  yields = 0;
  SDLU_ScriptKey(SDLK_ESCAPE, true);
  SDLU_SetTickHook(PlayThePause);
  RunOneFrame();  // the pause path runs inside this frame
  SDLU_SetTickHook(nullptr);

  EXPECT_GE(yields, 1560) << "the dialog closed before Escape was pressed again";
  EXPECT_GT(MTickCount() - realTick, 60u);  // time went by while paused...
  EXPECT_EQ(GameTickCount(), gameTick);     // ...but not on the game clock
  EXPECT_EQ(freezeLevel, 0);
  EXPECT_EQ(blobY[0], y);
  EXPECT_EQ(halfway[0], half);
  EXPECT_EQ(blobTime[0], due);
  EXPECT_FALSE(showStartMenu);
}

// The game stopped for a minute between two frames (SIGSTOP and SIGCONT, or the
// machine asleep): both falling pairs go on from where they were, as after a pause.
TEST_F(LoopTest, AStopBetweenTwoFramesIsAPause) {
  ASSERT_EQ(role[0], kFalling);
  ASSERT_EQ(role[1], kFalling);
  const int gameTick = GameTickCount();
  const signed char y[2] = {blobY[0], blobY[1]};
  SDLU_AdvanceVirtualClock(60 * 1000);  // nothing ran: the process was stopped
  PlayTicks(12);
  EXPECT_LE(GameTickCount() - gameTick, 13);
  for (int p = 0; p < 2; p++) {
    EXPECT_EQ(role[p], kFalling) << "board " << p << " landed over the stop";
    EXPECT_LE(blobY[p] - y[p], 1) << "board " << p;
  }
}

namespace {

// Whether the left board's window shows the backdrop, as it does while the boards are
// hidden and before the dialog box has opened over them.
bool MiddleShowsBackdrop() {
  SDL_Color shown, backdrop;
  SDLU_GetPixel(frontSurface, 150, 250, &shown);
  SDLU_GetPixel(backdropSurface, 150, 250, &backdrop);
  // The box's deep tint can lie close to a dark backdrop: only the screen's own
  // rounding of the backdrop is allowed.
  return std::abs(shown.r - backdrop.r) < 5 && std::abs(shown.g - backdrop.g) < 5 && std::abs(shown.b - backdrop.b) < 5;
}

bool backdropWhileHeld = false, backdropWhileOpen = true;
void WatchThePause() {
  PlayThePause();
  if (yields == 39) backdropWhileHeld = MiddleShowsBackdrop();
  if (yields == 1400) backdropWhileOpen = MiddleShowsBackdrop();
}

}  // namespace

TEST_F(LoopTest, TheDialogOpensOnlyOnceEscapeIsReleased) {
  yields = 0;
  SDLU_ScriptKey(SDLK_ESCAPE, true);
  SDLU_SetTickHook(WatchThePause);
  RunOneFrame();
  SDLU_SetTickHook(nullptr);
  EXPECT_TRUE(backdropWhileHeld) << "the dialog opened while Escape was still held";
  EXPECT_FALSE(backdropWhileOpen) << "no dialog after Escape was let go";
}

TEST_F(LoopTest, ARepaintRequestedDuringAFrameIsServedAtItsEnd) {
  // Losing and regaining focus inside the frame asks for a repaint through the hook.
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_ACTIVEEVENT;
  e.active.state = SDL_APPINPUTFOCUS;
  e.active.gain = 0;
  SDLU_InjectEvent(&e);
  e.active.gain = 1;
  DoFullRepaint = NeedRefresh;  // as the frame has it while the players move
  SDLU_InjectEvent(&e);
  DoFullRepaint = NoPaint;
  EXPECT_TRUE(needsRefresh);
  // Scribble over the screen; the frame's full repaint puts the backdrop back.
  SDL_Rect corner = {0, 0, 8, 8};
  SDL_FillRect(frontSurface, &corner, 0xF81F);
  RunOneFrame();
  EXPECT_FALSE(needsRefresh);
  SDL_Color shown, backdrop;
  SDLU_GetPixel(frontSurface, 2, 2, &shown);
  SDLU_GetPixel(backdropSurface, 2, 2, &backdrop);
  EXPECT_NEAR(shown.r, backdrop.r, 8);
  EXPECT_NEAR(shown.g, backdrop.g, 8);
  EXPECT_NEAR(shown.b, backdrop.b, 8);
}

// What only changes pixels draws from a generator of its own: painting the screen
// again, a lost and regained focus and the pause dialog leave the match as it was,
// down to its random source, so two games of one online match stay in step.
TEST_F(LoopTest, ARepaintAFocusChangeAndAPauseLeaveTheMatchAsItWas) {
  const uint64_t before = DigestMatch(match);
  const uint32_t seed = internalRandomSeed;

  RefreshAll();
  EXPECT_EQ(DigestMatch(match), before) << "a full repaint changed the match";

  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_ACTIVEEVENT;
  e.active.state = SDL_APPINPUTFOCUS;
  e.active.gain = 0;
  SDLU_InjectEvent(&e);
  e.active.gain = 1;
  DoFullRepaint = RefreshAll;  // the repaint served at once, as at the end of a frame
  SDLU_InjectEvent(&e);
  DoFullRepaint = NoPaint;
  EXPECT_EQ(DigestMatch(match), before) << "a focus change changed the match";

  yields = 0;
  SDLU_SetTickHook(PlayThePause);
  SDLU_ScriptKey(SDLK_ESCAPE, true);
  PauseGame();
  SDLU_SetTickHook(nullptr);
  EXPECT_GE(yields, 1560) << "the pause dialog closed before it was played";
  EXPECT_EQ(DigestMatch(match), before) << "the pause dialog changed the match";
  EXPECT_EQ(internalRandomSeed, seed);
}
