// The round's end on the screen: the losing board's columns falling out of the window,
// the board wiped once they are gone, and a keyboard winner's tally of time and bonus.
#pragma once

struct VuzodovuRove;

extern VuzodovuRove* victoryFont;  // the tally's labels

// Loads the tally's font.
void InitVictory();
// Draws the step of the round's end the board took (roundEndToShow), and forgets it.
void ShowRoundEndStep(int player);
