// Ending the game from outside, and what the game does before a fatal error.
#pragma once

// SIGTERM and SIGINT end the game from any state. The handler only notes the
// signal; the next pass through the event pump calls `end` with it, outside the
// handler, where the game can save its preferences and leave as it does when
// quitting. A state that never reaches the pump (the fatal-error box, a second
// signal, or no pump within a few seconds) ends the process at once.
void CatchEndSignals(void (*end)(int signal));
// The event pump's part: calls `end` once a signal has come.
void ActOnEndSignal();
// From now on an end signal ends the process at once, with status 1.
void EndAtOnceOnSignal();

// Called once when a fatal error is reported, before its box shows: the game
// saves what it can there.
void SetFatalErrorHook(void (*hook)());
void RunFatalErrorHook();
// Called by Error once the player has read the message, just before the process ends
// (the sound closes there).
extern void (*errorLastWords)();
