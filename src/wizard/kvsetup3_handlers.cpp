// The directory page's Next: where to install, whether to create it, and whether an
// installation is already there.
#include <string>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/run_state.h"
#include "wizard/wizard_handlers.h"

namespace kv {

namespace {

constexpr const char* kProbeName = "TEST.$$$";

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Creates the probe file and closes it at once. A directory that is missing or
// refuses writing makes this fail; that is only found out by looking for the file.
void WriteProbe(DosFiles& files, const std::string& path) {
  try {
    OpenDosFile probe(files, path, OpenMode::kOutput);
    probe.Close();
  } catch (const DosError&) {
  }
}

void GoOn(const char* page) {
  forms::HidePage("Kvsetup3");
  forms::ShowPage(page);
}

}  // namespace

void CheckDirectory() {
  DosFiles& files = *Sys().files;
  CurrentDrive = files.CurrentDrive();
  TargetDir = WithoutTrailingBlanks(forms::GetText("Kvsetup3", "InstallDir"));
  if (TargetDir.empty()) {
    ShowMessage("You must enter a directory to install or upgrade.", forms::kMsgOk, "Error");
    CreateDirFlag = 0;
    return;
  }
  if (TargetDir.back() != '\\') TargetDir += '\\';

  const std::string probe = TargetDir + kProbeName;
  WriteProbe(files, probe);
  if (!files.Exists(probe)) {
    if (ShowMessage("That directory doesn't exist. Create it?", forms::kMsgYesNo, "Installation") ==
        forms::kResultYes) {
      CreateDirFlag = 1;
      GoOn("Kvsetupi");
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
  CreateDirFlag = 0;
  if (files.Exists(TargetDir + "KV.EXE") && files.Exists(TargetDir + "KORVANE.PRM")) {
    GoOn("kvsetupu");
  } else {
    GoOn("Kvsetupi");
  }
}

}  // namespace kv
