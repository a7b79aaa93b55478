#include "install/migration_handoff.h"

#include <string>

#include "package/extract_entry.h"
#include "platform/service_point.h"
#include "shared/durable_run.h"
#include "shared/run_state.h"
#include "shared/work_files.h"

namespace kv {

void HandOffToMigrationTool(const SetupState& state, const RunDecisions& decisions) {
  ExtractPackageEntry(work_file::kMigrationToolEntry, WorkDriveRoot());
  CommitInstallation(state, decisions);
  MakeCommitDurable();

  // A DOS migration tool runs in DOSBox, where it cannot start this program again
  // itself: the host does, once the tool has ended well and the StateFile is still
  // there. A tool that failed has migrated nothing, and nothing here has changed yet:
  // its run is undone, the StateFile first, so that the next start shows the wizard.
  AfterDosProgram after;
  after.whenExists = StateFilePath();
  after.thenStart = std::string(work_file::kSetupExecutable);
  after.deleteOnFailure = {StateFilePath(), WorkFilePath(work_file::kDecisionRecord),
                           WorkFilePath(work_file::kMigrationTool), PackagePath};
  after.failureLines = {
      "The settings were not migrated, and nothing was installed in " + state.targetDir.WithBackslash() + ".",
      "Start " + std::string(work_file::kSetupExecutable) + " again to try the upgrade once more."};
  Sys().program->StartInPlace(WorkFilePath(work_file::kMigrationTool), WorkDrive(), after);
  EndProgram(2);  // not reached: a start in our place never comes back
}

}  // namespace kv
