// Ending the game from outside, and what the game does before a fatal error.
#include "foundation/ending.h"

#include <signal.h>
#include <unistd.h>

namespace {

constexpr unsigned kGraceSeconds = 3;

void (*endHook)(int) = nullptr;
void (*fatalErrorHook)() = nullptr;
void (*recordKeeper)() = nullptr;
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t endAtOnce = 0;

void OnEndSignal(int signal) {
  if (endAtOnce) _exit(1);
  if (pendingSignal) _exit(128 + pendingSignal);
  pendingSignal = signal;
  alarm(kGraceSeconds);  // the game did not come round to ending in time
}

void OnGraceOver(int) { _exit(128 + (pendingSignal ? pendingSignal : SIGTERM)); }

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchEndSignals(void (*end)(int signal)) {
  endHook = end;
  Catch(SIGTERM, OnEndSignal);
  Catch(SIGINT, OnEndSignal);
  // A closed terminal or a dropped remote login, and the quit key of a terminal.
  Catch(SIGHUP, OnEndSignal);
  Catch(SIGQUIT, OnEndSignal);
  Catch(SIGALRM, OnGraceOver);
}

void SetRecordKeeper(void (*keep)()) { recordKeeper = keep; }

void ActOnEndSignal() {
  if (recordKeeper && !pendingSignal) recordKeeper();
  const int signal = pendingSignal;
  if (!signal || !endHook) return;
  void (*end)(int) = endHook;
  endHook = nullptr;  // once
  end(signal);
}

void EndAtOnceOnSignal() { endAtOnce = 1; }

void SetFatalErrorHook(void (*hook)()) { fatalErrorHook = hook; }

void RunFatalErrorHook() {
  void (*hook)() = fatalErrorHook;
  fatalErrorHook = nullptr;
  if (hook) hook();
}
