// Scenes for the tests and the benchmarks: boards laid out from text and a pair put
// where a scene wants it. Time passes with AdvanceTicks (support/testsupport.h).
#pragma once

#include <string>
#include <vector>

// Lays out the board of `player` from text. Rows are listed top to bottom and fill
// the board from the floor up: the last string is row 12, and a shorter list leaves
// the rows above it empty. '.' empty, '1'..'7' a candy of that colour, 'g' a gray.
// The joins, burn marks and hints of the board are cleared; once the board surfaces
// exist, the board is drawn as the game draws a whole board.
void LayBoard(int player, const std::vector<std::string>& rows);

// Empties both boards, as LayBoard(p, {}) does.
void ClearBoards();

// The board as text, all 13 rows, in the same notation ('#' for any other code).
std::string BoardText(int player);

// Puts the pair of `player` in the air, falling: the pivot of colour `a` at (x, y),
// the second half of colour `b` turned to `r` (kBlobAbove, kBlobRight...), resting
// half a cell lower when `half` is set. It is an ordinary pair (no bomb, no magic
// candy, no spin, not dropping), and its timers start now.
void PlacePair(int player, int x, int y, int r, int a, int b, int half = 0);

// A player's hand for scripted games: every 40 ticks a move chosen from the tick `t`
// itself (a few steps sideways, perhaps a turn, then the drop), pressed on the
// player's bound keys. Two runs that call it at the same ticks press the same keys.
// It only presses: let go of the keys first on each tick.
void PressScriptedHand(int player, unsigned int t);

// The kinds of game a scene plays, begun as the start menu begins them: computer
// against computer at `level`, one player against the computer, two players on one
// keyboard (from the difficulty choice on), the one-board game and the tutorial.
enum SceneGame { kSceneComputers, kSceneOnePlayer, kSceneTwoPlayers, kSceneOneBoard, kSceneTutorial };
void BeginSceneGame(SceneGame game, int level = 1);

// Plays a scripted game through the real main loop: the rules' random source at 4242
// and the looks' at 77, the clock at `startTick`, the factory key bindings and no key
// held; `setUp` begins the game as the start menu would, the screen is painted whole,
// and the loop runs, sleeping between ticks when `sleepWhenIdle`, with `pressKeys`
// called on every tick of the clock and `afterTurn` after every turn of the loop,
// until one of them ends the game (sets `finished`).
void PlayThroughTheLoop(unsigned int startTick, void (*setUp)(), void (*pressKeys)(), void (*afterTurn)(),
                        bool sleepWhenIdle);
