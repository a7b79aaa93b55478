#include "upgrade/installation_run.h"

#include <string>

#include "install/component_copy.h"
#include "install/directory_preparation.h"
#include "install/installing_page.h"
#include "install/migration_handoff.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/message_box.h"
#include "shared/run_state.h"
#include "upgrade/installation_checks.h"

namespace kv {

namespace {

// A directory DOS knows that is no normal file.
bool IsDirectory(DosFiles& files, const std::string& path) {
  try {
    files.HostPathOf(path);
  } catch (const DosError&) {
    return false;
  }
  return !files.Exists(path);
}

// The directory the user agreed to create, TargetDir without its backslash. A parent
// that is missing or a drive that refuses is said before anything is copied, so that
// the user can choose another; false then.
bool CreateTargetDir() {
  DosFiles& files = *Sys().files;
  try {
    files.MakeDirectory(TargetDir);
  } catch (const DosError& error) {
    // Made since the directory page looked: it is there, which is all that was asked.
    if (IsDirectory(files, TargetDir)) return true;
    ShowMessage("The directory " + TargetDir + " cannot be created (" + error.reason() +
                    "). Please choose another directory.",
                forms::kMsgOk, "Error");
    return false;
  }
  return true;
}

// Trailing blanks and one backslash off, the directory made when asked for, one
// backslash back on: "C:\" stays "C:\". False when the directory could not be made.
bool NormaliseTargetDir() {
  while (!TargetDir.empty() && TargetDir.back() == ' ') TargetDir.pop_back();
  if (!TargetDir.empty() && TargetDir.back() == '\\') TargetDir.pop_back();
  const bool ready = CreateDirFlag != 1 || CreateTargetDir();
  TargetDir += '\\';
  return ready;
}

void StopAt(std::string_view page) {
  forms::HidePage(kInstallingPage);
  forms::ShowPage(page);
}

}  // namespace

void RunInstallation(std::int16_t EntryMode) {
  EmptyWarningList();
  forms::HidePage("Kvsetup4");
  forms::ShowPage(kInstallingPage);
  SetUpInstallingPage();

  if (!(EntryMode > 0)) {
    if (!NormaliseTargetDir()) {
      StopAt("Kvsetup3");
      return;
    }
    const CheckRun checks = CheckExistingInstallation();
    if (checks.LastWarning != 0 && forms::GetValue("kvsetupu", "CheckShowIssues") == 1) {
      StopAt(kWarningsPage);
      return;
    }
  }

  SetTaskMark("C3");
  DosFiles& files = *Sys().files;
  if (EntryMode != 2 && files.Exists(TargetDir + "KORVANE.PRM")) HandOffToMigrationTool();
  if (EntryMode == 0 && !files.Exists(TargetDir + "KORVANE.PRM")) PrepareDirectory();
  if (forms::GetValue("Kvsetupo", "CHECK1") == 1 && files.Exists(TargetDir + "KV.EXE")) RemoveStaleFiles();
  CopyComponents();
}

}  // namespace kv
