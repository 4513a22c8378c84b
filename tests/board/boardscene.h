// A small world for board scenarios: headless SDL on the virtual clock, the real
// surfaces from the generated data, and both boards quiet and empty. Boards and pairs
// are laid out with support/scene.h.
#pragma once

#include <gtest/gtest.h>

#include <functional>

class BoardScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // The game clock.
  static int Now();

  // How many sound effects the action starts (-1 when there is no audio device).
  static int EffectsStartedBy(const std::function<void()>& action);
};
