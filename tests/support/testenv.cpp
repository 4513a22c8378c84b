// Linked into every test binary: the environment every test runs in, set before
// main so that it holds however the binary is started (ctest, by hand, a debugger).
#include <cstdlib>

// Leaks are found in every test; only the libraries' own are let pass, by the name of
// the library they were allocated in (support/leaks.supp, shared with the runs of the
// real game).
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __lsan_default_options() {
  return "suppressions=" QUARVEL_SOURCE_DIR_DEFAULT "/tests/support/leaks.supp";
}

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
