// The headless drivers and the generated data for the audio tests, also when the
// runner passes no environment (an outer setting always wins).
#pragma once

#include <cstdlib>

struct AudioTestDefaults {
  AudioTestDefaults() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef QUARVEL_DEFAULT_TEST_DATA
    setenv("QUARVEL_TEST_DATA", QUARVEL_DEFAULT_TEST_DATA, 0);
#endif
  }
};
inline AudioTestDefaults audioTestDefaults;
