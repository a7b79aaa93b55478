/*
 * Turns an ending signal into an orderly end of the run. The handler only stores the first
 * signal's number in pendingSignal; EndIfSignalled, called from ordinary code, reads it and leaves
 * through EndRunEarly, where exceptions and std::function may be used. CatchEndingSignals keeps
 * the old actions in saved, and ReleaseEndingSignals puts them back.
 */
#include "platform/run_signals.h"

#include <signal.h>

#include <utility>

#include "platform/service_point.h"

namespace kv {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

volatile sig_atomic_t pendingSignal = 0;
// The pointer itself is volatile, since the handler reads what ordinary code sets.
void (*volatile urgentRestore)() = nullptr;
EarlyEnd endBeforeCommit = nullptr;

struct Saved {
  bool taken = false;
  struct sigaction action {};
};
Saved saved[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void NoteSignal(int signalNumber) {
  if (pendingSignal == 0) {
    pendingSignal = signalNumber;
    return;
  }
  // The second: the program has not reached a safe point since the first.
  if (urgentRestore) urgentRestore();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered once the handler returns
}

}  // namespace

void CatchEndingSignals() {
  pendingSignal = 0;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  action.sa_flags = SA_RESTART;  // a read or write under way goes on to its end
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
    Saved& slot = saved[i];
    slot.taken = false;
    if (sigaction(kEndingSignals[i], nullptr, &slot.action) != 0) continue;
    // sa_handler is meaningful only without SA_SIGINFO, so the flag is tested first.
    const bool atDefault = !(slot.action.sa_flags & SA_SIGINFO) && slot.action.sa_handler == SIG_DFL;
    if (atDefault && sigaction(kEndingSignals[i], &action, nullptr) == 0) slot.taken = true;
  }
}

void ReleaseEndingSignals() {
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
    // Slots not taken are left alone, and a second release does nothing.
    if (saved[i].taken) sigaction(kEndingSignals[i], &saved[i].action, nullptr);
    saved[i].taken = false;
  }
}

void SetUrgentRestore(void (*restore)()) { urgentRestore = restore; }

void SetEndBeforeCommit(EarlyEnd end) { endBeforeCommit = std::move(end); }

void EndRunEarly(int status, int signalNumber) {
  if (endBeforeCommit) {
    const EarlyEnd end = std::move(endBeforeCommit);
    endBeforeCommit = nullptr;  // an end that fails itself ends plainly
    end(status, signalNumber);
  }
  throw ProgramExit{status, signalNumber};
}

void EndIfSignalled() {
  const int signalNumber = pendingSignal;
  if (signalNumber == 0) return;
  // The shell's convention for a death by signal: SIGINT, number 2, gives 130.
  EndRunEarly(128 + signalNumber, signalNumber);
}

int PendingEndingSignal() { return pendingSignal; }

void RaiseWithDefault(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  // A blocked signal would only stay pending after the raise, and the program would run on.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signalNumber);
}

}  // namespace kv
