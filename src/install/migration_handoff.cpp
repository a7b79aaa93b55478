#include "install/migration_handoff.h"

#include <string>

#include "package/block_copy.h"
#include "package/extract_entry.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/durable_run.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// The parameter file as it is now, whole, to the work-drive root; a copy that fails
// half-way leaves none.
void CopySettings(const std::string& parameterFile, const std::string& copyPath) {
  DosFiles& files = *Sys().files;
  OpenDosFile source(files, parameterFile, OpenMode::kBinary);
  const std::int64_t length = files.Length(source.get());
  PendingOutput output(files, copyPath);
  OpenDosFile copy(files, copyPath, OpenMode::kBinary, kMadeAnew);
  BlockCopy(files, {source.get(), parameterFile, 1}, copy.get(), length);
  copy.Close();
  source.Close();
  output.Keep();
}

}  // namespace

void HandOffToMigrationTool(RunContext& run, const SetupState& state, const RunDecisions& decisions) {
  const std::string parameterFile = state.targetDir.Path("KORVANE.PRM");
  const std::string settingsCopy = run.WorkFilePath(work_file::kSettingsCopy);
  const std::string setupExecutable(work_file::kSetupExecutable);
  ExtractPackageEntry(run, work_file::kMigrationToolEntry, run.WorkDriveRoot());
  CopySettings(parameterFile, settingsCopy);
  CommitInstallation(run, state, decisions);
  MakeCommitDurable(run);

  // A DOS migration tool runs in DOSBox, where it cannot start this program again
  // itself: the host does, once the tool has ended well and the StateFile is still
  // there. Nothing of the new release is installed before the tool has ended well, so
  // when it has not, its run is undone, the StateFile first, and the next start shows
  // the wizard. A tool that never started changed nothing; one that started may have
  // changed the settings in part, and the copy of them as they were stays for the user.
  AfterDosProgram after;
  after.whenExists = run.StateFilePath();
  after.thenStart = setupExecutable;
  std::vector<std::string> runFiles;
  for (auto name = work_file::kRunFiles.rbegin(); name != work_file::kRunFiles.rend(); ++name) {
    runFiles.push_back(run.WorkFilePath(*name));
  }
  after.notStarted.deletes = runFiles;
  after.notStarted.deletes.insert(after.notStarted.deletes.end() - 1, settingsCopy);
  after.notStarted.lines = {
      "The settings were not migrated, and nothing was installed in " + state.targetDir.WithBackslash() + ".",
      "Start " + setupExecutable + " again to try the upgrade once more."};
  after.failed.deletes = runFiles;
  after.failed.lines = {
      "Nothing of the new release was installed in " + state.targetDir.WithBackslash() + ".",
      "The settings in " + parameterFile + " may have been changed in part.",
      "The parameter file as it was before is kept as " + settingsCopy + ".",
      "Copy it back to " + parameterFile + ", then start " + setupExecutable + " again to try the upgrade once more."};
  LogLine(run, "handing over to the migration tool " + run.WorkFilePath(work_file::kMigrationTool) +
          ", which starts the setup again");
  Sys().program->StartInPlace(run.WorkFilePath(work_file::kMigrationTool), run.WorkDrive(), after);
  EndProgram(2);  // not reached: a start in our place never comes back
}

}  // namespace kv
