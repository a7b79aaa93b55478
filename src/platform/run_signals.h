#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, a closed terminal or dropped session)
// end a run as its own Cancel would, never in the middle of a step: the handler only
// notes the signal, and the program ends at its next look at the keyboard or the
// clock (EndIfSignalled), which every wait of the program makes often. The run ends
// through the end set for the stage it is in, the terminal is restored, and the
// signal is raised again, so that the shell reports it as the signal's. A second
// signal before that ends the program at once, the terminal restored first, so that
// a program stuck somewhere can still be stopped.
#include <functional>

namespace kv {

// Takes the three signals, each only where it is still at its default: one the parent
// ignores (nohup) stays ignored, one a tool watches stays its. Returns them as they
// were with ReleaseEndingSignals.
void CatchEndingSignals();
void ReleaseEndingSignals();

// What restores the terminal from within a signal handler (async-signal-safe calls
// only), for the second signal; nullptr for none. The terminal console sets it.
void SetUrgentRestore(void (*restore)());

// The end of a run that has changed nothing that must stay (the work files are
// deleted, as by Cancel), taken by a signal or by the key script running out before
// the run is committed; nullptr once the run is committed, when the work files stay
// for the next start. It ends the program with ProgramExit, `status` and `signal`
// (0 for none) passed on, and never returns.
using EarlyEnd = std::function<void(int status, int signalNumber)>;
void SetEndBeforeCommit(EarlyEnd end);

// Ends the program through the early end when one is set, else with ProgramExit
// carrying `status` and `signalNumber`.
[[noreturn]] void EndRunEarly(int status, int signalNumber);

// At a safe point: when one of the three signals has come, ends the program by
// EndRunEarly(128 + the signal, the signal); otherwise returns.
void EndIfSignalled();

// The signal noted and not yet taken, 0 for none (for tests).
int PendingEndingSignal();

// Raises `signalNumber` with its default action, unblocked: the program dies of it.
// Returns only where the signal does not end the program.
void RaiseWithDefault(int signalNumber);

}  // namespace kv
