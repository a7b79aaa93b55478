// The directory page's Next: where to install, whether to create it, and whether an
// installation is already there.
#include <string>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/work_files.h"
#include "wizard/page_names.h"
#include "wizard/wizard_handlers.h"
#include "wizard/wizard_state.h"

namespace kv {

namespace {

// Creates the probe file and closes it at once. A directory that is missing or
// refuses writing makes this fail; that is only found out by looking for the file.
void WriteProbe(DosFiles& files, const std::string& path) {
  try {
    OpenDosFile probe(files, path, OpenMode::kOutput, kMadeAnew);
    probe.Close();
  } catch (const DosError&) {
  }
}

void GoOn(const char* page) {
  forms::HidePage(page_name::kDirectory);
  forms::ShowPage(page);
}

}  // namespace

void CheckDirectory() {
  DosFiles& files = *Sys().files;
  WizardState& wizard = Wizard();
  wizard.CurrentDrive = files.CurrentDrive();
  wizard.targetDir = TargetDir::FromField(forms::GetText(page_name::kDirectory, "InstallDir"));
  if (!wizard.targetDir) {
    ShowMessage("You must enter a directory to install or upgrade.", forms::kMsgOk, "Error");
    wizard.CreateDirFlag = 0;
    return;
  }
  const TargetDir& target = *wizard.targetDir;

  const std::string probe = target.Path(work_file::kDirectoryProbe);
  WriteProbe(files, probe);
  if (!files.Exists(probe) && files.IsDirectory(target.WithBackslash())) {
    // There, but it takes no file: creating it would not help, and the copy would
    // fail later. Said with why, and the page stays for another choice.
    try {
      files.RequireWritableDirectory(target.WithBackslash());
    } catch (const DosError& error) {
      ShowMessage("The directory " + target.WithoutBackslash() + " cannot be written to (" + error.reason() +
                      "). Please choose another directory.",
                  forms::kMsgOk, "Error");
      return;
    }
  }
  if (!files.Exists(probe)) {
    if (ShowMessage("That directory doesn't exist. Create it?", forms::kMsgYesNo, "Installation") ==
        forms::kResultYes) {
      wizard.CreateDirFlag = 1;
      GoOn(page_name::kSetupType);
    }
    return;
  }

  // A read-only probe file left in the directory cannot be deleted; say so and let
  // the user deal with it rather than end the run on an error.
  try {
    files.Delete(probe);
  } catch (const DosError& error) {
    ShowMessage(std::string("The Setup Wizard cannot use that directory. ") + error.what() + ".", forms::kMsgOk,
                "Error");
    return;
  }
  wizard.CreateDirFlag = 0;
  if (files.Exists(target.Path("KV.EXE")) && files.Exists(target.Path("KORVANE.PRM"))) {
    GoOn(page_name::kUpgrade);
  } else {
    GoOn(page_name::kSetupType);
  }
}

}  // namespace kv
