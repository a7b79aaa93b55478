#pragma once
// The installation run: the one entry into the checks of an existing installation
// and the installation itself.
#include <cstdint>
#include <optional>

#include "install/installation_pages.h"
#include "shared/run_context.h"
#include "shared/state_file.h"

namespace kv {

// Where the run was entered from.
enum class EntryMode : std::int16_t {
  kReadyToCopy = 0,   // the ready-to-copy page's Next: the whole run
  kAfterWarnings = 1,  // the warnings page's Okay: past the checks
  kResumed = 2,        // start-up, after the migration tool: past the hand-off too
};

// What the run is to install: the directory, the current drive of the directory
// page, the answers, whether the user agreed to create the directory, and for a
// resumed run what its first run decided (nothing: a StateFile of an earlier setup,
// decided as the directory is now).
struct InstallationOrder {
  SetupState setup;
  std::int16_t CreateDirFlag = 0;
  std::optional<RunDecisions> decisions;
};

// Where a run stopped that came back: at the warnings page (its findings are listed
// there), or at the directory page (the directory could not be created), with the
// answers as the checks left them (the main program off without a parameter file),
// for the run that goes on from there.
struct RunStop {
  enum class Page { kDirectory, kWarnings } page;
  SetupAnswers answers;
};

// Shows the installing page and carries out the installation. Returns only when it
// stops at the warnings page, having shown it, or back at the directory page, which
// the caller shows, the installing page still showing; every other path ends the
// program (the migration hand-off, the finish after the copy, or an error).
//
// A run that goes on past the checks is committed before anything changes in the
// target directory: the decision record and the StateFile are written from the
// answers as they stand then, for an upgrade once the migration tool's copy is on the
// work drive, just before the tool starts, for a new installation just before the
// directory is prepared. From then on every start resumes the run until its finish
// deletes them; a run cut off before never resumes. A committed run that fails (a
// DOS error, a damaged package entry) keeps them, and its error is followed by what
// the next start does and how to start over instead.
// The package, the work files and the folders to make durable are `run`'s.
RunStop RunInstallation(RunContext& run, EntryMode mode, const InstallationOrder& order, InstallationPages& pages);

}  // namespace kv
