// The tutorial's script steps and its speech balloon.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/pieces.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "control/tutorial.h"
#include "controlfixture.h"
#include "flow/boardshow.h"
#include "foundation/gameticks.h"
#include "foundation/stepevents.h"
#include "show/balloon.h"
#include "show/opponent.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/playerkeys.h"

namespace {

class Tutorial : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoards();
    control[0] = kAutoControl;
    control[1] = kNobodyControl;
    for (int p = 0; p < 2; p++)
      for (int s = 0; s < kKeySlots; s++) playerKeys[p][s] = defaultPlayerKeys[p][s];
    InitTutorial();
    StopBalloon();
  }

  // Runs the one-step script `step` until it completes or `ticks` pass.
  int RunStep(const AutoPattern& step, int ticks) {
    script[0] = step;
    script[1] = {kTutorialEnd, 0, 0, nullptr};
    autoPattern = script;
    for (int t = 0; t < ticks; t++) {
      AutoControl(0);
      if (autoPattern != script) return t;
      AdvanceTicks(1);
    }
    return -1;
  }

  AutoPattern script[2];
};

TEST_F(Tutorial, ScriptSaysItsMessagesAtTheirSteps) {
  const int says[] = {0,   2,   5,   7,   11,  16,  21,  24,  30,  42,  45,  47,
                      50,  53,  57,  61,  63,  80,  82,  105, 111, 122, 126, 143,
                      177, 179, 188, 199, 204, 224, 232, 250, 277, 283};
  int next = 0;
  for (int i = 0; i < kTutorialSteps; i++) {
    const bool say = next < static_cast<int>(sizeof(says) / sizeof(says[0])) && says[next] == i;
    EXPECT_EQ(tutorialPattern[i].command == kTutorialSay, say) << "step " << i;
    if (say) {
      ASSERT_NE(tutorialPattern[i].message, nullptr);
      next++;
    }
  }
  EXPECT_EQ(tutorialPattern[kTutorialSteps - 1].command, kTutorialEnd);
  EXPECT_STREQ(tutorialPattern[16].message, "Press '~~'\nto make the pieces\nmove left.");
  // The bomb pair and the magic pivot.
  EXPECT_EQ(tutorialPattern[276].command, kTutorialPair);
  EXPECT_EQ(tutorialPattern[276].a, 9);
  EXPECT_EQ(tutorialPattern[276].b, 8);
  EXPECT_EQ(tutorialPattern[225].a, -1);
  EXPECT_EQ(tutorialPattern[181].command, kTutorialGrays);
  EXPECT_EQ(tutorialPattern[181].a, 18);
  const int replay[] = {kTutorialWait, kTutorialDrop, kTutorialReady, kTutorialWait, kTutorialEnd};
  for (int i = 0; i < kHiScoreSteps; i++) EXPECT_EQ(hiScorePattern[i].command, replay[i]);
}

TEST_F(Tutorial, MarkersBecomeTheNamesOfPlayerOnesKeys) {
  StartBalloon(tutorialPattern[16].message);
  EXPECT_EQ(std::string(balloonMsg), "Press 'left'\nto make the pieces\nmove left.");
  StartBalloon("~~ || `` {{");
  EXPECT_EQ(std::string(balloonMsg), "left right down up");

  playerKeys[1][kLeftKey] = SDLK_q;
  StartBalloon(tutorialPattern[16].message);
  EXPECT_EQ(std::string(balloonMsg), "Press 'q'\nto make the pieces\nmove left.");

  // Only the first marker of each kind is replaced; a long name is cut at the buffer's end.
  StartBalloon("~~ ~~");
  EXPECT_EQ(std::string(balloonMsg), "q ~~");
  std::string longText(kBalloonMsgSize - 3, 'a');
  longText += "{{";
  StartBalloon(longText.c_str());
  EXPECT_EQ(std::strlen(balloonMsg), static_cast<size_t>(kBalloonMsgSize - 1));
}

namespace {

bool ScreenShowsBackdropAt(int x, int y) {
  SDL_Color shown, backdrop;
  SDLU_GetPixel(frontSurface, x, y, &shown);
  SDLU_GetPixel(backdropSurface, x, y, &backdrop);
  return std::abs(shown.r - backdrop.r) < 9 && std::abs(shown.g - backdrop.g) < 9 && std::abs(shown.b - backdrop.b) < 9;
}

}  // namespace

// The very first balloon of a run erases the whole balloon area, from the screen's
// corner to its fixed bottom right. The test asks a fresh run of this program, in
// which no balloon has been shown yet, to check it.
TEST_F(Tutorial, FirstBalloonOfARunWipesTheWholeBalloonArea) {
  if (!std::getenv("QUARVEL_FIRST_BALLOON")) {
    const std::string command = "QUARVEL_FIRST_BALLOON=1 /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=Tutorial.FirstBalloonOfARunWipesTheWholeBalloonArea >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the first balloon left the old screen standing";
    return;
  }
  // Ink on the screen where the first message's small balloon will not be drawn.
  const int points[][2] = {{0, 0}, {100, 20}, {209, 0}, {0, 189}, {60, 120}};
  for (const auto& pt : points) {
    SDL_Rect dot = {static_cast<Sint16>(pt[0]), static_cast<Sint16>(pt[1]), 1, 1};
    SDL_FillRect(frontSurface, &dot, SDL_MapRGB(frontSurface->format, 255, 0, 255));
    ASSERT_FALSE(ScreenShowsBackdropAt(pt[0], pt[1]));
  }
  StartBalloon("Hi");
  ShowBalloonStep();
  ASSERT_GT(balloonRect.top, 100);
  for (const auto& pt : points) EXPECT_TRUE(ScreenShowsBackdropAt(pt[0], pt[1])) << pt[0] << ", " << pt[1];
  // The screen beyond the area is not touched.
  SDL_Rect outside = {215, 50, 1, 1};
  SDL_FillRect(frontSurface, &outside, SDL_MapRGB(frontSurface->format, 255, 0, 255));
  StartBalloon("Hi");
  ShowBalloonStep();
  EXPECT_FALSE(ScreenShowsBackdropAt(215, 50));
}

TEST_F(Tutorial, BalloonGrowsWithItsLinesAndWidestLine) {
  struct Case {
    const char* text;
    int lines;
  } cases[] = {{"Pop!", 1}, {"All right!", 1}, {"Let's see that\nonce again.", 2},
               {"Your goal is to\nkeep these candies\nfrom overflowing the\nboard!", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartBalloon(c.text);
    EXPECT_EQ(balloonRect.bottom, 190);
    EXPECT_EQ(balloonRect.right, 210);
    EXPECT_EQ(balloonRect.bottom - balloonRect.top, 20 * (c.lines + 1) + 25);
    EXPECT_GE(balloonRect.right - balloonRect.left, 65);
    EXPECT_EQ(CalculateBalloonHeight(c.text), 20 * (c.lines + 1));
  }
  EXPECT_EQ(CalculateBalloonWidth("i"), 40);
  const std::string wide = "WWWWWWWW";
  EXPECT_EQ(CalculateBalloonWidth(("i\n" + wide + "\nii").c_str()),
            std::max(40, GetTextWidth(balloonFont, wide.c_str())));
}

// Every message of the script, its key markers spelled out, fits its balloon on the
// screen: the balloon is never pushed against the screen's edge, where it would be cut.
TEST_F(Tutorial, EveryMessageOfTheScriptFitsItsBalloon) {
  int said = 0;
  for (int i = 0; i < kTutorialSteps; i++) {
    if (tutorialPattern[i].command != kTutorialSay) continue;
    SCOPED_TRACE(tutorialPattern[i].message);
    StartBalloon(tutorialPattern[i].message);
    EXPECT_GT(balloonRect.left, 0);
    EXPECT_GT(balloonRect.top, 0);
    said++;
  }
  EXPECT_GT(said, 0);
}

TEST_F(Tutorial, BalloonTypesEveryTwoTicksSkipsMissingGlyphsAndLingers) {
  ASSERT_EQ(balloonFont->width[static_cast<unsigned char>('{')], 0);  // not in this font
  // The portrait follows the speaker as the frame's show sees the step's events.
  const int firstEvent = stepEventCount;
  StartBalloon("ab{\nc");
  ShowFrameEvents(firstEvent);
  EXPECT_EQ(opponentMood, 5);  // talking
  const int start = balloonTime;
  UpdateBalloon();  // a
  EXPECT_EQ(balloonTime, start + 2);
  AdvanceTicks(2);
  UpdateBalloon();  // b
  EXPECT_EQ(balloonTime, start + 4);
  AdvanceTicks(2);
  const MPoint pen = balloonPt;
  UpdateBalloon();  // { has no glyph: no time, no ink
  EXPECT_EQ(balloonTime, start + 4);
  EXPECT_EQ(balloonPt.h, pen.h);
  UpdateBalloon();  // line break
  EXPECT_EQ(balloonTime, start + 4);
  EXPECT_EQ(balloonPt.v, pen.v + 20);
  EXPECT_EQ(balloonPt.h, balloonRect.left + 10);
  UpdateBalloon();  // c
  AdvanceTicks(2);
  const int endEvent = stepEventCount;
  UpdateBalloon();  // the end
  ShowFrameEvents(endEvent);
  EXPECT_EQ(balloonChar, nullptr);
  EXPECT_EQ(balloonTime, start + 6 + 120);
  EXPECT_EQ(opponentMood, 0);
  while (GameTickCount() < start + 6 + 120) {
    UpdateBalloon();
    EXPECT_EQ(balloonTime, start + 6 + 120);
    AdvanceTicks(1);
  }
  UpdateBalloon();
  EXPECT_EQ(balloonTime, INT_MAX);
}

TEST_F(Tutorial, BalloonIsQuietUnlessTheTutorialSteers) {
  StartBalloon("abc");
  control[0] = kPlayerControl;
  char* const before = balloonChar;
  AdvanceTicks(10);
  UpdateBalloon();
  EXPECT_EQ(balloonChar, before);
}

TEST_F(Tutorial, PairStepGivesTheMappedColoursTheMagicCandyAndTheBomb) {
  struct Case {
    int a, b;
    int nextA, nextB, magic, bomb;
  } cases[] = {
      {1, 2, pieceMap[1], pieceMap[2], 0, 0},
      {-1, 2, pieceMap[1], pieceMap[2], 1, 0},
      {9, 8, 9, 8, 0, 1},
  };
  for (const Case& c : cases) {
    role[0] = kFalling;
    EXPECT_EQ(RunStep({kTutorialPair, c.a, c.b, nullptr}, 3), -1);  // waits for the board
    role[0] = kWaitForRetrieve;
    EXPECT_EQ(RunStep({kTutorialPair, c.a, c.b, nullptr}, 3), 0);
    EXPECT_EQ(role[0], kRetrieveBlobs);
    EXPECT_EQ(nextA[0], c.nextA);
    EXPECT_EQ(nextB[0], c.nextB);
    EXPECT_EQ(nextM[0], c.magic);
    EXPECT_EQ(nextG[0], c.bomb);
  }
}

// The script's moves step every 12 ticks from the step itself: a late frame takes
// one step, not the ones it missed.
TEST_F(Tutorial, AMoveStepsTwelveTicksAfterItsLastStepWithoutCatchingUp) {
  PlacePair(0, 0, 2, kBlobAbove, 1, 2);
  script[0] = {kTutorialMove, 5, 0, nullptr};
  script[1] = {kTutorialEnd, 0, 0, nullptr};
  autoPattern = script;
  const int now = GameTickCount();
  timeMove[0] = now - 30;  // due long ago
  for (int i = 0; i < 3; i++) AutoControl(0);
  EXPECT_EQ(blobX[0], 1);
  EXPECT_EQ(timeMove[0], now + 12);
  AdvanceTicks(11);
  AutoControl(0);
  EXPECT_EQ(blobX[0], 1);
  AdvanceTicks(1);
  AutoControl(0);
  EXPECT_EQ(blobX[0], 2);
}

TEST_F(Tutorial, WaitMoveAndRotateSteps) {
  role[0] = kWaitForRetrieve;
  tutorialTime = 0;
  EXPECT_EQ(RunStep({kTutorialWait, 30, 0, nullptr}, 100), 30);

  // A move steps one column every 12 ticks (at 0, 12 and 24) and is over on the
  // call after the pair reaches its column.
  PlacePair(0, 2, 2, kBlobAbove, 1, 2);
  timeMove[0] = GameTickCount();
  EXPECT_EQ(RunStep({kTutorialMove, 5, 0, nullptr}, 100), 25);
  EXPECT_EQ(blobX[0], 5);

  // Toward a column behind a high stack it keeps trying until the pair lands.
  std::vector<std::string> stack(kGridDown, "....3.");
  stack[0] = "......";
  LayBoard(0, stack);
  int tries = 0;
  script[0] = {kTutorialMove, 2, 0, nullptr};
  autoPattern = script;
  for (int t = 0; t < 60; t++) {
    const int before = timeMove[0];
    AutoControl(0);
    if (timeMove[0] != before) tries++;
    AdvanceTicks(1);
  }
  EXPECT_EQ(autoPattern, script);
  EXPECT_EQ(blobX[0], 5);
  EXPECT_EQ(tries, 5);
  role[0] = kJiggleBlobs;  // landed
  AutoControl(0);
  EXPECT_EQ(autoPattern, script + 1);

  // Rotate and move reached while nothing falls are passed over.
  EXPECT_EQ(RunStep({kTutorialRotate, 0, 0, nullptr}, 3), 0);
  EXPECT_EQ(RunStep({kTutorialMove, 0, 0, nullptr}, 3), 0);
  EXPECT_EQ(blobX[0], 5);

  ClearBoards();
  PlacePair(0, 2, 2, kBlobAbove, 1, 2);
  EXPECT_EQ(RunStep({kTutorialRotate, 0, 0, nullptr}, 3), 0);
  EXPECT_EQ(blobR[0], kBlobRight);
  EXPECT_EQ(RunStep({kTutorialDrop, 0, 0, nullptr}, 3), -1);
  EXPECT_EQ(dropping[0], 1);
  role[0] = kWaitForRetrieve;
  EXPECT_EQ(RunStep({kTutorialReady, 0, 0, nullptr}, 3), 0);
}

}  // namespace
