#include "install/migration_handoff.h"

#include "package/extract_entry.h"
#include "platform/service_point.h"
#include "shared/run_state.h"
#include "shared/work_files.h"

namespace kv {

void HandOffToMigrationTool() {
  ExtractPackageEntry(work_file::kMigrationToolEntry, WorkDriveRoot());
  // A DOS migration tool runs in DOSBox, where it cannot start this program again
  // itself: the host does, when the StateFile is still there once the tool has ended.
  Sys().program->StartInPlace(WorkFilePath(work_file::kMigrationTool), WorkDrive(),
                              AfterDosProgram{StateFilePath(), std::string(work_file::kSetupExecutable)});
  EndProgram(2);  // not reached: a start in our place never comes back
}

}  // namespace kv
