// Computer against computer on the virtual clock: every character's record
// against every other, many rounds per pairing, with a win-rate table and the
// median round length.
//
// The full table (levels 1..12, N rounds per pairing, both sides):
//   QUARVEL_TOURNAMENT_ROUNDS=N build/tests/control_tournament \
//       --gtest_also_run_disabled_tests --gtest_filter='*FullTable*'
// The everyday test plays a few short pairings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main.h"
#include "board/state.h"
#include "control/control.h"
#include "flow/level.h"
#include "foundation/gameticks.h"
#include "foundation/random.h"
#include "foundation/run.h"
#include "support/testsupport.h"

namespace {

constexpr int kRoundTickLimit = 60 * 60 * 20;  // twenty minutes of play

struct RoundResult {
  int winner;  // 0 left, 1 right, -1 nobody within the limit
  int ticks;
};

constexpr uint32_t kTournamentSeed = 12345;

// One round: character row `left` on the left board, row `right` on the right. Each
// round starts from its own seed and clock, so a pairing plays the same rounds
// whether it is played alone or as part of the whole table.
RoundResult PlayComputerRound(int left, int right, int round) {
  internalRandomSeed = kTournamentSeed + 10000u * left + 100u * right + round;
  SetTickCount(100000);
  InitGame(kAIControl, kAIControl);
  level = right;
  BeginRound(false);
  InitCharacter(0, left);
  showStartMenu = false;
  const int start = GameTickCount();
  for (int t = 0; t < kRoundTickLimit && !finished && !showStartMenu; t++) {
    RunOneFrame();
    if (role[0] == kLosing) return {1, GameTickCount() - start};
    if (role[1] == kLosing) return {0, GameTickCount() - start};
    AdvanceTicks(1);
  }
  return {-1, GameTickCount() - start};
}

struct Tournament {
  std::vector<int> levels;
  // wins[i][j]: rounds the character of levels[i] won against levels[j], either side.
  std::vector<std::vector<int>> wins, played;
  std::vector<int> lengths;
  int undecided = 0;

  Tournament(std::vector<int> l)
      : levels(l), wins(l.size(), std::vector<int>(l.size())), played(wins) {}

  void Play(int roundsPerSide) {
    for (size_t i = 0; i < levels.size(); i++)
      for (size_t j = i + 1; j < levels.size(); j++)
        for (int side = 0; side < 2; side++)
          for (int r = 0; r < roundsPerSide; r++) {
            const size_t a = side ? j : i, b = side ? i : j;  // a plays the left board
            const RoundResult result = PlayComputerRound(levels[a], levels[b], r);
            lengths.push_back(result.ticks);
            played[a][b]++;
            played[b][a]++;
            if (result.winner < 0) {
              undecided++;
              continue;
            }
            const size_t winner = result.winner == 0 ? a : b, loser = result.winner == 0 ? b : a;
            wins[winner][loser]++;
          }
  }

  int MedianLength() const {
    std::vector<int> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }

  std::string Report() const {
    std::string out = "win rate of the row's character against the column's, in percent\n| level |";
    char cell[32];
    for (int l : levels) {
      std::snprintf(cell, sizeof cell, " %d |", l);
      out += cell;
    }
    out += " overall |\n|---|";
    for (size_t i = 0; i < levels.size(); i++) out += "---|";
    out += "---|\n";
    for (size_t i = 0; i < levels.size(); i++) {
      std::snprintf(cell, sizeof cell, "| %d |", levels[i]);
      out += cell;
      int won = 0, total = 0;
      for (size_t j = 0; j < levels.size(); j++) {
        if (i == j) {
          out += " - |";
          continue;
        }
        won += wins[i][j];
        total += played[i][j];
        std::snprintf(cell, sizeof cell, " %d |", played[i][j] ? 100 * wins[i][j] / played[i][j] : 0);
        out += cell;
      }
      std::snprintf(cell, sizeof cell, " %d |\n", total ? 100 * won / total : 0);
      out += cell;
    }
    std::snprintf(cell, sizeof cell, "median round: %d ticks", MedianLength());
    out += cell;
    std::snprintf(cell, sizeof cell, ", undecided: %d\n", undecided);
    out += cell;
    return out;
  }
};

class ComputerTournament : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadGameResources();
    finished = false;
    internalRandomSeed = 12345;
  }
};

TEST_F(ComputerTournament, StrongCharactersBeatWeakOnesAndEveryRoundEnds) {
  Tournament t({1, 12});
  t.Play(1);
  std::printf("%s", t.Report().c_str());
  EXPECT_EQ(t.undecided, 0);
  // The last opponent wins its pairing with the first from either side.
  EXPECT_EQ(t.wins[1][0], 2);
  for (int ticks : t.lengths) EXPECT_GT(ticks, 600);  // no round is over in ten seconds
}

// The table of tests/control/opponents.md, row by row: table[row level][column level]
// in percent, -1 where the row meets itself; empty when the file cannot be read.
std::map<int, std::map<int, int>> ReadPublishedTable() {
  std::map<int, std::map<int, int>> table;
  const char* source = std::getenv("QUARVEL_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/control/opponents.md");
  std::string line;
  std::vector<int> columns;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    if (line.empty() || line[0] != '|') continue;
    std::getline(row, cell, '|');
    while (std::getline(row, cell, '|')) cells.push_back(cell);
    if (cells.size() < 2) continue;
    if (cells[0].find("level") != std::string::npos) {
      columns.clear();
      for (size_t i = 1; i + 1 < cells.size(); i++) columns.push_back(std::atoi(cells[i].c_str()));
      continue;
    }
    const int level = std::atoi(cells[0].c_str());
    if (level < 1 || columns.empty()) continue;
    for (size_t i = 0; i < columns.size() && i + 1 < cells.size(); i++)
      table[level][columns[i]] = cells[i + 1].find('-') != std::string::npos ? -1 : std::atoi(cells[i + 1].c_str());
  }
  return table;
}

// The published table was made with five rounds a side; a pairing played alone again
// must give the same rounds, so the table stays what the opponents really do.
TEST_F(ComputerTournament, APairingPlayedAgainMatchesThePublishedTable) {
  const auto table = ReadPublishedTable();
  ASSERT_EQ(table.size(), 12u) << "tests/control/opponents.md has no table of the twelve";
  const int pairings[][2] = {{6, 7}, {11, 12}};
  for (const auto& pairing : pairings) {
    const int a = pairing[0], b = pairing[1];
    SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
    Tournament t({a, b});
    t.Play(5);
    EXPECT_EQ(table.at(a).at(b), 100 * t.wins[0][1] / t.played[0][1]);
    EXPECT_EQ(table.at(b).at(a), 100 * t.wins[1][0] / t.played[1][0]);
  }
}

TEST_F(ComputerTournament, DISABLED_FullTable) {
  const char* rounds = std::getenv("QUARVEL_TOURNAMENT_ROUNDS");
  const int perSide = rounds ? std::max(1, std::atoi(rounds)) : 2;
  Tournament t({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  t.Play(perSide);
  std::printf("%s", t.Report().c_str());
  EXPECT_GT(t.lengths.size(), 0u);
}

}  // namespace
