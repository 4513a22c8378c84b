// Support shared by the tests: headless SDL on the virtual clock, scripted input.
#pragma once

#include <gtest/gtest.h>

// Starts SDL on the dummy drivers once per test binary.
void StartHeadlessSDL();
