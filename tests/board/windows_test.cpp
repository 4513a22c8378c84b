// The next window's slide and wobble timers and the score counter, with what
// they put on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/score.h"
#include "board/state.h"
#include "boardscene.h"
#include "show/nextwindow.h"
#include "show/scorewindow.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/blitter.h"
#include "video/graphics.h"
#include "video/gworld.h"

namespace {

class WindowsTest : public BoardScene {
 protected:
  void SetUp() override {
    BoardScene::SetUp();
    for (int p = 0; p < 2; p++) {
      nextWindowVisible[p] = true;
      scoreWindowVisible[p] = true;
      nextA[p] = 1;
      nextB[p] = 2;
      nextM[p] = nextG[p] = 0;
    }
  }
  // The pixels of a screen area, to see whether anything was drawn there.
  static std::vector<Uint16> Pixels(const MRect& r) {
    std::vector<Uint16> out;
    for (int y = r.top; y < r.bottom; y++) {
      const Uint16* row =
          reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(frontSurface->pixels) + y * frontSurface->pitch);
      out.insert(out.end(), row + r.left, row + r.right);
    }
    return out;
  }
  // What the screen area shows once a window composed by hand is put there the way
  // the game puts its own.
  static std::vector<Uint16> ShownAt(const MRect& area, SDL_Surface* composed) {
    SDL_Rect from = {0, 0, static_cast<Uint16>(composed->w), static_cast<Uint16>(composed->h)};
    SDL_Rect to = {static_cast<Sint16>(area.left), static_cast<Sint16>(area.top), from.w, from.h};
    SDLU_BlitFrontSurface(composed, &from, &to);
    return Pixels(area);
  }
  static void Blank(const MRect& r) {
    for (int y = r.top; y < r.bottom; y++) {
      Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch);
      for (int x = r.left; x < r.right; x++) row[x] = 0;
    }
  }
};

TEST_F(WindowsTest, WindowsSitWhereTheBoardsAre) {
  EXPECT_EQ(nextWindowRect[0].left, 276);
  EXPECT_EQ(nextWindowRect[0].top, 102);
  EXPECT_EQ(nextWindowRect[1].left, 328);
  EXPECT_EQ(nextWindowRect[1].bottom - nextWindowRect[1].top, 72);
  EXPECT_EQ(scoreWindowRect[0].left, 76);
  EXPECT_EQ(scoreWindowRect[0].top, 398);
  EXPECT_EQ(scoreWindowRect[1].left, 416);
  EXPECT_EQ(playerWindowRect[0].left, 76);
  EXPECT_EQ(playerWindowRect[0].top, 96);
  EXPECT_EQ(playerWindowRect[1].left, 416);
}

TEST_F(WindowsTest, SlideShowsSevenStepsThenRestsAndWaits) {
  RefreshNext(0);
  nextStage[0][1] = 5;  // the lower candy in mid-wobble
  const int pulled = Now();
  PullNext(0);
  nextA[0] = 3;
  nextB[0] = 4;
  std::vector<int> stages;
  for (int t = 0; t <= 9; t++) {
    UpdateNext(0);
    UpdateNext(0);
    stages.push_back(nextStage[0][0]);
    if (t < 8) {
      EXPECT_EQ(nextStage[0][1], 5) << "the lower candy waits out the slide";
    }
    AdvanceTicks(1);
  }
  EXPECT_EQ(stages, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 0, 0}));
  EXPECT_EQ(nextStage[0][1], 0);
  for (int half = 0; half < 2; half++) {
    EXPECT_GE(nextTime[0][half], pulled + 8);
    EXPECT_LE(nextTime[0][half], pulled + 8 + 59);
  }
  EXPECT_EQ(pullA[0], 1);
  EXPECT_EQ(pullB[0], 2);
}

// Each slide step against the window drawn by hand: the leaving pair and the
// arriving pair at the heights that step gives them, the arriving pair's magic
// flag on both lower candies.
TEST_F(WindowsTest, SlideStepsMoveBothPairsToTheirHeights) {
  struct Case {
    int step;
    int leaving, arriving;  // how far each pair stands below its resting place
    bool magic;
  } cases[] = {{1, 18, 66, false}, {2, 15, 48, false}, {3, 8, 36, true},  {4, -6, 29, false},
               {5, -26, 26, false}, {6, -46, 24, true},  {7, -66, 23, false}};
  DrawNextWindowPicture(1002);
  SDL_Rect size = {0, 0, 32, 72};
  SDL_Surface* expected = SDLU_InitSurface(&size, 16);
  const MRect& area = nextWindowRect[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    pullA[0] = 3;
    pullB[0] = 4;
    nextA[0] = 5;
    nextB[0] = 6;
    nextM[0] = c.magic;
    nextStage[0][0] = 10 + c.step;
    ShowPull(0);
    const std::vector<Uint16> shown = Pixels(area);

    DrawPICTInSurface(expected, 1002);
    SDLU_AcquireSurface(expected);
    const struct {
      int offset, upper, lower;
    } pairs[] = {{c.leaving, 4, 3}, {c.arriving, 6, 5}};
    for (const auto& pair : pairs) {
      auto cell = [&](int top, int left) {
        return MRect{static_cast<short>(pair.offset + top), static_cast<short>(left),
                     static_cast<short>(pair.offset + top + 24), static_cast<short>(left + 24)};
      };
      const MRect upper = cell(0, 4), upperShadow = cell(4, 8);
      const MRect lower = cell(24, 4), lowerShadow = cell(28, 8);
      SurfaceDrawShadow(&upperShadow, pair.upper, 0);
      SurfaceDrawSprite(&upper, pair.upper, 0);
      SurfaceDrawShadow(&lowerShadow, pair.lower, c.magic ? 26 : 0);
      SurfaceDrawSprite(&lower, pair.lower, c.magic ? 26 : 0);
    }
    SDLU_ReleaseSurface(expected);
    EXPECT_EQ(shown, ShownAt(area, expected));
  }
  SDL_FreeSurface(expected);
}

TEST_F(WindowsTest, EachHalfWobblesEveryTwoTicksThenPausesFortyToOneHundredNineteen) {
  RefreshNext(0);
  std::vector<int> changes[2];  // ticks at which a half's stage changed
  std::vector<int> pauses;
  int stage[2] = {0, 0};
  for (int t = 0; t < 3000; t++) {
    UpdateNext(0);
    UpdateNext(0);
    for (int half = 0; half < 2; half++) {
      if (nextStage[0][half] == stage[half]) continue;
      EXPECT_EQ(nextStage[0][half], (stage[half] + 1) % 8);
      if (stage[half] == 7) {
        changes[half].push_back(t);
      } else if (stage[half] == 0 && !changes[half].empty()) {
        pauses.push_back(t - changes[half].back());
      }
      stage[half] = nextStage[0][half];
    }
    AdvanceTicks(1);
  }
  ASSERT_GT(pauses.size(), 30u);
  int shortest = 1000, longest = 0;
  for (int p : pauses) {
    shortest = std::min(shortest, p);
    longest = std::max(longest, p);
  }
  EXPECT_GE(shortest, 40);
  EXPECT_LE(longest, 119);
  EXPECT_LT(shortest, 60) << "the pauses spread over their range";
  EXPECT_GT(longest, 100);
}

TEST_F(WindowsTest, HiddenOrAbsentWindowsDrawNothingButKeepTime) {
  const MRect& area = nextWindowRect[0];
  Blank(area);
  const std::vector<Uint16> blank = Pixels(area);

  nextWindowVisible[0] = false;
  RefreshNext(0);
  PullNext(0);
  for (int t = 0; t < 4; t++) {
    AdvanceTicks(1);
    UpdateNext(0);
  }
  EXPECT_EQ(nextStage[0][0], 14) << "the slide runs on while hidden";
  EXPECT_EQ(Pixels(area), blank);

  nextWindowVisible[0] = true;
  control[0] = kNobodyControl;
  ShowNext(0);
  EXPECT_EQ(Pixels(area), blank);

  control[0] = kPlayerControl;
  ShowNext(0);
  EXPECT_NE(Pixels(area), blank);

  Blank(area);
  AdvanceTicks(1);
  UpdateNext(0);  // a slide step
  EXPECT_EQ(nextStage[0][0], 15);
  EXPECT_NE(Pixels(area), blank);
}

TEST_F(WindowsTest, ScoreCountsUpInLargeMiddleAndSmallSteps) {
  struct Case {
    int gain;
    int big, middle, small;  // how many steps of 1525, 175 and 25
  } cases[] = {{6000, 1, 20, 39}, {5000, 0, 23, 39}, {1000, 0, 0, 40}, {10, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    SetUp();
    score[0] = 700 + c.gain;
    displayedScore[0] = 700;
    int counts[3] = {0, 0, 0};
    int ticks = 0;
    for (; ticks < 200 && displayedScore[0] < score[0]; ticks++) {
      const int before = displayedScore[0];
      UpdateScore(0);
      UpdateScore(0);  // a second frame in the same tick adds nothing
      const int step = displayedScore[0] - before;
      if (step == 1525) counts[0]++;
      else if (step == 175) counts[1]++;
      else if (step <= 25 && step > 0) counts[2]++;
      else ADD_FAILURE() << "step of " << step;
      AdvanceTicks(1);
    }
    EXPECT_EQ(displayedScore[0], score[0]);
    EXPECT_EQ(counts[0], c.big);
    EXPECT_EQ(counts[1], c.middle);
    EXPECT_EQ(counts[2], c.small);
    EXPECT_EQ(ticks, c.big + c.middle + c.small);
    UpdateScore(0);
    EXPECT_EQ(displayedScore[0], score[0]) << "never past the score";
  }
}

// Columns of the left score window (0..143) in which the two showings differ.
std::vector<int> ColumnsThatDiffer(int scoreA, int scoreB) {
  const MRect& area = scoreWindowRect[0];
  std::vector<std::vector<SDL_Color>> shown[2];
  for (int i = 0; i < 2; i++) {
    displayedScore[0] = i == 0 ? scoreA : scoreB;
    ShowScore(0);
    shown[i].assign(area.right - area.left, std::vector<SDL_Color>(area.bottom - area.top));
    for (int x = area.left; x < area.right; x++)
      for (int y = area.top; y < area.bottom; y++) SDLU_GetPixel(frontSurface, x, y, &shown[i][x - area.left][y - area.top]);
  }
  std::vector<int> columns;
  for (size_t x = 0; x < shown[0].size(); x++)
    for (size_t y = 0; y < shown[0][x].size(); y++) {
      const SDL_Color a = shown[0][x][y], b = shown[1][x][y];
      if (a.r != b.r || a.g != b.g || a.b != b.b) {
        columns.push_back(static_cast<int>(x));
        break;
      }
    }
  return columns;
}

// The rightmost digit starts 126 pixels into the window and each digit before it
// 17 pixels further left; the label's two glyphs stand at 2 and 18.
TEST_F(WindowsTest, ScoreDigitsStandSeventeenPixelsApartFromTheRight) {
  struct Case {
    int before, after;  // the showing that adds or changes one digit
    int left;           // that digit's left edge in the window
  } cases[] = {{8, 9, 126}, {8, 88, 109}, {88, 888, 92}, {8888888, 88888888, 7}};
  std::vector<int> glyph;  // the 8's columns, from its left edge
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    const std::vector<int> columns = ColumnsThatDiffer(c.before, c.after);
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.front(), c.left);
    EXPECT_LT(columns.back(), c.left + 16);
    if (c.before == 8 && c.after == 9) continue;
    std::vector<int> fromLeft;
    for (int x : columns) fromLeft.push_back(x - c.left);
    if (glyph.empty()) glyph = fromLeft;
    EXPECT_EQ(fromLeft, glyph) << "the same glyph at the same offset";
  }
  // The 8 drawn alone at a window's left edge: where its ink falls within its 16 pixels.
  SDL_Rect size = {0, 0, 16, 32};
  SDL_Surface* alone = SDLU_InitSurface(&size, 16);
  SDL_FillRect(alone, nullptr, SDL_MapRGB(alone->format, 255, 0, 255));
  const MRect atLeft = {0, 0, 32, 16};
  SDLU_AcquireSurface(alone);
  DrawCharacter('8', &atLeft);
  SDLU_ReleaseSurface(alone);
  std::vector<int> ink;
  for (int x = 0; x < 16; x++)
    for (int y = 0; y < 32; y++) {
      SDL_Color c;
      SDLU_GetPixel(alone, x, y, &c);
      if (c.r < 240 || c.g > 15 || c.b < 240) {
        ink.push_back(x);
        break;
      }
    }
  SDL_FreeSurface(alone);
  EXPECT_EQ(glyph, ink) << "the digits are not where they should be";

  // The label: everything between it and the digits is the board's background.
  displayedScore[0] = 8;
  ShowScore(0);
  const MRect& area = scoreWindowRect[0];
  int labelLeft = 144, labelRight = -1, between = 0;
  for (int x = 0; x < 126; x++)
    for (int y = 0; y < 32; y++) {
      SDL_Color shown, background;
      SDLU_GetPixel(frontSurface, area.left + x, area.top + y, &shown);
      SDLU_GetPixel(boardSurface[0], x, y, &background);
      if (std::abs(shown.r - background.r) < 9 && std::abs(shown.g - background.g) < 9 &&
          std::abs(shown.b - background.b) < 9)
        continue;
      if (x >= 34) between++;
      labelLeft = std::min(labelLeft, x);
      labelRight = std::max(labelRight, x);
    }
  EXPECT_EQ(between, 0);
  EXPECT_GE(labelLeft, 2);
  EXPECT_LT(labelLeft, 18) << "the first label glyph";
  EXPECT_GE(labelRight, 18) << "the second label glyph";
  EXPECT_LT(labelRight, 34);

  // The whole window against one composed by hand: the board behind, the label's two
  // glyphs at 2 and 18 and the 8 at 126, each 16 wide and the window's full height.
  const std::vector<Uint16> shown = Pixels(area);
  SDL_Rect window = {0, 0, 144, 32};
  SDL_Surface* expected = SDLU_InitSurface(&window, 16);
  SDL_Rect behind = window;
  SDLU_BlitSurface(boardSurface[0], &window, expected, &behind);
  SDLU_AcquireSurface(expected);
  const struct {
    char glyph;
    short left;
  } glyphs[] = {{'!', 2}, {'"', 18}, {'8', 126}};
  for (const auto& g : glyphs) {
    const MRect at = {0, g.left, 32, static_cast<short>(g.left + 16)};
    DrawCharacter(g.glyph, &at);
  }
  SDLU_ReleaseSurface(expected);
  EXPECT_EQ(shown, ShownAt(area, expected));
  SDL_FreeSurface(expected);
}

TEST_F(WindowsTest, ScoreWindowShowsEachDigitAndHidesWhenAbsent) {
  const MRect& area = scoreWindowRect[0];
  displayedScore[0] = 0;
  ShowScore(0);
  const std::vector<Uint16> zero = Pixels(area);
  displayedScore[0] = 1234567;
  ShowScore(0);
  const std::vector<Uint16> seven = Pixels(area);
  EXPECT_NE(zero, seven);

  // A ten-digit score stays inside the window and draws its digits.
  displayedScore[0] = 2147483647;
  ShowScore(0);
  EXPECT_NE(Pixels(area), seven);

  Blank(area);
  const std::vector<Uint16> blank = Pixels(area);
  control[0] = kNobodyControl;
  ShowScore(0);
  EXPECT_EQ(Pixels(area), blank);
  control[0] = kPlayerControl;
  scoreWindowVisible[0] = false;
  ShowScore(0);
  EXPECT_EQ(Pixels(area), blank);
}

}  // namespace
