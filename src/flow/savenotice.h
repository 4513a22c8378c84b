// Telling the player that the records could not be saved: a small notice at the foot
// of the screen while playing, and a last word before the window closes at quit.
#pragma once

// Called once per frame of play: shows the notice once for each run of failed
// saves, and takes it away again after a few seconds.
void UpdateSaveNotice();
// At quit, when the records are still unsaved: the notice on a black screen until a
// key, a click or a few seconds. Nothing when everything is saved.
void SayUnsavedRecords();
