// The portrait: moods from the boards, the animation states, the glows, and
// the angry face when grays land on the computer's board.
#include <set>
#include <string>
#include <vector>

#include "board/state.h"
#include "chains/grays.h"
#include "control/control.h"
#include "controlfixture.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "show/opponent.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/graphics.h"

namespace {

class Portrait : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoards();
    role[0] = role[1] = kFalling;
    InitCharacter(1, 1);  // no glows
    BeginOpponent(0);
  }

  // Fills n cells of a board below row 3, column by column; with topFilled one
  // of them sits in row 2 instead.
  static void FillCells(int player, int n, bool topFilled = false) {
    std::vector<std::string> rows(kGridDown, "......");
    if (topFilled && n > 0) {
      rows[2][5] = '1';
      n--;
    }
    for (int x = 0; x < kGridAcross && n > 0; x++)
      for (int y = kGridDown - 1; y >= 3 && n > 0; y--, n--) rows[y][x] = static_cast<char>('1' + (x + y) % 4);
    LayBoard(player, rows);
  }

  // Runs the portrait for `ticks` ticks and returns every face it showed.
  static std::vector<int> Watch(int ticks) {
    std::vector<int> frames;
    for (int i = 0; i < ticks; i++) {
      AdvanceTicks(1);
      UpdateOpponent();
      frames.push_back(opponentFrame);
    }
    return frames;
  }
};

TEST_F(Portrait, MoodFollowsTheCellCountsAtTheirThresholds) {
  struct Case {
    int own, other;
    bool topFilled;
    int mood;
  } cases[] = {
      {49, 0, false, kEmotionSad},  // far behind, but with the top clear it is no panic
      {49, 49, false, kEmotionNeutral},
      {49, 49, true, kEmotionPanic},
      {48, 48, true, kEmotionNeutral},  // 48 is not more than 48
      {30, 19, false, kEmotionNeutral},
      {31, 19, false, kEmotionSad},
      {19, 31, false, kEmotionHappy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " against " << c.other);
    FillCells(1, c.own, c.topFilled);
    FillCells(0, c.other);
    EXPECT_EQ(DetermineEmotion(1), c.mood);
  }
  FillCells(1, 0);
  role[1] = kLosing;
  EXPECT_EQ(DetermineEmotion(1), kEmotionPanic);
  role[1] = kWinning;
  EXPECT_EQ(DetermineEmotion(1), kEmotionHappy);
}

TEST_F(Portrait, IdleFacesBlinkAndGlanceWithinTheMoodsGroup) {
  struct Case {
    int emotion, firstFace;
  } cases[] = {{kEmotionNeutral, 0}, {kEmotionSad, 5}, {kEmotionHappy, 10}, {kEmotionPanic, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emotion);
    internalRandomSeed = 5;
    BeginOpponent(0);
    emotions[1] = c.emotion;
    const std::vector<int> frames = Watch(3000);
    std::set<int> seen(frames.begin(), frames.end());
    for (int f : seen) {
      EXPECT_GE(f, c.firstFace);
      EXPECT_LE(f, c.firstFace + 4);
    }
    EXPECT_EQ(seen.size(), 5u);  // rest, two glances, and the two blink faces
    // A blink is rest, half shut, shut, half shut, three ticks each.
    bool blinked = false;
    for (size_t i = 1; i + 9 < frames.size() && !blinked; i++)
      if (frames[i] == c.firstFace + 4)
        blinked = frames[i - 1] == c.firstFace + 3 && frames[i + 3] == c.firstFace + 3;
    EXPECT_TRUE(blinked);
  }
}

TEST_F(Portrait, TalksWhileChatteringAndReturnsToIdle) {
  OpponentChatter(1);
  const std::vector<int> talk = Watch(40);
  std::set<int> mouths(talk.begin(), talk.end());
  EXPECT_EQ(mouths, (std::set<int>{5, 6}));
  // The mouth changes every 8 ticks.
  int changes = 0;
  for (size_t i = 1; i < talk.size(); i++) changes += talk[i] != talk[i - 1];
  EXPECT_EQ(changes, 4);

  OpponentChatter(2);  // ignored
  EXPECT_NE(opponentMood, 0);
  OpponentChatter(0);
  const std::vector<int> after = Watch(2);
  EXPECT_EQ(after.back(), 0);
}

TEST_F(Portrait, GraysLandingOnTheComputersBoardMakeItAngryForASecond) {
  ClearBoards();
  grays[0][3] = 1;
  PlaceGrayRow(0, 3);  // the player's own board
  EXPECT_NE(opponentMood, 7);

  grays[1][3] = 1;
  PlaceGrayRow(1, 3);
  const std::vector<int> frames = Watch(70);
  EXPECT_EQ(frames[0], 7);
  int angry = 0;
  for (int f : frames) angry += f == 7;
  EXPECT_GE(angry, 60);
  EXPECT_LE(angry, 61);
  EXPECT_NE(frames.back(), 7);
}

TEST_F(Portrait, GlowsPulseOnlyForACharacterThatHasThem) {
  character[1].glow[0] = {0, 1};  // a period but no colour
  character[1].glow[1] = {static_cast<short>(0x7C00), 2};
  BeginOpponent(0);
  std::set<int> phases0, phases1;
  for (int i = 0; i < 200; i++) {
    AdvanceTicks(1);
    UpdateOpponent();
    phases0.insert(glowFrame[0]);
    phases1.insert(glowFrame[1]);
  }
  EXPECT_EQ(phases0, std::set<int>{0});
  EXPECT_EQ(phases1.size(), static_cast<size_t>(kGlowPhases));

  // The strength tables rise from nothing to their peak at mid-phase and fall back.
  EXPECT_EQ(heavyGlowArray[0], 0);
  EXPECT_EQ(heavyGlowArray[15], 24);
  EXPECT_EQ(glowArray[15], 16);
  EXPECT_EQ(lightGlowArray[15], 12);
  for (int i = 1; i <= 15; i++) EXPECT_GE(glowArray[i], glowArray[i - 1]);
  for (int i = 16; i < kGlowPhases; i++) EXPECT_LE(glowArray[i], glowArray[i - 1]);

  emotions[1] = kEmotionPanic;
  const int before = panicFrame;
  AdvanceTicks(3);
  UpdateOpponent();
  EXPECT_NE(panicFrame, before);
  emotions[1] = kEmotionNeutral;
  AdvanceTicks(3);
  UpdateOpponent();
  EXPECT_EQ(panicFrame, 0);
}

bool MaskBit(SDL_Surface* mask, int x, int y) {
  const Uint8* row = static_cast<const Uint8*>(mask->pixels) + y * mask->pitch;
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

Uint16 Pixel(SDL_Surface* s, int x, int y) {
  return *reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + 2 * x);
}

TEST_F(Portrait, AGlowTintsOnlyThePixelsOfItsMask) {
  // Each glow row of the mask, and the panic row, tints its own pixels of the face shown.
  struct Case {
    int glowIndex;  // 0, 1: a character glow; -1: the panic glow
    int maskRow;
  } cases[] = {{0, 1}, {1, 2}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maskRow);
    InitCharacter(1, 4);
    character[1].glow[0] = character[1].glow[1] = {0, 1};
    if (c.glowIndex >= 0) character[1].glow[c.glowIndex] = {static_cast<short>(0x7C00), 1};
    BeginOpponent(character[1].picture);
    if (c.glowIndex < 0) emotions[1] = kEmotionPanic;
    // Run until the glow is near its peak and the face has just been composed.
    for (int i = 0; i < 400; i++) {
      AdvanceTicks(1);
      UpdateOpponent();
      const int phase = c.glowIndex >= 0 ? glowFrame[c.glowIndex] : panicFrame;
      if (phase >= 12 && phase <= 18) break;
    }
    SDL_Surface *opponentSurface, *opponentMaskSurface, *opponentDrawSurface;
    GetOpponentSurfaces(&opponentSurface, &opponentMaskSurface, &opponentDrawSurface);
    int masked = 0, tinted = 0, untouchedChanged = 0;
    for (int y = 0; y < kOpponentSize; y++) {
      for (int x = 0; x < kOpponentSize; x++) {
        const Uint16 plain = Pixel(opponentSurface, kOpponentSize * opponentFrame + x, y);
        const Uint16 shown = Pixel(opponentDrawSurface, x, y);
        if (MaskBit(opponentMaskSurface, kOpponentSize * opponentFrame + x, kOpponentSize * c.maskRow + y)) {
          masked++;
          tinted += plain != shown;
        } else {
          untouchedChanged += plain != shown;
        }
      }
    }
    EXPECT_GT(masked, 0);
    EXPECT_GT(tinted, masked / 2);
    EXPECT_EQ(untouchedChanged, 0);
    emotions[1] = kEmotionNeutral;
  }
}

// A glow colour with its sign bit set tints with the heavy strength table, twice the
// light one at the same phase: at the peak 24 and 12 thirty-seconds.
TEST_F(Portrait, TheSignBitOfAGlowColourPicksTheHeavyGlow) {
  long redGain[2] = {0, 0};  // light, heavy
  for (int heavy = 0; heavy < 2; heavy++) {
    InitCharacter(1, 4);
    character[1].glow[0] = {static_cast<short>(heavy ? 0xFC00 : 0x7C00), 1};  // red
    character[1].glow[1] = {0, 1};
    BeginOpponent(character[1].picture);
    for (int i = 0; i < 400 && glowFrame[0] != 15; i++) {
      AdvanceTicks(1);
      UpdateOpponent();
    }
    ASSERT_EQ(glowFrame[0], 15);
    SDL_Surface *face, *mask, *shown;
    GetOpponentSurfaces(&face, &mask, &shown);
    for (int y = 0; y < kOpponentSize; y++)
      for (int x = 0; x < kOpponentSize; x++)
        if (MaskBit(mask, kOpponentSize * opponentFrame + x, kOpponentSize + y))
          redGain[heavy] += ((Pixel(shown, x, y) >> 10) & 31) - ((Pixel(face, kOpponentSize * opponentFrame + x, y) >> 10) & 31);
  }
  ASSERT_GT(redGain[0], 0);
  EXPECT_NEAR(static_cast<double>(redGain[1]) / redGain[0], 2.0, 0.25) << redGain[1] << " against " << redGain[0];
}

}  // namespace
