// Linked into every test binary: the environment every test runs in, set before
// main so that it holds however the binary is started (ctest, by hand, a debugger).
#include <cstdlib>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QUARVEL_TEST_DATA", QUARVEL_TEST_DATA_DEFAULT, 0);
    setenv("QUARVEL_SOURCE_DIR", QUARVEL_SOURCE_DIR_DEFAULT, 0);
  }
} testEnvironment;

}  // namespace
