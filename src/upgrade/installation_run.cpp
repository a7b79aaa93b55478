#include "upgrade/installation_run.h"

#include <algorithm>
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
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/message_box.h"
#include "shared/own_files.h"
#include "shared/run_state.h"
#include "upgrade/installation_checks.h"

namespace kv {

namespace {

// The target directory with every missing level; one that exists stays.
void MakeTargetDirectory(const TargetDir& target) {
  DosFiles& files = *Sys().files;
  const std::string dir = target.WithoutBackslash();
  if (files.IsDirectory(dir)) return;
  std::size_t at = dir.size() > 2 && dir[1] == ':' ? 3 : 1;
  while (at <= dir.size()) {
    const std::size_t end = std::min(dir.find('\\', at), dir.size());
    const std::string level = dir.substr(0, end);
    if (!files.IsDirectory(level)) files.MakeDirectory(level);
    at = end + 1;
  }
}

// The directory the user agreed to create, with every missing level. A drive that
// refuses, or a file in the way, is said before anything is copied, so that the user
// can choose another; false then.
bool CreateTargetDir(const TargetDir& target) {
  try {
    MakeTargetDirectory(target);
  } catch (const DosError& error) {
    // Made since the directory page looked: it is there, which is all that was asked.
    if (Sys().files->IsDirectory(target.WithoutBackslash())) return true;
    ShowMessage("The directory " + target.WithoutBackslash() + " cannot be created (" + error.reason() +
                    "). Please choose another directory.",
                forms::kMsgOk, "Error");
    return false;
  }
  return true;
}

// An Error box naming the drive, the room needed and the room free when the copy
// would not fit; false then.
bool HasRoom(const SetupAnswers& answers, const TargetDir& target) {
  const std::optional<RoomShortage> shortage = CheckRoomFor(answers, target);
  if (!shortage) return true;
  ShowMessage(RoomShortageMessage(*shortage), forms::kMsgOk, "Error");
  return false;
}

// An Error box naming the file when a chosen entry would take the place of one of
// the setup's own work files (an installation into the work-drive root); false then.
bool SparesTheWorkFiles(const SetupAnswers& answers, const TargetDir& target) {
  const std::vector<PackageEntry> entries = ReadCheckedPackage().entries;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!answers.Installs(entries[i].name.front())) continue;
    const std::string storedName = entries[i].name.substr(1);
    if (const std::optional<std::string> workFile = WorkFileReplacedBy(target, storedName)) {
      ShowMessage("The release file " + storedName + " would replace the Setup Wizard's own file " + *workFile +
                      ". Please choose another directory.",
                  forms::kMsgOk, "Error");
      return false;
    }
  }
  return true;
}

}  // namespace

RunStop RunInstallation(EntryMode mode, const InstallationOrder& order, InstallationPages& pages) {
  const TargetDir& target = order.setup.targetDir;
  SetupAnswers answers = order.setup.answers;
  pages.ClearWarnings();
  pages.ShowInstallingPage();
  SetUpInstallingPage(pages);

  if (mode == EntryMode::kReadyToCopy && order.CreateDirFlag == 1 && !CreateTargetDir(target)) {
    pages.ShowDirectoryPage();
    return {RunStop::Page::kDirectory, answers};
  }
  // The room is looked at before anything is written (the new directory, if any, is
  // made first: a drive that refuses it says why better than a count of bytes); the
  // main program off after the checks only makes more.
  if (mode != EntryMode::kResumed && (!SparesTheWorkFiles(answers, target) || !HasRoom(answers, target))) {
    pages.ShowDirectoryPage();
    return {RunStop::Page::kDirectory, answers};
  }
  if (mode == EntryMode::kReadyToCopy) {
    const CheckRun checks = CheckExistingInstallation(answers, target, pages);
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
    decisions = order.decisions.value_or(RunDecisions{false, answers.mainProgram && installedMailer, {}});
  } else {
    decisions.prepareDirectory = mode == EntryMode::kReadyToCopy && !hasParameterFile;
    decisions.removeStaleFiles = answers.mainProgram && installedMailer;
    // The resumed run installs from the package this run checked, or from none.
    decisions.packageDigest = PackageDigest;
    const SetupState committed{target, order.setup.currentDrive, answers};
    if (hasParameterFile) HandOffToMigrationTool(committed, decisions);
    CommitInstallation(committed, decisions);
  }
  if (decisions.prepareDirectory) {
    // A resumed run finds the directory as the cut-off run left it: made again where
    // it is missing.
    if (mode == EntryMode::kResumed) MakeTargetDirectory(target);
    PrepareDirectory(target, pages);
  }
  if (decisions.removeStaleFiles) RemoveStaleFiles(target);
  CopyComponents(answers, target, pages);
}

}  // namespace kv
