#pragma once
#include "shared/run_context.h"
#include "startup/command_switches.h"
#include "startup/self_extract.h"
#include "startup/setup_program_mark.h"
#include "wizard/run_pages.h"
#include "wizard/wizard_state.h"

namespace kv {

// The running program's stamp (setup_program_mark.h), set by its entry before
// SetupMain; empty in an unstamped program, and in tests that set none.
extern PackageStamp ProgramStamp;

// Everything one run of the setup program works on, made once at its start and
// passed down by reference: the run's context, the command line's switches, the
// status bar of the copy, the pages the run shows and the wizard's state.
struct SetupRun {
  RunContext run;
  CommandSwitches switches;
  StatusBar status;
  FormsRunPages pages{run};
  WizardContext wizard{run, pages, {}, {}};
};

// The digest the stamp gives the package, made the package's digest in `run` so that
// the check at start holds the package against it. Nothing for an empty stamp; a
// damaged one is a PackageFault naming the setup executable.
void AdoptProgramStamp(RunContext& run);

// The program entry: start-up console, work drive, resume check, self-extraction,
// then the wizard's event loop. Never returns; ends through EndProgram.
[[noreturn]] void SetupMain();

// Pages, appearance and welcome banner, the handlers bound to `setup`; the work-drive
// probe (C to Z, errors trapped) that sets the package's path; the proposed directory
// on the directory page. Ends the program with the privilege text when no drive is
// writable.
void InitializeSetup(SetupRun& setup);

}  // namespace kv
