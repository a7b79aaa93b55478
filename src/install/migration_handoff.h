#pragma once
// The hand-off of an upgrade to the settings-migration tool, which migrates the
// settings of the installation the StateFile names and starts the setup program
// again, to resume from the StateFile.
#include "shared/state_file.h"

namespace kv {

// Copies KVUPD.EXE to the work-drive root, commits the run (`state` and `decisions`
// into the StateFile and its record, the last thing before the tool starts) and
// starts the tool there in the setup program's place, with the work drive as its
// argument. The package file and the StateFile stay for the resumed run. Should the
// tool fail or not start, the host removes the StateFile, the record, the tool's copy
// and the package file, says that nothing was installed, and ends with the tool's
// status (2 when it could not start).
[[noreturn]] void HandOffToMigrationTool(const SetupState& state, const RunDecisions& decisions);

}  // namespace kv
