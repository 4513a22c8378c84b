// Ending the game from outside, and what the game does before a fatal error.
#pragma once

// SIGTERM, SIGINT, SIGHUP and SIGQUIT end the game from any state. The handler only notes the
// signal; the next pass through the event pump calls `end` with it, outside the
// handler, where the game can save its preferences and leave as it does when
// quitting. A state that never reaches the pump (the fatal-error box, a second
// signal, or no pump within a few seconds) ends the process at once.
void CatchEndSignals(void (*end)(int signal));
// The event pump's part: calls `end` once a signal has come, and the record keeper
// on every other pass.
void ActOnEndSignal();
// The record keeper runs on every pass through the event pump, on every screen, so
// that what the player earns or sets is saved soon after it changes; it must be quick
// when nothing changed.
void SetRecordKeeper(void (*keep)());
// From now on an end signal ends the process at once, with status 1.
void EndAtOnceOnSignal();

// Called once when a fatal error is reported, before its box shows: the game
// saves what it can there.
void SetFatalErrorHook(void (*hook)());
void RunFatalErrorHook();
// Called by Error once the player has read the message, just before the process ends
// (the sound closes there).
extern void (*errorLastWords)();
