// Whole rounds of the real loop on the virtual clock: the computer against
// itself, chains, grays crossing over and the round's end.
#include <cstdlib>
#include <string>

#include "app/main.h"
#include "board/score.h"
#include "board/settle.h"
#include "board/state.h"
#include "boardfixture.h"
#include "chains/bonus.h"
#include "chains/grays.h"
#include "chains/victory.h"
#include "chains/zap.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "show/cells.h"
#include "support/scene.h"
#include "support/testsupport.h"

namespace {

// Without QUARVEL_SHOT_DIR set this does nothing, so the calls below cost nothing in an ordinary
// run.
void ScreenShot(const char* name) {
  const char* folder = std::getenv("QUARVEL_SHOT_DIR");
  if (folder) SaveScreenshot(std::string(folder) + "/" + name + ".bmp");
}

TEST(ChainsScenario, AComputerRoundChainsSendsGraysAndEndsWithOneWinnerAndOneLoser) {
  LoadGameResources();
  // The fixed seed, set before the game starts drawing from the generator, makes the round
  // repeatable.
  internalRandomSeed = 12345;
  showStartMenu = false;
  InitGame(kAIControl, kAIControl);
  BeginRound(true);

  int landedGrays = 0, longestChain = 0, bombs = 0, lastScore[2] = {0, 0};
  int faults = 0;
  bool shotChain = false, shotGrays = false, shotBomb = false;
  int loser = -1;
  int frames = 0;
  // The cap turns a round that never ends into a failed assertion below instead of a hang.
  for (; frames < 120000; frames++) {
    // Counted before the frame runs, so a rise afterwards is what this one frame added.
    int graysBefore[2] = {0, 0};
    for (int p = 0; p < 2; p++)
      for (int x = 0; x < kGridAcross; x++)
        for (int y = 0; y < kGridDown; y++) graysBefore[p] += grid[p][x][y] == kGray;

    RunOneFrame();
    AdvanceTicks(1);

    for (int p = 0; p < 2; p++) {
      int graysNow = 0;
      for (int x = 0; x < kGridAcross; x++)
        for (int y = 0; y < kGridDown; y++) {
          int code = grid[p][x][y];
          if (code == kGray) graysNow++;
          // Measuring a group negates its cells until they are restored; a negative code left over
          // after a frame counts as a fault here.
          if (!(code == kEmpty || (code >= kFirstColor && code <= kLastColor) || code == kGray)) faults++;
          // 37 marks a candy being vaporized; none may remain once the next pair is falling.
          if (role[p] == kFalling && suction[p][x][y] == 37) faults++;
        }
      if (role[p] == kDropGrays && graysNow > graysBefore[p]) landedGrays += graysNow - graysBefore[p];
      // Locked grays are part of the debt, so the lock stays between zero and the whole debt.
      if (unallocatedGrays[p] < 0 || lockGrays[p] < 0 || lockGrays[p] > unallocatedGrays[p]) faults++;
      if (score[p] < lastScore[p]) faults++;
      lastScore[p] = score[p];
      // The chain counter starts at 1 and has already been raised when vaporizing begins, so 2
      // means one link.
      if (role[p] == kKillBlobs && chain[p] - 1 > longestChain) longestChain = chain[p] - 1;
      if (role[p] == kKillBlobs && grenadeFrame[p] == 1) bombs++;
      if (!shotChain && role[p] == kKillBlobs && chain[p] >= 3 && zapScoreFrame[p] == 12) {
        ScreenShot("round-chain-popup");
        shotChain = true;
      }
      if (!shotGrays && role[p] == kDropGrays && graysNow > graysBefore[p]) {
        ScreenShot("round-grays-landing");
        shotGrays = true;
      }
      if (!shotBomb && grenadeFrame[p] == 6) {
        ScreenShot("round-bomb");
        shotBomb = true;
      }
      if (role[p] == kLosing && loser < 0) loser = p;
    }
    if (loser >= 0 && loseStage == 60) ScreenShot("round-losing");
    if (loser >= 0 && role[1 - loser] == kWinning && winStage == 100) ScreenShot("round-winning");
    // Stage 242 lies past the loser's hand-off at 240, and a computer winner only has its sweep to
    // play, so both sequences have run by now.
    if (loser >= 0 && loseStage >= 242 && role[1 - loser] == kWinning && winStage > 280) break;
  }

  EXPECT_EQ(faults, 0);
  // Must stop the test here: a loser of -1 would index outside the role array below.
  ASSERT_GE(loser, 0) << "no board filled up in " << frames << " frames";
  EXPECT_EQ(role[loser], kLosing);
  EXPECT_EQ(role[1 - loser], kWinning) << "the other board wins once its pair is due";
  EXPECT_GT(score[0] + score[1], 0);
  EXPECT_GT(landedGrays, 0) << "chains send grays that land on the other board";
  std::printf("frames %d, longest chain %d, grays landed %d, bombs %d, scores %d / %d\n", frames,
              longestChain, landedGrays, bombs, score[0], score[1]);
}


int CountGrays(int p) {
  int n = 0;
  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++) n += grid[p][x][y] == kGray;
  return n;
}

TEST(ChainsScenario, AThreeLinkChainScoresSendsGraysAndTheyFallAfterTheSendersNextPair) {
  LoadGameResources();
  internalRandomSeed = 777;
  showStartMenu = false;
  InitGame(kAIControl, kAIControl);
  BeginRound(true);

  // Left: a staircase of three links. Right: a bomb about to land on a 3.
  LayBoard(0, {"3.....",
               "3.....",
               "3.....",
               "2.....",
               "2.....",
               "2.....",
               "1.....",
               "1.....",
               "13....",
               "12...."});
  // The bomb will rest on the 3 at (1, 11). With those at (2, 9) and (0, 12) that makes three
  // candies, and both grays touch the 3 it rests on.
  LayBoard(1, {"4.3...",
               "5.6...",
               "g3g...",
               "3442.."});
  // The boards were replaced under a running round, so joins, drawing, chain count and timers are
  // set up again to match.
  for (int p = 0; p < 2; p++) {
    ResolveSuction(p);
    RedrawBoardContents(p);
    chain[p] = 1;
    blobTime[p] = GameTickCount();
  }
  // Column 0 has four 1s in rows 9 to 12. Once they go, the 2s drop to rows 10 to 12 beside the 2
  // at (1, 12); once those go, the 3s land beside the 3 that fell to (1, 12).
  role[0] = kZapBlobs;
  PlacePair(1, 1, 10, kBlobAbove, kGrenadeBottom, kGrenadeTop);
  grenade[1] = 1;
  PlaceGrenade(1);
  // Placing the bomb scores at once, before any frame has run.
  const int rightScoreAfterBomb = score[1];
  EXPECT_EQ(rightScoreAfterBomb, 100 * 3);

  int linksScored = 0, sentByChain = -1, fetchedAt = -1, firstGrayAt = -1;
  bool lockedEarly = false;
  for (int frame = 0; frame < 3000; frame++) {
    int roleBefore = role[0];
    int graysBefore = CountGrays(1);
    RunOneFrame();
    AdvanceTicks(1);
    if (roleBefore == kZapBlobs && role[0] == kKillBlobs) linksScored++;
    if (role[0] == kKillBlobs && chain[0] == 4 && zapScoreFrame[0] == 12) ScreenShot("chain-third-link");
    if (grenadeFrame[1] == 6) ScreenShot("chain-bomb-blast");
    // Leaving the zap state for the grays means no further group was found, so the chain is over
    // and its whole debt can be read.
    if (sentByChain < 0 && roleBefore == kZapBlobs && role[0] == kDropGrays) {
      sentByChain = unallocatedGrays[1];
      EXPECT_EQ(score[0], 40 + 320 + 640);
    }
    // Tested before the lock check, so a lock made in the same frame as the fetch is not early.
    if (fetchedAt < 0 && sentByChain >= 0 && role[0] == kFalling) fetchedAt = frame;
    if (fetchedAt < 0 && lockGrays[1] > 0) lockedEarly = true;
    if (firstGrayAt < 0 && CountGrays(1) > graysBefore) {
      firstGrayAt = frame;
      ScreenShot("chain-grays-landing");
    }
    // Back at waiting for a pair, the right board has taken its grays and the final count can be
    // checked.
    if (firstGrayAt >= 0 && role[1] == kWaitForRetrieve) break;
  }
  EXPECT_EQ(linksScored, 3);
  // The divisions drop remainders, and the first link's 40 points are too few to send a gray.
  EXPECT_EQ(sentByChain, 3 + 7);  // 320 / 90 and 640 / 90
  EXPECT_FALSE(lockedEarly) << "the debt is locked only when the sender takes its next pair";
  ASSERT_GE(fetchedAt, 0);
  ASSERT_GE(firstGrayAt, 0);
  EXPECT_GT(firstGrayAt, fetchedAt);
  EXPECT_EQ(CountGrays(1), 10) << "the bomb took the two grays beside its 3s; ten came over";
  EXPECT_EQ(unallocatedGrays[1], 0);
}

}  // namespace
