// The preferences file: music and sound switches, key bindings, the
// high-score table and the best combo, one line of hexadecimal bytes each.
#pragma once

void LoadPrefs();
// Saves what changed since the file was last read or written, merged with what the
// file holds now (another copy of the game may have saved since), through a fresh
// file renamed over the old one. Does nothing when the file holds all of it already.
// A failure is said once on standard error.
void SavePrefs();
// Called on every pass through the event pump: saves at once what changed, and
// after a failed save tries again every few seconds while something is unsaved.
void KeepPrefsSaved();
// The last save failed, and something is still unsaved.
bool PrefsSaveFailing();
// While saves fail, what the player is told ("Your scores could not be saved: the disk
// is full (~/.config/quarvel)"), else null; `failure` counts the runs of failures, so
// that each is said once.
const char* PrefsFailureNotice(int* failure);
const unsigned char* FindPrefsLine(const unsigned char* text, long length, long key, long size);
