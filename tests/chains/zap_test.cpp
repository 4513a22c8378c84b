// Finding groups, scoring links and the vaporize animation.
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "board/score.h"
#include "board/state.h"
#include "boardfixture.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "flow/hiscore.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "show/vaporize.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"

namespace {

using ZapTest = ChainsTest;

TEST_F(ZapTest, GroupsJoinOnlyAlongSidesAndMeasuringLeavesTheGridAsItWas) {
  LayBoard(0, {".1....",
               "1.....",
               "1.1...",
               "11.11."});
  const std::string before = BoardText(0);
  EXPECT_EQ(SizeUp(grid[0], 0, 11, 1), 4);  // the L of four on the left
  EXPECT_EQ(SizeUp(grid[0], 1, 9, 1), 1);   // touches that group only at corners
  EXPECT_EQ(SizeUp(grid[0], 2, 11, 1), 1);
  EXPECT_EQ(SizeUp(grid[0], 3, 12, 1), 2);
  EXPECT_EQ(SizeUp(grid[0], 5, 12, 1), 0);  // an empty cell is no group
  EXPECT_EQ(SizeUp(grid[0], 0, 11, 2), 0);  // nor a cell of another colour
  EXPECT_EQ(BoardText(0), before);

  // Measuring leaves the cells negated; polishing restores them and marks them.
  signed char polish[kGridAcross][kGridDown] = {};
  EXPECT_EQ(GetChainSize(grid[0], 0, 10, 1), 4);
  EXPECT_EQ(grid[0][1][12], -1);
  EXPECT_EQ(grid[0][1][9], 1);
  CleanWithPolish(grid[0], polish, 0, 10, 1);
  EXPECT_EQ(BoardText(0), before);
  int marked = 0;
  for (auto& column : polish)
    for (signed char m : column) marked += m;
  EXPECT_EQ(marked, 4);
  EXPECT_EQ(polish[0][10] + polish[0][11] + polish[0][12] + polish[1][12], 4);
}

TEST_F(ZapTest, ThreeCandiesStayFourVaporize) {
  LayBoard(0, {"2.....", "2.....", "2....."});
  ZapBlobs(0);
  EXPECT_EQ(role[0], kDropGrays);
  EXPECT_EQ(score[0], 0);
  EXPECT_EQ(suction[0][0][12], 0);

  LayBoard(0, {"2.....", "2.....", "2.....", "2....."});
  role[0] = kZapBlobs;
  ZapBlobs(0);
  EXPECT_EQ(role[0], kKillBlobs);
  EXPECT_EQ(chain[0], 2);
  EXPECT_EQ(zapIteration[0], 1);
  EXPECT_EQ(score[0], 40);
  EXPECT_STREQ(zapScore[0], "40");
  for (int y = 9; y <= 12; y++) {
    EXPECT_EQ(suction[0][0][y], 37);
    EXPECT_EQ(grid[0][0][y], 2) << "cells keep their colour until the animation clears them";
  }
}

struct LinkCase {
  const char* name;
  std::vector<std::string> board;
  int chain, players, level;
  int score;            // gain of the player's score
  const char* popup;    // popup text
  int graysSent;        // added to the other board's debt
  int comboValue;       // added to the chain's combo value
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkScoring : public ChainsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkScoring, ScoresTheLinkSendsGraysAndShowsThePopup) {
  const LinkCase& c = GetParam();
  LayBoard(0, c.board);
  chain[0] = c.chain;
  players = c.players;
  level = c.level;
  ZapBlobs(0);
  EXPECT_EQ(score[0], c.score);
  EXPECT_STREQ(zapScore[0], c.popup);
  EXPECT_EQ(unallocatedGrays[1], c.graysSent);
  EXPECT_EQ(potentialCombo[0].value, c.comboValue);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkScoring,
    ::testing::Values(
        LinkCase{"FirstLinkOneGroup", {"1111.."}, 1, 2, 1, 40, "40", 0, 40},
        LinkCase{"OnePlayerLevelThree", {"1111.."}, 1, 1, 3, 120, "120", 0, 40},
        LinkCase{"TwoPlayersNoLevelFactor", {"1111.."}, 1, 2, 3, 40, "40", 0, 40},
        LinkCase{"AboveLevelTwelveNoFactor", {"1111.."}, 1, 1, 13, 40, "40", 0, 40},
        LinkCase{"SecondLink", {"1111.."}, 2, 2, 1, 320, "40*8", 3, 320},
        LinkCase{"FifthLink", {"1111.."}, 5, 2, 1, 2560, "40*64", 28, 2560},
        // Five and four: 90 points, 1 + 1 + 0 + 3.
        LinkCase{"GroupsOfFiveAndFour", {"11111.", "2222.."}, 1, 2, 1, 450, "90*5", 5, 450},
        LinkCase{"LevelFactorOnPointsOnly", {"11111.", "2222.."}, 1, 1, 2, 900, "180*5", 5, 450},
        // Five groups of four: 200 points, 1 + 24.
        LinkCase{"FiveGroups", {"123...", "123...", "123...", "12345.", "...45.", "...45.", "...45."},
                 1, 2, 1, 5000, "200*25", 55, 5000},
        // 2 << 9 = 1024 is cut to 999.
        LinkCase{"MultiplierCap", {"1111.."}, 9, 2, 1, 39960, "40*999", 444, 39960}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(ZapTest, GroupsAreCountedOnceAndTheLastGroupInScanOrderPlacesThePopup) {
  // Scan runs from the floor up, right to left: the group of 3s (row 12, right)
  // is found first, the group of 1s on row 9 last.
  LayBoard(0, {"1111..", "......", "......", "..3333"});
  ZapBlobs(0);
  EXPECT_EQ(score[0], (80) * (1 + 3));
  EXPECT_EQ(zapScorePt[0].v, 9 * 24 + 6);
  EXPECT_EQ(zapScorePt[0].h, 3 * 24 + 6);  // the group's first cell found: its rightmost
  EXPECT_EQ(zapScoreR[0], 13);             // colour 1's popup colour
  EXPECT_EQ(zapScoreG[0], 26);
  EXPECT_EQ(zapScoreB[0], 31);
}

TEST_F(ZapTest, PopupNearTheRightEdgeEndsEightPixelsInside) {
  LayBoard(0, {".....4", ".....4", ".....4", ".....4"});
  chain[0] = 2;
  ZapBlobs(0);
  EXPECT_STREQ(zapScore[0], "40*8");
  ASSERT_GT(zapScoreWidth[0], 0);
  EXPECT_EQ(zapScoreWidth[0], GetTextWidth(zapFont, "40*8"));
  EXPECT_EQ(zapScorePt[0].h + zapScoreWidth[0], 136);

  ZapScoreDisplay(0, 40, 1, 0, 12, 1);  // far from the edge: stays at its cell
  EXPECT_EQ(zapScorePt[0].h, 6);
  std::strcpy(zapScore[0], "unchanged");
  ZapScoreDisplay(0, 0, 1, 0, 12, 1);   // no points: nothing is prepared
  ZapScoreDisplay(0, 40, 1, 6, 12, 1);  // outside the board
  ZapScoreDisplay(0, 40, 1, 0, 12, 9);  // no such colour set
  EXPECT_STREQ(zapScore[0], "unchanged");
}

TEST_F(ZapTest, WaveDelaysFollowTheRecursionAndTouchingGraysWaitFourLess) {
  LayBoard(0, {"gg....", "1111g.", "g....g"});
  ZapBlobs(0);
  // The scan finds (3, 11) first; the flood runs left from there.
  EXPECT_EQ(death[0][3][11], -12);
  EXPECT_EQ(death[0][2][11], -15);
  EXPECT_EQ(death[0][1][11], -18);
  EXPECT_EQ(death[0][0][11], -21);
  EXPECT_EQ(suction[0][4][11], 1);  // gray beside the first cell
  EXPECT_EQ(death[0][4][11], -11);
  EXPECT_EQ(death[0][0][12], -20);  // below the deepest cell
  EXPECT_EQ(death[0][1][10], -17);  // above the third cell
  EXPECT_EQ(suction[0][0][10], 1);
  EXPECT_EQ(death[0][0][10], -20);
  EXPECT_EQ(suction[0][5][12], 0);  // a gray that touches no member stays
  EXPECT_EQ(score[0], 40) << "grays add nothing to the points";
}

TEST_F(ZapTest, AChainEndingWithoutGroupsOffersTheComboOnlyForTheKeyboard) {
  // A keyboard player's chain goes to the best-combo check; the computer's does not.
  // The check is observable through the fresh record it may keep.
  evenBetter.value = 0;
  Combo saved = evenBetter;
  potentialCombo[0].value = 999999999;
  potentialCombo[1].value = 999999999;
  control[0] = kAIControl;
  ZapBlobs(0);
  EXPECT_EQ(role[0], kDropGrays);
  EXPECT_EQ(std::memcmp(&evenBetter, &saved, sizeof saved), 0);
  control[1] = kPlayerControl;
  ZapBlobs(1);
  EXPECT_EQ(role[1], kDropGrays);
  EXPECT_EQ(evenBetter.value, 999999999);
}

// Runs the vaporize state one tick at a time; returns the step that left it.
int RunVaporize(int player, int limit, const std::function<void(int)>& each = nullptr) {
  for (int step = 1; step <= limit; step++) {
    AdvanceTicks(1);
    KillBlobs(player);
    ShowZapStep(player);
    if (each) each(step);
    if (role[player] != kKillBlobs) return step;
  }
  return -1;
}

TEST_F(ZapTest, AGroupOfFourPopsAsAWaveAndTheBoardSettlesAfterTheLastStep) {
  LayBoard(0, {"1111..", "g....."});
  ZapBlobs(0);
  ASSERT_EQ(role[0], kKillBlobs);
  int popStart[4] = {0, 0, 0, 0}, cleared[4] = {0, 0, 0, 0};
  int grayCleared = 0;
  int mismatched = 0;
  int left = RunVaporize(0, 100, [&](int step) {
    for (int x = 0; x < 4; x++) {
      if (grid[0][x][11] == 1 && death[0][x][11] == 0) popStart[x] = step;
      if (grid[0][x][11] == kEmpty && !cleared[x]) cleared[x] = step;
    }
    if (grid[0][0][12] == kEmpty && !grayCleared) grayCleared = step;
    // The gray below the deepest candy shows the same frame as that candy.
    if (grid[0][0][11] == 1 && grid[0][0][12] == kGray && death[0][0][11] != death[0][0][12] - 1)
      mismatched++;
    if (step == 20) Shot(0, "vaporize-popup");
  });
  EXPECT_EQ(popStart[3], 12);
  EXPECT_EQ(popStart[2], 15);
  EXPECT_EQ(popStart[1], 18);
  EXPECT_EQ(popStart[0], 21);
  EXPECT_EQ(cleared[3], 32);
  EXPECT_EQ(cleared[0], 41);
  EXPECT_EQ(grayCleared, 41);
  EXPECT_EQ(mismatched, 0);
  EXPECT_EQ(left, 42) << "the first step without activity ends the state";
  EXPECT_EQ(role[0], kDropBlobs);
  EXPECT_EQ(halfway[0], 0);
  EXPECT_EQ(zapScoreFrame[0], 35);
  for (int y = 0; y < kGridDown; y++)
    for (int x = 0; x < kGridAcross; x++) EXPECT_EQ(grid[0][x][y], kEmpty);
}

TEST_F(ZapTest, PopupStillRisingKeepsTheBoardVaporizing) {
  // Cells marked to go at once are gone after 20 steps; the popup draws 35 frames.
  LayBoard(0, {"5....."});
  suction[0][0][12] = 37;
  death[0][0][12] = 0;
  zapScoreFrame[0] = 0;
  ZapScoreDisplay(0, 100, 1, 0, 12, 5);
  role[0] = kKillBlobs;
  blobTime[0] = GameTickCount();
  int left = RunVaporize(0, 100);
  EXPECT_EQ(grid[0][0][12], kEmpty);
  EXPECT_EQ(left, 36);
}

TEST_F(ZapTest, ChunkStylesMoveTheRightWay) {
  InitZapStyle();
  for (int style = 0; style <= 4; style++) {
    for (int k = -3; k <= 3; k++) {
      if (k == 0) continue;
      MRect start, r;
      CalcBlobRect(2, 6, &start);
      r = start;
      int colour = 3, column = -1;
      GetZapStyle(0, &r, &colour, &column, k, 0, style);
      EXPECT_EQ(colour, 3);
      EXPECT_EQ(column, 19);
      r = start;
      GetZapStyle(0, &r, &colour, &column, k, 19, style);
      EXPECT_EQ(column, 22);
      EXPECT_EQ(r.right - r.left, 24);
      EXPECT_FALSE(r.left == start.left && r.top == start.top) << "style " << style << " chunk " << k;
    }
  }
  // The plume drifts toward the middle of the screen: right on the left board, left on the right.
  MRect left, right;
  CalcBlobRect(2, 6, &left);
  CalcBlobRect(2, 6, &right);
  int colour = 1, column = 0;
  GetZapStyle(0, &left, &colour, &column, 2, 10, 3);
  GetZapStyle(1, &right, &colour, &column, 2, 10, 3);
  EXPECT_EQ(left.left - 48, 40);   // |2| x 5 x 4
  EXPECT_EQ(right.left - 48, -40);
  EXPECT_EQ(left.top - 144, -5);   // (2 - 3) x 5
  // The fan opens upward: the rightmost chunk at -30 degrees, radius 75 at the end.
  // In the game's radian factor sin(-30) lies just below -1/2, so the drop rounds to -38.
  MRect fan;
  CalcBlobRect(0, 12, &fan);
  GetZapStyle(0, &fan, &colour, &column, -3, 19, 4);
  EXPECT_EQ(fan.left, 65);
  EXPECT_EQ(fan.top, 288 - 38);
  CalcBlobRect(0, 12, &fan);
  GetZapStyle(0, &fan, &colour, &column, 0 + 1, 19, 4);  // the -110 degree chunk
  EXPECT_EQ(fan.left, -26);
  EXPECT_EQ(fan.top, 288 - 70);
}

bool LayersMatch(int player) {
  SDL_Surface* board = playerSurface[player];
  SDL_Surface* sprite = playerSpriteSurface[player];
  for (int y = 0; y < board->h; y++)
    if (std::memcmp(static_cast<Uint8*>(board->pixels) + y * board->pitch,
                    static_cast<Uint8*>(sprite->pixels) + y * sprite->pitch, board->w * 2) != 0)
      return false;
  return true;
}

TEST_F(ZapTest, EveryChunkStyleLeavesNoDebrisBehind) {
  for (int player = 0; player < 2; player++) {
    for (int style = 0; style <= 4; style++) {
      SetUp();
      LayBoard(player, {"..3...", "..3...", ".33..."});
      character[player].zapStyle = static_cast<short>(style);
      ZapBlobs(player);
      int steps = RunVaporize(player, 200, [&](int step) {
        if (step == 22) {
          std::string name = "chunks-style" + std::to_string(style) + "-board" + std::to_string(player);
          Shot(player, name.c_str());
          EXPECT_FALSE(LayersMatch(player)) << "chunks are flying";
        }
      });
      EXPECT_GT(steps, 0);
      EXPECT_TRUE(LayersMatch(player)) << "style " << style << " board " << player;
    }
  }
}

}  // namespace
