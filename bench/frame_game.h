// The headless game the frame and start-up benchmarks run: SDL on its dummy drivers,
// the virtual clock, the generated data.
#pragma once

// Starts SDL headless on the virtual clock and opens the game's screen, once.
void StartBenchGame();
// Moves the virtual clock on until the tick counter has advanced by `ticks`.
void AdvanceBenchTicks(unsigned int ticks);
