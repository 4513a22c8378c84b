// Geometry, the game clock, the random source, file naming and the match's digest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/MTypes.h"
#include "foundation/files.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/random.h"
#include "support/testsupport.h"
#include "video/SDLUSeams.h"

namespace {

// Ticks are read from SDL's clock, so SDL must be started before InitGameTickCount resets the game
// clock. Doing both per test keeps a freeze or an offset from one test out of the next.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessSDL();
    InitGameTickCount();
  }
};

}  // namespace

TEST(Random, FirstDrawFromTheInitialSeedAndOneDrawPerCall) {
  // The step is seed x 1103515245 + 12345, so seed 1 becomes 1103527590. The value returned comes
  // from the upper half: 1103527590 / 65536 = 16838, already below 32768.
  internalRandomSeed = 1;
  EXPECT_EQ(internalRandom(), 16838);
  EXPECT_EQ(internalRandomSeed, 1103527590u);

  // RandomBefore(1) is always 0 and still moves the generator on by one step.
  internalRandomSeed = 1;
  EXPECT_EQ(RandomBefore(1), 0);
  EXPECT_EQ(internalRandomSeed, 1103527590u);
}

TEST(Random, RangeStaysInsideItsBoundsAndReachesBoth) {
  internalRandomSeed = 12345;
  bool seen[7] = {};
  for (int i = 0; i < 2000; i++) {
    const int value = RandomBefore(7);
    // These are ASSERTs because a value outside 0..6 has to end the test before it is used as an
    // index into seen.
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
    seen[value] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // 16838 / 32768 of the way through 3..9 is 3 + 7 x 0.5138 = 6.6, truncated to 6.
  internalRandomSeed = 1;
  EXPECT_EQ(RandomRange(3, 9), 6);
}

TEST(Geometry, PointsOnTheFarEdgesAreOutside) {
  // The fields run top, left, bottom, right, and a point is vertical first. Row 30 and column 40
  // are therefore the first ones outside, and {29, 39} is the last point inside.
  const MRect r = {10, 20, 30, 40};
  EXPECT_TRUE(MPointInMRect(MPoint{10, 20}, &r));
  EXPECT_FALSE(MPointInMRect(MPoint{30, 20}, &r));
  EXPECT_FALSE(MPointInMRect(MPoint{10, 40}, &r));
  EXPECT_TRUE(MPointInMRect(MPoint{29, 39}, &r));
}

TEST(Geometry, UnionGrowsInPlaceAndOffsetWrapsAt16Bits) {
  MRect a = {10, 10, 20, 20};
  const MRect b = {5, 15, 25, 18};
  // The result goes into the first source, so an edge must not be overwritten while it is still
  // needed for the comparison.
  UnionMRect(&a, &b, &a);
  EXPECT_EQ(a.top, 5);
  EXPECT_EQ(a.left, 10);
  EXPECT_EQ(a.bottom, 25);
  EXPECT_EQ(a.right, 20);

  // Left starts at the largest 16-bit value, so moving it right by 1 wraps to -32768.
  MRect r = {0, 32767, 1, 32767};
  OffsetMRect(&r, 1, 2);  // horizontal first
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.top, 2);
}

TEST(Geometry, CenterRectOnScreenPlacesTheBoardsOnFourPixelColumns) {
  MRect left = {0, 0, 288, 144}, right = left;
  // The fraction applies to the space left over on a 640 x 480 screen: 0.16 x (640 - 144) = 79.36
  // across and 0.5 x (480 - 288) = 96 down.
  CenterRectOnScreen(&left, 0.16, 0.5);
  CenterRectOnScreen(&right, 0.84, 0.5);
  EXPECT_EQ(left.left, 76);  // 79.36 truncated to 79, then down to a multiple of 4
  EXPECT_EQ(left.top, 96);
  EXPECT_EQ(left.right, 220);
  // 0.84 x 496 = 416.64 truncates to 416, which is already a multiple of 4. The bottom is 96 +
  // 288.
  EXPECT_EQ(right.left, 416);
  EXPECT_EQ(right.bottom, 384);
}

TEST_F(ClockTest, TickCountUsesTheSinglePrecisionFactor) {
  struct {
    Uint32 ms;
    unsigned int ticks;
  } cases[] = {{0, 0}, {50, 2}, {1000, 59}, {1017, 61}, {60000, 3599}};
  for (const auto& c : cases) {
    SDLU_SetVirtualTicks(c.ms);
    EXPECT_EQ(MTickCount(), c.ticks) << c.ms << " ms";
  }
}

TEST_F(ClockTest, NestedFreezesStopTheClockOnceAndRestartItAtTheLastUnfreeze) {
  SetTickCount(1000);
  InitGameTickCount();
  FreezeGameTickCount();
  const int frozenAt = GameTickCount();
  AdvanceTicks(30);
  FreezeGameTickCount();
  AdvanceTicks(30);
  UnfreezeGameTickCount();
  AdvanceTicks(60);
  EXPECT_EQ(GameTickCount(), frozenAt);  // still frozen after one unfreeze
  UnfreezeGameTickCount();
  EXPECT_EQ(GameTickCount(), frozenAt);
  // The clock stood still from the first freeze to the last unfreeze, 30 + 30 + 60 = 120 ticks.
  // The base takes up that whole span, so the game clock continues from frozenAt.
  EXPECT_EQ(baseTickCount, 120);
  AdvanceTicks(5);
  EXPECT_EQ(GameTickCount(), frozenAt + 5);
  EXPECT_EQ(freezeLevel, 0);
}

// A gap of more than half a second between two readings of the clock stands the
// game clock still over it; a shorter one counts, and a frozen clock stays frozen.
TEST_F(ClockTest, AGapOfMoreThanHalfASecondStandsTheGameClockStill) {
  SetTickCount(2000);
  InitGameTickCount();
  const int start = GameTickCount();
  const struct {
    Uint32 gap;
    int counted;  // ticks the game clock moves over it
  } gaps[] = {{400, 24}, {500, 30}, {501, 0}, {60000, 0}, {8 * 3600 * 1000, 0}};
  int expected = start;
  for (const auto& g : gaps) {
    SCOPED_TRACE(g.gap);
    const unsigned before = MTickCount();
    SDLU_AdvanceVirtualClock(g.gap);
    const int counted = g.counted == 0 ? 0 : (int)(MTickCount() - before);
    EXPECT_EQ(counted, g.counted);
    expected += counted;
    EXPECT_EQ(GameTickCount(), expected);
    AdvanceTicks(3);
    expected += 3;
    EXPECT_EQ(GameTickCount(), expected);
  }
  // Paused, the clock stands still whatever the gap, and runs on from there after.
  FreezeGameTickCount();
  const int frozen = GameTickCount();
  SDLU_AdvanceVirtualClock(90000);
  EXPECT_EQ(GameTickCount(), frozen);
  UnfreezeGameTickCount();
  EXPECT_EQ(GameTickCount(), frozen);
  AdvanceTicks(2);
  EXPECT_EQ(GameTickCount(), frozen + 2);
}

TEST(FileNames, ResourceAndPreferenceNamesFollowTheirFormats) {
  QuarvelResources = "/games/quarvel/Quarvel-Data/";
  PreferenceResource = "/games/quarvel/Configuration/";
  EXPECT_STREQ(QuickResourceName("PICT", 300, ".png"), "/games/quarvel/Quarvel-Data/PICT_300.png");
  EXPECT_STREQ(QuickResourceName("PICT", 0, ".png"), "/games/quarvel/Quarvel-Data/PICT.png");
  EXPECT_STREQ(QuickResourceName("mod", 141, ""), "/games/quarvel/Quarvel-Data/mod_141");
  EXPECT_STREQ(PreferenceData("Preferences", 0, ".ini"), "/games/quarvel/Configuration/Preferences.ini");

  // Without a known folder the bare names are used.
  QuarvelResources.clear();
  EXPECT_STREQ(QuickResourceName("snd", 130, ".wav"), "snd_130.wav");
}

TEST(FileNames, NamesOfAnyLengthComeBackWhole) {
  const std::string longName(600, 'x');
  const std::string deep = "/" + std::string(4000, 'd') + "/";
  QuarvelResources.clear();
  EXPECT_EQ(std::string(QuickResourceName(longName.c_str(), 1, ".png")), longName + "_1.png");
  PreferenceResource = deep;
  EXPECT_EQ(std::string(PreferenceData(longName.c_str(), 0, ".ini")), deep + longName + ".ini");
  PreferenceResource.clear();
}

TEST(FileNames, FileExistsOpensForReading) {
  StartHeadlessSDL();
  const std::string path = ScratchFolder() + "exists.txt";
  EXPECT_FALSE(FileExists(path.c_str()));
  // The file is created and closed without a byte written, so an empty file has to count as
  // existing.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(FileExists(path.c_str()));
}

// Two machines, or two runs of one, hold the same match at other addresses: the digest
// takes the balloon's pointer as its place in the message and the tutorial's as
// whether there is one, and every other field as its bytes.
TEST(MatchDigest, PointersCountAsWhereTheyPointNotAsAddresses) {
  static Match a, b;
  a = Match{};
  a.level = 3;
  a.grid[1][2][3] = 4;
  std::strcpy(a.balloonMsg, "Watch this");
  a.balloonChar = a.balloonMsg + 2;
  b = a;
  b.balloonChar = b.balloonMsg + 2;
  EXPECT_EQ(DigestMatch(a), DigestMatch(b)) << "the same place in another match's message";
  b.balloonChar = b.balloonMsg + 3;
  EXPECT_NE(DigestMatch(a), DigestMatch(b)) << "another place in the message";
  b.balloonChar = nullptr;
  EXPECT_NE(DigestMatch(a), DigestMatch(b)) << "no balloon being typed";

  b = a;
  b.balloonChar = b.balloonMsg + 2;
  const int steps[2] = {0, 0};
  a.autoPattern = reinterpret_cast<const AutoPattern*>(&steps[0]);
  b.autoPattern = reinterpret_cast<const AutoPattern*>(&steps[1]);
  EXPECT_EQ(DigestMatch(a), DigestMatch(b)) << "a script under way, wherever it is kept";
  b.autoPattern = nullptr;
  EXPECT_NE(DigestMatch(a), DigestMatch(b)) << "no script under way";

  // A field on either side of the pointers still counts.
  b = a;
  b.balloonChar = b.balloonMsg + 2;
  b.grid[1][2][3] = 5;
  EXPECT_NE(DigestMatch(a), DigestMatch(b)) << "a cell before the pointers";
  b.grid[1][2][3] = 4;
  b.hitKey[1][3] = 1;
  EXPECT_NE(DigestMatch(a), DigestMatch(b)) << "the last field";
}
