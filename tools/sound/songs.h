// The fifteen songs, mod_128 .. mod_142: twelve stage songs rising in intensity,
// the credits song, the menu song and the ending song.
#pragma once

#include <string>

#include "xm.h"

constexpr int kSongCount = 15;

// Composes song `id` (0..14).
xm::Module ComposeSong(int id);

// Writes all fifteen into `folder` (ending in '/'). False if a file cannot be written.
bool WriteSongs(const std::string& folder);
