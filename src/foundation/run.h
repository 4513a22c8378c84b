// The run's flags, read and set by every screen of the game.
#pragma once

extern bool finished;       // the player asked to quit; every loop ends
extern bool showStartMenu;  // the next frame opens the start menu
extern bool pauseKey;       // Escape (or a pad's Start) is held this frame
