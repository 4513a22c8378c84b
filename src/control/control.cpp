// The computer opponent. Each new pair gets a target column and turn: a bomb
// goes where its colour is most common, the start of a round builds the
// character's opening shape, and otherwise a number of placements (the
// character's intellect) are tried on a scratch board and scored.
#include "control/control.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "board/moving.h"
#include "board/state.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"

signed char tempGrid[kGridAcross][kGridDown];

// A placement is numbered column * 4 + rotation, so dividing by 4 gives back the column and the
// remainder the rotation. This needs the rotation constants to be 0 to 3.
static constexpr int kPlacements = kGridAcross * 4;
static constexpr int kWorstScore = -9999999;
static constexpr int kOpeningTicks = 3600;

// Worth of open space per cell, above all near the top of the entry columns.
static const int kCellWeight[kGridAcross][kGridDown] = {
    {400, 350, 350, 200, 120, 60, 20, 5, 0, 0, 0, 0, 0},
    {600, 500, 300, 150, 100, 50, 20, 0, 0, 0, 0, 0, 0},
    {9999, 800, 200, 100, 50, 40, 20, 0, 0, 0, 0, 0, 0},
    {9999, 800, 200, 100, 50, 40, 20, 0, 0, 0, 0, 0, 0},
    {9999, 500, 300, 150, 100, 50, 20, 0, 0, 0, 0, 0, 0},
    {400, 350, 350, 200, 120, 60, 20, 5, 0, 0, 0, 0, 0},
};

// Neighbours of a candy that add to its worth when they hold the same colour.
struct NeighbourBonus {
  int dx, dy, bonus;
};
// The offsets reach one column sideways and two rows up or down, which is exactly the border
// ScoreTemporaryGrid puts round its copy. A longer reach needs a wider border.
static const NeighbourBonus kNeighbourBonus[] = {
    {0, 1, 50},  {0, -1, 50},  {1, 0, 40},  {-1, 0, 40}, {-1, -1, 20},
    {1, -1, 20}, {-1, 1, 10},  {1, 1, 10},  {0, 2, 10},  {0, -2, 10},
};

static bool InBoard(int x, int y) { return x >= 0 && x < kGridAcross && y >= 0 && y < kGridDown; }

// base x 10^links, held at INT_MAX for chains too long to count in an int.
static int64_t ChainWorth(int64_t base, int links) {
  // With no links the base itself comes back; base 50 with three links gives 50000. The loop stops
  // at the first value past INT_MAX, so the 64-bit product cannot overflow, but the result can
  // exceed an int and needs clamping before it is stored in one.
  int64_t worth = base;
  for (int i = 0; i < links && worth < INT_MAX; i++) worth *= 10;
  return worth;
}

static int ClampScore(int64_t score) {
  if (score > INT_MAX) return INT_MAX;
  if (score < INT_MIN) return INT_MIN;
  return static_cast<int>(score);
}

// Looks only at columns whose top candy is a colour, and counts that colour over the whole board.
// A tie keeps the leftmost column, and column 2 stands if no column qualifies.
static void ChooseBombDestination(int player) {
  int bestCount = 0;
  destinationX[player] = 2;
  for (int column = 0; column < kGridAcross; column++) {
    // GetRowHeight gives the row where the next candy would land, so the top candy lies one row
    // further down.
    const int below = GetRowHeight(player, column) + 1;
    if (below >= kGridDown) continue;  // an empty column has no top candy
    const int code = grid[player][column][below];
    if (code < kFirstColor || code > kLastColor) continue;

    int count = 0;
    for (int x = 0; x < kGridAcross; x++)
      for (int y = 0; y < kGridDown; y++)
        if (grid[player][x][y] == code) count++;

    if (count > bestCount) {
      bestCount = count;
      destinationX[player] = column;
    }
  }
  destinationR[player] = kBlobAbove;
}

// Returns false when every column already stands at its opening shape.
static bool ChooseOpeningDestination(int player) {
  const short* shape = character[player].openingShape;
  for (int column = 0; column < kGridAcross; column++) {
    // The number of cells the column still lacks. Landing at row 12 with a shape value of 9 gives
    // 3, so an upright pair goes in; the next landing row is 10, which leaves 1 for the case
    // below.
    const int d = GetRowHeight(player, column) - shape[column];
    if (d > 1) {
      destinationX[player] = column;
      destinationR[player] = kBlobBelow;
      return true;
    }
    // One missing cell takes only one candy, so the pair is laid flat if a neighbour has room for
    // the other. Failing that it stands upright and rises one cell above the shape.
    if (d == 1) {
      destinationX[player] = column;
      if (column > 0 && GetRowHeight(player, column - 1) > shape[column - 1])
        destinationR[player] = kBlobLeft;
      else if (column < kGridAcross - 1 && GetRowHeight(player, column + 1) > shape[column + 1])
        destinationR[player] = kBlobRight;
      else
        destinationR[player] = kBlobAbove;
      return true;
    }
  }
  return false;
}

static void SearchDestination(int player) {
  const int mood = emotions[player];
  // Replaces the quick pace set by ChooseAIDestination, which therefore lasts only for bombs and
  // opening moves.
  moveQuick[player] = (mood == kEmotionSad || mood == kEmotionPanic);

  bool enabled[kPlacements];
  const int intellect = character[player].intellect;
  // Enables as many placements as the intellect, up to all of them. The shuffle below only swaps
  // entries, so it changes which ones are enabled but not how many.
  for (int i = 0; i < kPlacements; i++) enabled[i] = i < intellect;

  for (int i = 0; i < kPlacements; i++) {
    const int column = RandomBefore(kGridAcross);
    const int rotation = RandomBefore(4);
    const int j = column * 4 + rotation;
    const bool swap = enabled[i];
    enabled[i] = enabled[j];
    enabled[j] = swap;
  }

  // These would put candy B outside the board.
  enabled[0 * 4 + kBlobLeft] = false;
  // Struck out after the shuffle, so a character may try up to two placements fewer than its
  // intellect.
  enabled[5 * 4 + kBlobRight] = false;

  int best = kWorstScore;
  int candidates[kPlacements];
  int candidateCount = 0;
  for (int i = 0; i < kPlacements; i++) {
    if (!enabled[i]) continue;
    const int score = TestAIDestination(player, i / 4, i % 4);
    // A better score restarts the list and an equal one joins it. The random pick at the end then
    // keeps ties from always going to the leftmost column.
    if (score > best) {
      best = score;
      candidateCount = 0;
      candidates[candidateCount++] = i;
    } else if (score == best && candidateCount < kPlacements) {
      candidates[candidateCount++] = i;
    }
  }

  if (candidateCount == 0) {
    // Only a character too dull to look at any placement gets here.
    destinationX[player] = 2;
    destinationR[player] = kBlobAbove;
    return;
  }

  const int pick = candidates[RandomBefore(candidateCount)];
  destinationX[player] = pick / 4;
  destinationR[player] = pick % 4;
}

// Sets the target once per pair, and AIControl then steers towards it. A bomb takes precedence
// over the opening shape, and the search runs only when neither has settled the target.
void ChooseAIDestination(int player) {
  timeAI[player] = GameTickCount() + 1;
  moveQuick[player] = true;

  if (grenade[player]) {
    ChooseBombDestination(player);
    return;
  }
  if (GameTickCount() - startTime <= kOpeningTicks && ChooseOpeningDestination(player)) return;
  SearchDestination(player);
}

int TestAIDestination(int player, int column, int rotation) {
  // Works on the shared scratch board, so whatever tempGrid held before the call is lost. The real
  // grid is only read.
  std::memcpy(tempGrid, grid[player], sizeof(tempGrid));

  const int h = GetRowHeight(player, column);
  const signed char a = colorA[player];
  const signed char b = colorB[player];
  switch (rotation) {
    // Laid flat, the two candies land separately, each at the height of its own column. In the
    // upright cases the second one sits a row above the first, at h - 1.
    case kBlobRight:
      tempGrid[column][h] = a;
      if (column + 1 < kGridAcross) tempGrid[column + 1][GetRowHeight(player, column + 1)] = b;
      break;
    case kBlobBelow:
      tempGrid[column][h] = b;
      if (h >= 1) tempGrid[column][h - 1] = a;
      break;
    case kBlobLeft:
      tempGrid[column][h] = a;
      if (column - 1 >= 0) tempGrid[column - 1][GetRowHeight(player, column - 1)] = b;
      break;
    default:  // kBlobAbove
      tempGrid[column][h] = a;
      if (h >= 1) tempGrid[column][h - 1] = b;
      break;
  }

  // The chain has to run before the scoring: it pops the groups and lets the rest fall, so the
  // score judges the board that is left.
  const int links = TestTemporaryGrid();
  const int score = ScoreTemporaryGrid();

  int64_t bonus = 0;
  // With an intellect above 16 a single link earns nothing extra, while two links earn 50 x 100 =
  // 5000. At 16 or below a single link already earns 500, so such a character is drawn to small
  // pops.
  if (links > 1 || character[player].intellect <= 16) bonus = ChainWorth(50, links);
  return ClampScore(score + bonus);
}

// Size of every same-coloured group of tempGrid, per cell (0 for cells that are
// no colour). Removing one group, and the grays around it, never joins or splits
// another, so sizes measured at the start of a pass hold for the whole pass.
static void MeasureGroups(int size[kGridAcross][kGridDown]) {
  int label[kGridAcross][kGridDown];
  int groupSize[kGridAcross * kGridDown];
  int stack[kGridAcross * kGridDown];
  int groups = 0;
  std::memset(label, -1, sizeof(label));

  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      const int code = tempGrid[x][y];
      if (code < kFirstColor || code > kLastColor || label[x][y] >= 0) continue;
      int top = 0, count = 0;
      // Cells are labelled when pushed, not when popped, so each enters the stack at most once and
      // one slot per cell is enough.
      label[x][y] = groups;
      // Packs the cell into one number. With 13 rows, column 2 and row 5 become 31, which splits
      // back into 31 / 13 = 2 and 31 % 13 = 5.
      stack[top++] = x * kGridDown + y;
      while (top > 0) {
        const int cell = stack[--top];
        const int cx = cell / kGridDown, cy = cell % kGridDown;
        count++;
        static const int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& step : kSteps) {
          const int nx = cx + step[0], ny = cy + step[1];
          if (InBoard(nx, ny) && label[nx][ny] < 0 && tempGrid[nx][ny] == code) {
            label[nx][ny] = groups;
            stack[top++] = nx * kGridDown + ny;
          }
        }
      }
      groupSize[groups++] = count;
    }
  }

  for (int x = 0; x < kGridAcross; x++)
    for (int y = 0; y < kGridDown; y++) size[x][y] = label[x][y] >= 0 ? groupSize[label[x][y]] : 0;
}

int TestTemporaryGrid() {
  int links = 0;
  int size[kGridAcross][kGridDown];
  for (;;) {
    bool removed = false;
    MeasureGroups(size);
    for (int x = 0; x < kGridAcross; x++) {
      for (int y = 0; y < kGridDown; y++) {
        const int code = tempGrid[x][y];
        // Sizes date from the start of the pass but the code is read afresh, so the emptied cells
        // of a removed group fail the colour test and it is not removed twice.
        if (code >= kFirstColor && code <= kLastColor && size[x][y] >= 4) {
          QuickRemove(tempGrid, x, y, code);
          removed = true;
        }
      }
    }
    // A pass that goes on has removed at least four cells, so the loop is sure to end.
    if (!removed) return links;

    links++;
    for (int x = 0; x < kGridAcross; x++) {
      int to = kGridDown - 1;
      for (int y = kGridDown - 1; y >= 0; y--) {
        if (tempGrid[x][y] != kEmpty) {
          const signed char code = tempGrid[x][y];
          // Emptied before the write, because a candy that is already in place has to == y and
          // would otherwise be erased.
          tempGrid[x][y] = kEmpty;
          tempGrid[x][to--] = code;
        }
      }
    }
  }
}

void QuickRemove(signed char myGrid[kGridAcross][kGridDown], int x, int y, int colour) {
  if (!InBoard(x, y)) return;
  if (myGrid[x][y] == kGray) {
    myGrid[x][y] = kEmpty;
    return;
  }
  if (myGrid[x][y] != colour) return;

  // Emptying the cell before the recursion is what ends it. For that reason colour must not be
  // kEmpty.
  myGrid[x][y] = kEmpty;
  QuickRemove(myGrid, x - 1, y, colour);
  QuickRemove(myGrid, x + 1, y, colour);
  QuickRemove(myGrid, x, y - 1, colour);
  QuickRemove(myGrid, x, y + 1, colour);
}

int ScoreTemporaryGrid() {
  // A copy with a border of cells that match nothing spares the bounds tests.
  constexpr int kPadX = 1, kPadY = 2;
  signed char pad[kGridAcross + 2 * kPadX][kGridDown + 2 * kPadY];
  std::memset(pad, -1, sizeof(pad));
  for (int x = 0; x < kGridAcross; x++) std::memcpy(&pad[x + kPadX][kPadY], tempGrid[x], kGridDown);

  int total = 0;
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      const int code = tempGrid[x][y];
      if (code == kEmpty) {
        total += kCellWeight[x][y];
      } else if (code == kGray) {
        // A gray costs what the open cell would have earned, so filling a cell worth 100 with a
        // gray lowers the total by 200.
        total -= kCellWeight[x][y];
      } else if (code >= kFirstColor && code <= kLastColor) {
        const int px = x + kPadX, py = y + kPadY;
        int bonus = 0;
        for (const NeighbourBonus& n : kNeighbourBonus)
          if (pad[px + n.dx][py + n.dy] == code) bonus += n.bonus;
        // A candy counts its full bonus only with an empty cell beside it or four rows above it; a
        // buried one counts a quarter. With equal colours below and to the left the bonus is 90,
        // or 22 when buried.
        const bool open = pad[px - 1][py] == kEmpty || pad[px + 1][py] == kEmpty ||
                          (y >= 4 && tempGrid[x][y - 4] == kEmpty);
        if (open) bonus *= 4;
        total += bonus / 4;
      }
    }
  }
  return total;
}

// Tries each colour on a fresh scratch copy and leaves the real grid alone. Chains weigh more here
// than for a pair, with 10000 for a single link, and a tie goes to the lowest colour.
int BestColor(int player, int x, int y) {
  if (!InBoard(x, y)) return kFirstColor;
  int64_t bestValue = kWorstScore;
  int bestColour = 1;
  for (int colour = kFirstColor; colour <= kLastColor; colour++) {
    std::memcpy(tempGrid, grid[player], sizeof(tempGrid));
    tempGrid[x][y] = static_cast<signed char>(colour);
    const int links = TestTemporaryGrid();
    const int64_t value = ScoreTemporaryGrid() + ChainWorth(1000, links);
    if (value > bestValue) {
      bestValue = value;
      bestColour = colour;
    }
  }
  return bestColour;
}

void AIControl(int player) {
  const int now = GameTickCount();
  if (now < timeAI[player]) return;
  // Adds to the due time, not to the present, so a late call does not slow the character's average
  // pace.
  timeAI[player] += moveQuick[player] ? character[player].speedRush : character[player].speedNormal;

  // Each step tries either a turn or a sideways move, by even chance. If the one drawn is already
  // right, the step passes without movement.
  if (RandomBefore(2) == 0) {
    if (blobR[player] != destinationR[player] && CanRotate(player)) DoRotate(player);
  } else if (blobX[player] != destinationX[player]) {
    if (destinationX[player] > blobX[player]) {
      if (CanGoRight(player)) GoRight(player);
    } else {
      if (CanGoLeft(player)) GoLeft(player);
    }
  }

  // Once in place, the intellect serves as a percentage: at 20, about one step in five starts the
  // drop, and until then the pair keeps falling normally.
  if (blobX[player] == destinationX[player] && blobR[player] == destinationR[player] &&
      RandomBefore(100) < character[player].intellect)
    DoDrop(player);
}

int DetermineEmotion(int player) {
  if (role[player] == kLosing) return kEmotionPanic;
  if (role[player] == kWinning) return kEmotionHappy;

  const int other = 1 - player;
  int own = 0, theirs = 0;
  bool topEmpty = true;
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      if (grid[player][x][y] != kEmpty) {
        own++;
        if (y <= 2) topEmpty = false;
      }
      if (grid[other][x][y] != kEmpty) theirs++;
    }
  }

  // More than 48 filled cells bring panic only if something also stands in the top three rows.
  // Grays count as filled like any candy.
  if (own > 48 && !topEmpty) return kEmotionPanic;
  const int difference = own - theirs;
  // A gap of up to 11 cells is neutral. With 50 cells against 38 the gap is 12, and the fuller
  // board is sad.
  if (difference >= -11 && difference <= 11) return kEmotionNeutral;
  return own > theirs ? kEmotionSad : kEmotionHappy;
}
