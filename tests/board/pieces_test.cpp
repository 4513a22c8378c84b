// The piece generator: both boards receive the same pairs however their fetches
// interleave, bombs come on the 41st and 101st pair, and the round's colours come
// from the shuffled map.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/hooks.h"
#include "board/pieces.h"
#include "board/state.h"
#include "foundation/random.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"

namespace {

struct Pair {
  int a, b;
  bool magic, bomb;
  bool operator==(const Pair& o) const {
    return a == o.a && b == o.b && magic == o.magic && bomb == o.bomb;
  }
};

// The first pair comes from the round's start; each later one from a fetch, in
// the fetch's order of draws.
Pair FirstPair(int p) {
  Pair first{};
  first.a = GetPiece(p);
  first.b = GetPiece(p);
  return first;
}

Pair FetchPair(int p) {
  Pair next{};
  next.bomb = GetGrenade(p);
  if (!next.bomb) {
    next.a = GetPiece(p);
    next.b = GetPiece(p);
    next.magic = GetMagic(p);
  }
  return next;
}

class PiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDLU_UseVirtualClock(true);
    SDLU_SetVirtualTicks(48611);
    internalRandomSeed = 1;
  }
};

TEST_F(PiecesTest, BoardsFetchingAtDifferentPacesGetTheSamePairs) {
  InitRandom(5);
  std::vector<Pair> seq[2];
  seq[0].push_back(FirstPair(0));
  seq[1].push_back(FirstPair(1));

  // Board 0 fetches three pairs for each one of board 1, and the shared
  // generator is used in between, as the computer and the effects would.
  const int kPairs = 260;
  while (static_cast<int>(seq[1].size()) < kPairs) {
    for (int i = 0; i < 3 && static_cast<int>(seq[0].size()) < kPairs; i++) {
      seq[0].push_back(FetchPair(0));
      RandomBefore(13);
    }
    seq[1].push_back(FetchPair(1));
    RandomBefore(7);
  }

  ASSERT_EQ(seq[0].size(), seq[1].size());
  int magics = 0;
  std::vector<int> bombs;
  for (size_t n = 0; n < seq[0].size(); n++) {
    EXPECT_TRUE(seq[0][n] == seq[1][n]) << "pair " << n + 1 << " differs";
    if (seq[0][n].magic) magics++;
    if (seq[0][n].bomb) bombs.push_back(static_cast<int>(n) + 1);
    if (seq[0][n].bomb) EXPECT_FALSE(seq[0][n].magic);
  }
  // The round's first pair is plain; the bombs are the 41st, 101st and 251st.
  EXPECT_FALSE(seq[0][0].magic);
  EXPECT_FALSE(seq[0][0].bomb);
  EXPECT_EQ(bombs, (std::vector<int>{41, 101, 251}));
  // About one pair in nineteen is magic.
  EXPECT_GT(magics, 3);
  EXPECT_LT(magics, 35);
}

TEST_F(PiecesTest, PrivateStreamsLeaveTheSharedGeneratorAlone) {
  InitRandom(5);
  const uint32_t shared = internalRandomSeed;
  const int32_t before = randomSeed[0];
  for (int i = 0; i < 50; i++) FetchPair(0);
  EXPECT_EQ(internalRandomSeed, shared);
  EXPECT_NE(randomSeed[0], before);
  EXPECT_EQ(randomSeed[1], before);
}

TEST_F(PiecesTest, BombTimerGrowsByHalfAgainEachTime) {
  InitRandom(4);
  std::vector<int> trueCalls;
  for (int call = 1; call <= 1600; call++)
    if (GetGrenade(0)) trueCalls.push_back(call);
  EXPECT_EQ(trueCalls, (std::vector<int>{40, 100, 250, 625, 1562}));
  EXPECT_EQ(pieceCount[0], 1600);
  EXPECT_EQ(pieceCount[1], 0);
}

TEST_F(PiecesTest, ColoursInPlayAreTheFirstOfTheShuffledMap) {
  InitRandom(3);
  std::set<int> map(pieceMap, pieceMap + 7);
  EXPECT_EQ(map, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));  // a permutation

  std::set<int> allowed(pieceMap, pieceMap + 3);
  std::set<int> seen;
  for (int i = 0; i < 400; i++) seen.insert(GetPiece(0));
  EXPECT_EQ(seen, allowed);

  AddExtraPiece();
  EXPECT_EQ(numPieces, 4);
  allowed.insert(pieceMap[3]);
  seen.clear();
  for (int i = 0; i < 400; i++) seen.insert(GetPiece(0));
  EXPECT_EQ(seen, allowed);

  for (int i = 0; i < 10; i++) AddExtraPiece();
  EXPECT_EQ(numPieces, 7);
  for (int i = 0; i < 400; i++) {
    const int c = GetPiece(1);
    EXPECT_GE(c, 1);
    EXPECT_LE(c, 7);
  }
}

TEST_F(PiecesTest, ShuffleSwapsEachPlaceWithOneDrawnFromTheWholeMap) {
  InstallHooks();  // as the game starts: a local round's streams start from its clock
  internalRandomSeed = 77;
  InitRandom(5);
  const uint32_t afterInit = internalRandomSeed;
  internalRandomSeed = 77;
  for (int i = 0; i < 7; i++) RandomBefore(7);
  EXPECT_EQ(afterInit, internalRandomSeed);
  // Each place in turn swaps with a place drawn from the whole map. The maps below
  // were worked out by hand from the generator's formula for these seeds.
  struct Case {
    uint32_t seed;
    int map[7];
  } cases[] = {{1, {4, 6, 3, 1, 5, 2, 7}},
               {77, {4, 6, 5, 7, 2, 1, 3}},
               {4242, {3, 4, 5, 2, 1, 6, 7}},
               {123456789, {1, 4, 5, 6, 7, 2, 3}}};
  for (const Case& c : cases) {
    internalRandomSeed = c.seed;
    InitRandom(5);
    EXPECT_EQ(std::vector<int>(pieceMap, pieceMap + 7), std::vector<int>(c.map, c.map + 7)) << "seed " << c.seed;
  }
  // Both streams start from the millisecond counter.
  EXPECT_EQ(randomSeed[0], static_cast<int32_t>(SDLU_GetTicks()));
  EXPECT_EQ(randomSeed[0], randomSeed[1]);
}

}  // namespace
