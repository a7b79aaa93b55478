#pragma once
// The hand-off of an upgrade to the settings-migration tool, which migrates the
// settings of the installation the StateFile names and starts the setup program
// again, to resume from the StateFile.
#include "shared/state_file.h"

namespace kv {

// Copies KVUPD.EXE and the installation's parameter file (as kvsetup.prm) to the
// work-drive root, commits the run (`state` and `decisions` into the StateFile and its
// record, the last thing before the tool starts) and starts the tool there in the
// setup program's place, with the work drive as its argument. The package file and the
// StateFile stay for the resumed run, which removes the two copies. Should the tool not
// start, the host removes the StateFile, the record, both copies and the package file,
// says that nothing was migrated or installed, and ends with status 2. Should it start
// and end with a status other than 0, or its end not be known, the host says how it
// ended, that nothing of the new release was installed, that the settings may have
// been changed in part and where the copy of them is, removes the other work files
// and keeps that copy, and ends with the tool's status (2 when its end is not known).
[[noreturn]] void HandOffToMigrationTool(RunContext& run, const SetupState& state, const RunDecisions& decisions);

}  // namespace kv
