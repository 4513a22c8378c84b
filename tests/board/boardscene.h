// A small world for board scenarios: headless SDL on the virtual clock, the
// real surfaces from the generated data, and helpers to lay out a board.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class BoardScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // Moves the virtual clock on until the game clock has gained n ticks.
  static void Tick(int n = 1);
  static int Now();

  // Column x of board p gets the codes listed from the floor upward.
  static void Stack(int p, int x, const std::vector<int>& fromFloor);
  // The falling pair of board p, pivot at (x, y), in the falling state.
  static void PutPair(int p, int x, int y, int r, int a, int b, int half = 0);
  // How many sound effects the action starts (-1 when there is no audio device).
  static int EffectsStartedBy(const std::function<void()>& action);
};
