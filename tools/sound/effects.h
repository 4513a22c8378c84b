// The game's sound effects, snd_128.wav .. snd_144.wav.
#pragma once

#include <string>

// Writes all seventeen into `folder` (ending in '/'). False if a file cannot be written.
bool WriteEffects(const std::string& folder);
