#include "run/installation_run.h"

#include <optional>
#include <string>
#include <vector>

#include "install/component_copy.h"
#include "install/directory_preparation.h"
#include "install/installation_pages.h"
#include "install/migration_handoff.h"
#include "install/room_check.h"
#include "package/package_reader.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "run/installation_checks.h"
#include "shared/dos_path_check.h"
#include "shared/durable_run.h"
#include "shared/run_context.h"
#include "shared/run_end.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// The target directory as the run finds it before it commits: there, or missing
// with every level such that it can be made, when the user agreed to create it.
// Nothing is made here: the levels are made once the run is committed, so that a
// run that stops before (no room, Cancel on the warnings page) leaves no empty
// folders. Said in an Error box otherwise, so that the user can choose another;
// false then.
bool TargetDirUsable(const TargetDir& target, std::int16_t CreateDirFlag, UserBoxes& boxes) {
  const DirectoryPlace place = InspectDirectoryPlace(target);
  std::string problem = place.what;
  if (problem.empty() && !place.exists && CreateDirFlag != 1) problem = target.WithoutBackslash() + " does not exist";
  if (problem.empty()) return true;
  boxes.ShowError("The directory " + target.WithoutBackslash() + " cannot be " + (place.exists ? "used" : "created") +
                  ": " + problem + ". Please choose another directory.");
  return false;
}

// An Error box naming the drive, the room needed and the room free when the copy
// would not fit; false then.
bool HasRoom(const PackageFile& package, const SetupAnswers& answers, const TargetDir& target, bool makesSubdirectories,
             UserBoxes& boxes) {
  const std::optional<RoomShortage> shortage = CheckRoomFor(package, answers, target, makesSubdirectories);
  if (!shortage) return true;
  boxes.ShowError(RoomShortageMessage(*shortage));
  return false;
}

// An Error box naming the file when a chosen entry would take the place of one of
// the setup's own work files (an installation into the work-drive root); false then.
bool SparesTheWorkFiles(const RunContext& run, const SetupAnswers& answers, const TargetDir& target, UserBoxes& boxes) {
  const std::vector<PackageEntry> entries = ReadCheckedPackage(run.package).entries;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!answers.Installs(entries[i].name.front())) continue;
    const std::string storedName = entries[i].name.substr(1);
    if (const std::optional<std::string> workFile = WorkFileReplacedBy(run, target, storedName)) {
      boxes.ShowError("The release file " + storedName + " would replace the Setup Wizard's own file " + *workFile +
                      ". Please choose another directory.");
      return false;
    }
  }
  return true;
}

}  // namespace

RunStop RunInstallation(RunContext& run, EntryMode mode, const InstallationOrder& order, InstallationPages& pages) {
  const TargetDir& target = order.setup.targetDir;
  SetupAnswers answers = order.setup.answers;
  pages.ClearWarnings();
  pages.ShowInstallingPage();
  SetUpInstallingPage(pages);

  // Before anything is written: the directory, whether the release spares the work
  // files, and the room. A resumed run has looked at all this before it showed this
  // page, and ends there rather than going back to a page it never showed.
  if (mode != EntryMode::kResumed) {
    const bool makesSubdirectories =
        mode == EntryMode::kReadyToCopy && !Sys().files->Exists(target.Path("KORVANE.PRM"));
    if (!TargetDirUsable(target, order.CreateDirFlag, pages) || !SparesTheWorkFiles(run, answers, target, pages) ||
        !HasRoom(run.package, answers, target, makesSubdirectories, pages)) {
      return {RunStop::Page::kDirectory, answers};
    }
  }
  if (mode == EntryMode::kReadyToCopy) {
    const CheckRun checks = CheckExistingInstallation(run, answers, target, pages);
    // Without a parameter file the old settings cannot be carried over: the main
    // program files are not installed over them.
    if (checks.noParameterFile) answers.mainProgram = false;
    if (checks.LastWarning != 0 && answers.showIssues) {
      pages.ShowWarningsPage();
      return {RunStop::Page::kWarnings, answers};
    }
  }

  pages.MarkTask(InstallTask::kMigrateSettings);
  DosFiles& files = *Sys().files;
  const bool hasParameterFile = files.Exists(target.Path("KORVANE.PRM"));
  const bool installedMailer = files.Exists(target.Path("KV.EXE"));
  RunDecisions decisions;
  if (mode == EntryMode::kResumed) {
    decisions = order.decisions.value_or(RunDecisions{false, answers.mainProgram && installedMailer, {}, {}});
  } else {
    decisions.prepareDirectory = mode == EntryMode::kReadyToCopy && !hasParameterFile;
    decisions.removeStaleFiles = answers.mainProgram && installedMailer;
    // The resumed run installs from the package this run checked, or from none.
    decisions.packageDigest = run.package.digest;
    const SetupState committed{target, order.setup.currentDrive, answers};
    if (hasParameterFile) HandOffToMigrationTool(run, committed, decisions);
    CommitInstallation(run, committed, decisions);
    MakeCommitDurable(run);
  }
  // Committed: a failure from here on keeps the StateFile, and the next start
  // completes the installation, which the user is told with the error.
  try {
    // A resumed run finds the directory as the cut-off run left it: whatever is
    // missing is made again.
    if (decisions.prepareDirectory) PrepareDirectory(run, target, pages);
    if (decisions.removeStaleFiles) RemoveStaleFiles(run, target, answers, pages);
    CopyComponents(run, answers, target, pages);
  } catch (const PackageFault& fault) {
    ReleaseFileError(run, pages, fault.what(), UnfinishedInstallationAdvice(run, target));
  } catch (const DosError& error) {
    EndWithErrorBox(run, pages, error.what(), error.what(), UnfinishedInstallationAdvice(run, target));
  }
}

}  // namespace kv
