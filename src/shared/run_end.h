#pragma once
// The ways a run of the setup program ends that every layer may take: the clean exit
// of a cancelled run, the finish that hands over to the installed mailer, and the
// release-file error. None of them returns.
#include <string>
#include <string_view>
#include <vector>

#include "shared/run_context.h"
#include "shared/target_dir.h"
#include "shared/user_boxes.h"

namespace kv {

// Deletes the work files (the package file, the tool's copy, the decision record and
// the StateFile in the work-drive root, each only when it exists) and ends the program. Files already in
// the target directory stay.
// `exitStatus` is 0 for the user's own Cancel; the start-up error screen ends with 1.
[[noreturn]] void CleanExit(const RunContext& run, int exitStatus = 0);

// The same for a run ended before its commit by a signal or by the key script running
// out (run_signals.h): the work files deleted (the logo's copy too, should the run
// stop while it shows), then the end with `exitStatus`, `signalNumber` raised again
// once the terminal is restored. The program sets it as its early end until the commit.
// Before the probe has found the work drive there is nothing of ours to delete.
[[noreturn]] void CancelBeforeCommit(const RunContext& run, int exitStatus, int signalNumber);

// After the copy: makes `target` the current drive and directory, shows
// "Loading...", writes kv06.dat holding it without its trailing backslash, deletes
// the package file, the decision record and the StateFile, in that order, and starts
// KV in the setup program's place. A missing KV.EXE is said plainly, naming it, and
// ends the program with status 1. The forms display goes first, through `boxes`.
[[noreturn]] void FinishSetup(RunContext& run, const TargetDir& target, UserBoxes& boxes);

// "Release file error. Contact technical support for assistance." in a message box,
// then the end of the program (status 1) at once, without the clean-up of a
// cancelled run: the work files stay. `detail`, what is wrong with the package, stays
// on the console once the box has gone, for whoever has to mend the release, followed
// by `moreLines` (what the user can do next).
[[noreturn]] void ReleaseFileError(const RunContext& run, UserBoxes& boxes, std::string_view detail = {},
                                   const std::vector<std::string>& moreLines = {});

// What a committed run that fails says after its error, the StateFile being kept:
// that the next start completes the installation into `target`, and how to start
// over instead.
std::vector<std::string> UnfinishedInstallationAdvice(const RunContext& run, const TargetDir& target);

// A failure that ends the run in the program's own words: `message` in an "Error"
// box over the forms display (and in the log of `run`), then, once the box has gone, `consoleLine` (when not
// empty) as a plain line that stays on the console, and exit status 1.
[[noreturn]] void EndWithErrorBox(const RunContext& run, UserBoxes& boxes, std::string_view message,
                                  std::string_view consoleLine);
// The same, with `moreLines` after the console line: what the user can do next.
[[noreturn]] void EndWithErrorBox(const RunContext& run, UserBoxes& boxes, std::string_view message,
                                  std::string_view consoleLine, const std::vector<std::string>& moreLines);

}  // namespace kv
