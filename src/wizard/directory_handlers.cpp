// The directory page's Next: where to install, whether to create it, and whether an
// installation is already there.
#include <optional>
#include <string>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/dos_path_check.h"
#include "shared/work_files.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"
#include "wizard/wizard_state.h"

namespace kv {

// A paste into the directory field stops where the page would refuse the name.
static_assert(forms::kPastedTextLimit == LongestInstallDirText());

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

// An existing directory: the upgrade page for an installation of the mailer, else the
// choice of what to install.
void GoOnFrom(const TargetDir& target) {
  DosFiles& files = *Sys().files;
  if (files.Exists(target.Path("KV.EXE")) && files.Exists(target.Path("KORVANE.PRM"))) {
    GoOn(page_name::kUpgrade);
  } else {
    GoOn(page_name::kSetupType);
  }
}

// "The directory C:\X cannot be created: ..." for the Error box: what stands in the
// way of the chosen directory, said before anything is offered or made.
std::string PlaceFaultMessage(const TargetDir& target, const DirectoryPlace& place) {
  std::string message;
  if (place.fault == DirectoryPlace::Fault::kNotWritable && place.exists) {
    message = "The directory " + target.WithoutBackslash() + " cannot be written to (" + place.reason + ").";
  } else if (place.fault == DirectoryPlace::Fault::kNoDrive) {
    message = "The directory " + target.WithoutBackslash() + " cannot be used: " + place.what + ".";
  } else {
    message = "The directory " + target.WithoutBackslash() + " cannot be created: " + place.what + ".";
  }
  return message + " Please choose another directory.";
}

}  // namespace

void CheckDirectory(WizardContext& context) {
  DosFiles& files = *Sys().files;
  WizardState& wizard = context.state;
  wizard.CurrentDrive = files.CurrentDrive();
  wizard.typeChosen = std::nullopt;
  wizard.upgradeChosen = false;
  wizard.findingsContinued = false;
  const std::optional<TargetDir> typed =
      TargetDir::FromField(forms::GetText(page_name::kDirectory, control_name::kInstallDir));
  wizard.targetDir = std::nullopt;
  if (!typed) {
    ShowMessage(context, "You must enter a directory to install or upgrade.", forms::kMsgOk, "Error");
    wizard.CreateDirFlag = 0;
    return;
  }
  // The name as DOS would take it, before anything is looked at or offered: a name
  // the drive would refuse is better said now than three pages later.
  const InstallDirText resolved = ResolveInstallDir(typed->WithBackslash());
  if (!resolved.dir) {
    ShowMessage(context, "The directory " + typed->WithoutBackslash() + " cannot be used: " + resolved.fault +
                    ". Please choose another directory.",
                forms::kMsgOk, "Error");
    return;
  }
  // "C:\A\..\B" is C:\B from here on: the run makes, and the mailer is told, that.
  wizard.targetDir = resolved.dir;
  const TargetDir& target = *wizard.targetDir;

  const DirectoryPlace place = InspectDirectoryPlace(target);
  if (place.fault != DirectoryPlace::Fault::kNone) {
    ShowMessage(context, PlaceFaultMessage(target, place), forms::kMsgOk, "Error");
    return;
  }
  if (!place.exists) {
    // Every missing level can be made; the run makes them once it is committed, so
    // that a run that stops before leaves no empty folders.
    if (ShowMessage(context, "That directory doesn't exist. Create it?", forms::kMsgYesNo, "Installation") ==
        forms::kResultYes) {
      wizard.CreateDirFlag = 1;
      GoOn(page_name::kSetupType);
    }
    return;
  }

  // The directory is there and takes files; the probe is made and removed all the
  // same. Something of the probe's name that is no file (a folder TEST.$$$) keeps the
  // probe from being made, which says nothing about the directory.
  const std::string probe = target.Path(work_file::kDirectoryProbe);
  WriteProbe(files, probe);
  if (!files.Exists(probe)) {
    wizard.CreateDirFlag = 0;
    GoOnFrom(target);
    return;
  }

  // A read-only probe file left in the directory cannot be deleted; say so and let
  // the user deal with it rather than end the run on an error.
  try {
    files.Delete(probe);
  } catch (const DosError& error) {
    ShowMessage(context, std::string("The Setup Wizard cannot use that directory. ") + error.what() + ".", forms::kMsgOk,
                "Error");
    return;
  }
  wizard.CreateDirFlag = 0;
  GoOnFrom(target);
}

}  // namespace kv
