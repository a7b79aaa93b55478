#pragma once
#include "startup/setup_program_mark.h"

namespace kv {

// The running program's stamp (setup_program_mark.h), set by its entry before
// SetupMain; empty in an unstamped program, and in tests that set none.
extern PackageStamp ProgramStamp;

// The digest the stamp gives the package, made PackageDigest so that the check at
// start holds the package against it. Nothing for an empty stamp; a damaged one is a
// PackageFault naming the setup executable.
void AdoptProgramStamp();

// The program entry: start-up console, work drive, resume check, self-extraction,
// then the wizard's event loop. Never returns; ends through EndProgram.
[[noreturn]] void SetupMain();

// Pages, appearance and welcome banner; the work-drive probe (C to Z, errors trapped)
// that sets PackagePath; the proposed directory on the directory page. Ends the
// program with the privilege text when no drive is writable.
void InitializeSetup();

}  // namespace kv
