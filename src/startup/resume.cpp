#include "startup/resume.h"

#include <optional>
#include <string>
#include <vector>

#include "install/room_check.h"
#include "package/package_format.h"
#include "package/package_integrity.h"
#include "package/package_reader.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "run/installation_run.h"
#include "shared/dos_path_check.h"
#include "shared/run_end.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/unattended.h"
#include "shared/state_file.h"
#include "shared/work_files.h"
#include "startup/self_extract.h"
#include "startup/setup_main.h"
#include "startup/startup_console.h"
#include "wizard/run_pages.h"
#include "wizard/unattended_run.h"

namespace kv {

namespace {

// No console is drawn on this path, so these are plain console lines.
[[noreturn]] void CannotResume(const RunContext& run, const std::string& what) {
  PrintText(what, true);
  try {
    DeleteStateFiles(run);
    PrintText("The interrupted installation cannot be resumed; the file has been deleted,", true);
    PrintText("so the next start of the Setup Wizard begins afresh.", true);
  } catch (const DosError& error) {
    PrintText("The interrupted installation cannot be resumed, and the file cannot be deleted:", true);
    PrintText(std::string(error.what()) + ". Delete it, then start the Setup Wizard again.", true);
  }
  EndProgram(1);
}

// The whole file is checked before any value is taken, so a broken one never
// resumes with half its answers.
SetupState ReadUsableStateFile(const RunContext& run) {
  try {
    return ReadStateFile(run);
  } catch (const StateFileFault& fault) {
    CannotResume(run, fault.what());
  }
}

// The finish must be able to delete the StateFile, or every later start would resume
// again: a read-only one is refused before anything is installed, and left as it is.
void RequireDeletableStateFile(const RunContext& run) {
  DosFiles& files = *Sys().files;
  try {
    files.Close(files.Open(run.StateFilePath(), OpenMode::kAppend));
  } catch (const DosError& error) {
    PrintText("The interrupted installation is not resumed: its resume file cannot be deleted.", true);
    PrintText(std::string(error.what()) + ".", true);
    PrintText("Make the file writable, then start the Setup Wizard again.", true);
    EndProgram(1);
  }
}

// What to do about what stands in the way of the installation directory.
std::string FixFor(const DirectoryPlace& place, const TargetDir& target) {
  switch (place.fault) {
    case DirectoryPlace::Fault::kNoDrive: return "Make drive " + place.where + " available again";
    case DirectoryPlace::Fault::kInTheWay: return "Move or rename " + place.where;
    case DirectoryPlace::Fault::kNotWritable: return "Make " + place.where + " writable";
    case DirectoryPlace::Fault::kNone: break;
  }
  return "Put the directory " + target.WithoutBackslash() + " back";
}

// The installation directory as the resumed run needs it, looked at before anything
// changes: there, or missing where the run makes it (a new installation cut off
// before its directory was made), on a drive that is there. A fault of the world, not
// of the file: the StateFile stays for the start after it has been mended.
void RequireReachableTarget(const RunContext& run, const SetupState& state,
                            const std::optional<RunDecisions>& decisions) {
  const TargetDir& target = state.targetDir;
  const DirectoryPlace place = InspectDirectoryPlace(target);
  const bool makesIt = decisions && decisions->prepareDirectory;
  std::string what = place.what;
  if (what.empty() && !place.exists && !makesIt) what = target.WithoutBackslash() + " does not exist";
  if (what.empty()) return;
  PrintText("The interrupted installation into " + target.WithBackslash() + " is not resumed:", true);
  PrintText(what + ".", true);
  PrintText(FixFor(place, target) + ", then start the Setup Wizard again. To start over", true);
  PrintText("instead, delete " + run.StateFilePath() + " first.", true);
  EndProgram(1);
}

// The room the rest of the run takes, as the first run looked at it, with what the
// cut-off run has already copied counted as there.
void RequireRoom(SetupRun& setup, const SetupState& state, const std::optional<RunDecisions>& decisions,
                 const std::vector<std::string>& advice) {
  const bool makesSubdirectories = decisions && decisions->prepareDirectory;
  const std::optional<RoomShortage> shortage = CheckRoomFor(setup.run.package, state.answers, state.targetDir, makesSubdirectories);
  if (!shortage) return;
  const std::string message = RoomShortageMessage(*shortage);
  EndWithErrorBox(setup.run, setup.pages, message, message, advice);
}

// The package file the first run left, checked before anything changes. A missing or
// damaged one is copied out of the setup executable again when that is in the current
// folder (the migration tool starts the setup from there); without it, the
// release-file error, and the StateFile stays for a start that has it.
void RequireUsablePackage(SetupRun& setup, const SetupState& state) {
  try {
    setup.run.package.digest = VerifyPackageFile(setup.run.package);
    return;
  } catch (const PackageFault&) {
    if (!Sys().files->Exists(work_file::kSetupExecutable)) throw;
  }
  // The copy checks the header and every entry on its way.
  DrawStartupConsole();
  CopyReleasePackage(setup.run, setup.status, UnfinishedInstallationAdvice(setup.run, state.targetDir));
}

}  // namespace

void ResumeFromStateFile(SetupRun& setup) {
  DosFiles& files = *Sys().files;
  RunContext& run = setup.run;
  const SetupState state = ReadUsableStateFile(run);
  // A record cut short or damaged is as good as none: the run then decides as the
  // directory is, which comes to the same end.
  const std::optional<RunDecisions> decisions = ReadRunDecisions(run);
  // The second run of an upgrade goes on as the first: unattended, no box waits; and
  // the same log. Answers and a log given to this start are in force already.
  if (decisions && decisions->secondRun) {
    const RunDecisions::SecondRun& second = *decisions->secondRun;
    if (second.unattended && !run.unattended.active) {
      run.unattended.active = true;
      run.unattended.startMailer = second.startMailer;
    }
    if (run.logFile.empty()) run.logFile = second.logFile;
  }
  LogLine(run, "completing the installation into " + state.targetDir.WithoutBackslash());
  RequireDeletableStateFile(run);
  RequireReachableTarget(run, state, decisions);
  // The package the interrupted run checked, whatever the program's stamp says: its
  // files are the ones half installed. A record without a digest leaves the stamp's.
  if (decisions && decisions->packageDigest) run.package.digest = decisions->packageDigest;
  try {
    RequireUsablePackage(setup, state);
    RequireRoom(setup, state, decisions, UnfinishedInstallationAdvice(run, state.targetDir));
    // The tool's copy is there when this run follows the migration tool, which has
    // ended well, so the settings' copy from before it is no longer needed. Without
    // the tool's copy, a settings' copy is that of an earlier upgrade whose tool did
    // not end well, kept for the user. The settings' copy goes first: a run cut off
    // between the two finds the tool's copy still there.
    if (files.Exists(run.WorkFilePath(work_file::kMigrationTool))) {
      DeleteIfPresent(files, run.WorkFilePath(work_file::kSettingsCopy));
      files.Delete(run.WorkFilePath(work_file::kMigrationTool));
    }

    // The installing page is the first thing this run shows, and a page shows only
    // inside the forms display. No other page shows on this path, so the answers go
    // to the run alone and no control needs them.
    forms::EnterFormsDisplay();
    SayCompletingInstallation(state.targetDir);
    RunInstallation(run, EntryMode::kResumed, InstallationOrder{state, 0, decisions}, setup.pages);
  } catch (const PackageFault& fault) {
    ReleaseFileError(run, setup.pages, fault.what(), UnfinishedInstallationAdvice(run, state.targetDir));
  } catch (const DosError& error) {
    EndWithErrorBox(run, setup.pages, error.what(), error.what(), UnfinishedInstallationAdvice(run, state.targetDir));
  }
  if (setup.wizard.answers) AnswerWizardPages(setup.wizard);
  forms::RunEventLoop();
}

}  // namespace kv
