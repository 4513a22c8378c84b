// Gray debt, locking, spreading over the columns, dropping and the monitor.
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "board/state.h"
#include "boardfixture.h"
#include "chains/grays.h"
#include "chains/zap.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "show/graymonitor.h"
#include "show/grays.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/gworld.h"

namespace {

using GraysTest = ChainsTest;

struct DebtCase {
  int senderDebt, senderLocked, amount;
  int senderDebtAfter, senderLockedAfter, targetGets;
};

TEST_F(GraysTest, ALinkPaysOffItsOwnDebtBeforeSendingAnything) {
  const DebtCase cases[] = {
      {8, 8, 5, 3, 3, 0},    // keeps owing 3, sends nothing
      {8, 2, 5, 3, 0, 0},    // the locked part never drops below 0
      {8, 8, 8, 0, 0, 0},    // exactly the debt: cleared, nothing sent
      {8, 8, 11, 0, 0, 3},   // the rest goes over
      {0, 0, 4, 0, 0, 4},
      {0, 0, 0, 0, 0, 0},
  };
  for (const DebtCase& c : cases) {
    unallocatedGrays[0] = c.senderDebt;
    lockGrays[0] = c.senderLocked;
    unallocatedGrays[1] = 2;
    CalculateGrays(1, c.amount);
    EXPECT_EQ(unallocatedGrays[0], c.senderDebtAfter) << c.senderDebt << " - " << c.amount;
    EXPECT_EQ(lockGrays[0], c.senderLockedAfter) << c.senderDebt << " - " << c.amount;
    EXPECT_EQ(unallocatedGrays[1], 2 + c.targetGets) << c.senderDebt << " - " << c.amount;
  }
}

int TotalGrays(int p) { return std::accumulate(grays[p], grays[p] + kGridAcross, 0); }

TEST_F(GraysTest, LockedGraysFillFullRowsThenOneEachInRandomColumns) {
  const struct {
    int locked, fullRows, extra;
  } cases[] = {{8, 1, 2}, {14, 2, 2}, {6, 1, 0}, {5, 0, 5}, {3, 0, 3}};
  for (auto c : cases) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
      internalRandomSeed = seed;
      std::memset(grays, 0, sizeof grays);
      role[1] = kZapBlobs;
      unallocatedGrays[1] = c.locked + 1;  // one more owed than locked: it stays owed
      lockGrays[1] = c.locked;
      SetupGrays(1);
      EXPECT_EQ(TotalGrays(1), c.locked);
      EXPECT_EQ(lockGrays[1], 0);
      EXPECT_EQ(unallocatedGrays[1], 1);
      int above = 0;
      for (int col = 0; col < kGridAcross; col++) {
        EXPECT_GE(grays[1][col], c.fullRows);
        EXPECT_LE(grays[1][col], c.fullRows + 1);
        if (grays[1][col] > c.fullRows) above++;
        EXPECT_LE(grayAir[1][col], 0);
        EXPECT_GT(grayAir[1][col], -36);
      }
      EXPECT_EQ(above, c.extra) << c.locked << " grays, seed " << seed;
    }
  }
}

// Each column's start height is drawn first, column by column; then each gray of a
// partial row draws columns until it finds one without a gray of that row. Six grays
// are a full row: no column is drawn for them.
TEST_F(GraysTest, StartHeightsThenColumnsAreDrawnInOrder) {
  for (int locked : {3, 6, 8, 12}) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
      SCOPED_TRACE(testing::Message() << locked << " grays, seed " << seed);
      LayBoard(1, {});
      std::memset(grays, 0, sizeof grays);
      role[1] = kZapBlobs;
      unallocatedGrays[1] = lockGrays[1] = locked;
      internalRandomSeed = seed;
      int air[kGridAcross], expected[kGridAcross];
      for (int c = 0; c < kGridAcross; c++) {
        air[c] = -RandomBefore(36);
        expected[c] = locked / 6;
      }
      bool taken[kGridAcross] = {};
      for (int rest = locked % 6; rest > 0;) {
        const int c = RandomBefore(6);
        if (taken[c]) continue;
        taken[c] = true;
        expected[c]++;
        rest--;
      }
      const uint32_t after = internalRandomSeed;
      internalRandomSeed = seed;
      SetupGrays(1);
      for (int c = 0; c < kGridAcross; c++) {
        EXPECT_EQ(grayAir[1][c], air[c]) << "column " << c;
        EXPECT_EQ(grays[1][c], expected[c]) << "column " << c;
      }
      EXPECT_EQ(internalRandomSeed, after) << "draws beyond the heights and the partial row";
    }
  }
}

// Resting grays shimmer through six stages two ticks apart, then rest 120 ticks from
// the last stage; the two boards start 60 ticks apart.
TEST_F(GraysTest, GraysShimmerSixStagesTwoTicksApartThenRest) {
  LayBoard(0, {"g....."});
  InitGrays();
  const int start = GameTickCount();
  EXPECT_EQ(blinkTime[1], start + 60);
  std::vector<std::pair<int, int>> changes;  // (tick, stage)
  int stage = blinkStage[0];
  for (int t = 0; t <= 140; t++) {
    BlinkGrays(0);
    BlinkGrays(0);  // a second frame in the same tick changes nothing
    if (blinkStage[0] != stage) changes.push_back({GameTickCount() - start, stage = blinkStage[0]});
    AdvanceTicks(1);
  }
  const std::vector<std::pair<int, int>> expected = {{0, 1},   {2, 2},   {4, 3},   {6, 4},  {8, 5},
                                                     {10, 0},  {130, 1}, {132, 2}, {134, 3}, {136, 4},
                                                     {138, 5}, {140, 0}};
  EXPECT_EQ(changes, expected);
}

TEST_F(GraysTest, ColumnsTakeOnlyWhatFitsAndAPartialRowNeedsTwoFreeCells) {
  // Column 0 has one free cell, column 1 none, the rest are empty.
  std::vector<std::string> rows(13, "gg....");
  rows[0] = ".g....";
  LayBoard(1, rows);
  for (uint32_t seed = 1; seed <= 20; seed++) {
    internalRandomSeed = seed;
    std::memset(grays, 0, sizeof grays);
    role[1] = kZapBlobs;
    unallocatedGrays[1] = lockGrays[1] = 9;  // one full row of 5 columns, then 4 single ones
    SetupGrays(1);
    EXPECT_EQ(grays[1][0], 1) << "a full row reaches a column with one free cell";
    EXPECT_EQ(grays[1][1], 0);
    for (int col = 2; col < kGridAcross; col++) EXPECT_EQ(grays[1][col], 2);
    EXPECT_EQ(unallocatedGrays[1], 0);
  }
  // Only a partial row: column 0 never gets one.
  for (uint32_t seed = 1; seed <= 20; seed++) {
    internalRandomSeed = seed;
    std::memset(grays, 0, sizeof grays);
    role[1] = kZapBlobs;
    unallocatedGrays[1] = lockGrays[1] = 5;
    SetupGrays(1);
    EXPECT_EQ(grays[1][0], 0);
    EXPECT_EQ(grays[1][1], 0);
    EXPECT_EQ(TotalGrays(1), 4);
    EXPECT_EQ(unallocatedGrays[1], 1) << "grays that find no place stay owed";
  }
  // A full board takes nothing.
  LayBoard(1, std::vector<std::string>(13, "gggggg"));
  std::memset(grays, 0, sizeof grays);
  role[1] = kZapBlobs;
  unallocatedGrays[1] = lockGrays[1] = 12;
  SetupGrays(1);
  EXPECT_EQ(TotalGrays(1), 0);
  EXPECT_EQ(unallocatedGrays[1], 12);
  // A board already dropping is not given more.
  LayBoard(1, {});
  role[1] = kDropGrays;
  SetupGrays(1);
  EXPECT_EQ(TotalGrays(1), 0);
}

TEST_F(GraysTest, GraysSentDuringTheReceiversChainWaitForTheSendersNextPair) {
  // The left board's link sends 7 while the right board is chaining.
  LayBoard(0, {"1111.."});
  chain[0] = 2;
  ZapBlobs(0);  // 320 / 90 = 3
  unallocatedGrays[1] += 4;
  ASSERT_EQ(unallocatedGrays[1], 7);
  // The right board's chain ends before the left board fetches again: nothing falls.
  role[1] = kZapBlobs;
  ZapBlobs(1);
  EXPECT_EQ(role[1], kDropGrays);
  EXPECT_EQ(TotalGrays(1), 0);
  EXPECT_FALSE(BusyDroppingGrays(1));
  // The left board takes its next pair: the debt is locked in and falls at the right
  // board's next chain end.
  LockGrays(1);
  role[1] = kZapBlobs;
  ZapBlobs(1);
  EXPECT_EQ(TotalGrays(1), 7);
  EXPECT_TRUE(BusyDroppingGrays(1));
  EXPECT_EQ(unallocatedGrays[1], 0);
}

TEST_F(GraysTest, DroppedGraysFallAccelerateLandAndBounce) {
  LayBoard(1, {"....1.", "3...12"});
  internalRandomSeed = 5;
  unallocatedGrays[1] = lockGrays[1] = 8;
  role[1] = kZapBlobs;
  SetupGrays(1);
  role[1] = kDropGrays;
  blobTime[1] = GameTickCount();
  int grayCount[kGridAcross];
  for (int c = 0; c < kGridAcross; c++) grayCount[c] = grays[1][c];

  int previousAir = grayAir[1][0], previousSpeed = 0;
  bool accelerated = true;
  int landedAt = 0, ticks = 0;
  while (role[1] == kDropGrays && ticks < 400) {
    AdvanceTicks(1);
    ticks++;
    DropGrays(1);
    ShowGrayStep(1);
    if (grays[1][0] > 0) {
      int speed = grayAir[1][0] - previousAir;
      if (speed < previousSpeed) accelerated = false;
      previousSpeed = speed;
      previousAir = grayAir[1][0];
    } else if (!landedAt) {
      landedAt = ticks;
      EXPECT_EQ(rowBounce[1][0], 1);
    }
    if (ticks == 18) Shot(1, "grays-falling");
    if (landedAt && ticks == landedAt + 5) Shot(1, "grays-bouncing");
  }
  EXPECT_TRUE(accelerated);
  EXPECT_EQ(role[1], kWaitForRetrieve);
  EXPECT_GT(landedAt, 10);
  EXPECT_LT(landedAt, 60);
  // The last column's bounce runs 21 frames after it lands.
  EXPECT_GE(ticks, landedAt + 20);
  // Each column holds its grays on top of what was there.
  for (int c = 0; c < kGridAcross; c++) {
    int h = 12;
    while (h >= 0 && grid[1][c][h] != kEmpty) h--;
    int stacked = 0;
    for (int y = h + 1; y <= 12 && grid[1][c][y] == kGray; y++) stacked++;
    EXPECT_EQ(stacked, grayCount[c]) << "column " << c;
    EXPECT_EQ(rowBounce[1][c], -1);
    EXPECT_EQ(grays[1][c], 0);
  }
  EXPECT_EQ(grid[1][0][12], 3);
  EXPECT_EQ(grid[1][4][11], 1);
  // Once every column has settled, no splat or squashed candy is left on screen.
  SDL_Surface* board = playerSurface[1];
  SDL_Surface* sprite = playerSpriteSurface[1];
  int differing = 0;
  for (int y = 0; y < board->h; y++)
    for (int x = 0; x < board->w; x++)
      differing += static_cast<Uint16*>(board->pixels)[y * board->pitch / 2 + x] !=
                   static_cast<Uint16*>(sprite->pixels)[y * sprite->pitch / 2 + x];
  EXPECT_EQ(differing, 0);
  if (differing && std::getenv("QUARVEL_SHOT_DIR")) {
    SDL_SaveBMP(board, (std::string(std::getenv("QUARVEL_SHOT_DIR")) + "/drop-board.bmp").c_str());
    SDL_SaveBMP(sprite, (std::string(std::getenv("QUARVEL_SHOT_DIR")) + "/drop-sprite.bmp").c_str());
  }
}

// Pixels of the monitor's icon slot i (24 wide from x = 4) as words.
std::vector<Uint16> IconSlot(int slot) {
  std::vector<Uint16> pixels;
  SDL_Surface* s = GrayMonitorSurface();
  for (int y = 4; y < 28; y++)
    for (int x = 4 + 24 * slot; x < 28 + 24 * slot && x < s->w; x++)
      pixels.push_back(static_cast<Uint16*>(s->pixels)[y * s->pitch / 2 + x]);
  return pixels;
}

TEST_F(GraysTest, MonitorShowsLargeIconsGrayCandiesAndTheSmallPile) {
  ASSERT_NE(GrayMonitorSurface(), nullptr);
  control[0] = kPlayerControl;
  // The slots of the monitor after showing `owed` grays.
  auto show = [](int owed) {
    unallocatedGrays[0] = grayMonitor[0] = owed;
    ShowGrayMonitor(0);
    std::vector<std::vector<Uint16>> slots;
    for (int i = 0; i < 5; i++) slots.push_back(IconSlot(i));
    return slots;
  };
  const auto empty = show(0);
  const auto large = show(24);      // one large icon
  const auto candies = show(12);    // two gray candies
  const auto largePile = show(25);  // a large icon, then the two-cell pile for one
  EXPECT_NE(candies[0], empty[0]);
  EXPECT_NE(candies[1], empty[1]);
  EXPECT_NE(large[0], empty[0]);
  EXPECT_NE(large[0], candies[0]);
  EXPECT_EQ(large[1], empty[1]);
  EXPECT_NE(largePile[1], empty[1]);
  EXPECT_NE(largePile[2], empty[2]);

  const auto thirty = show(30);  // one large icon and one gray candy
  EXPECT_EQ(thirty[0], large[0]);
  EXPECT_EQ(thirty[1], candies[1]);
  EXPECT_EQ(thirty[2], empty[2]);

  const auto seven = show(7);  // one gray candy and the pile for one
  EXPECT_EQ(seven[0], candies[0]);
  EXPECT_EQ(seven[1], largePile[1]);
  EXPECT_EQ(seven[2], largePile[2]);
  EXPECT_EQ(seven[3], empty[3]);

  // A hidden monitor is not redrawn.
  show(0);
  grayMonitorVisible[0] = false;
  EXPECT_EQ(show(30)[0], empty[0]);
}

}  // namespace
