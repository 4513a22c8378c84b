// The preferences file: music and sound switches, key bindings, the
// high-score table and the best combo, one line of hexadecimal bytes each.
#pragma once

void LoadPrefs();
// Writes the file beside the old one and renames it over it; does nothing when
// the contents equal what this run last wrote.
void SavePrefs();
const unsigned char* FindPrefsLine(const unsigned char* text, long length, long key, long size);
