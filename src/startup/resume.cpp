#include "startup/resume.h"

#include <string>
#include <vector>

#include "package/package_format.h"
#include "package/package_integrity.h"
#include "package/package_reader.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "shared/run_end.h"
#include "shared/run_state.h"
#include "shared/state_file.h"
#include "shared/work_files.h"
#include "startup/self_extract.h"
#include "startup/setup_main.h"
#include "startup/startup_console.h"
#include "upgrade/installation_run.h"
#include "wizard/run_pages.h"

namespace kv {

namespace {

// No console is drawn on this path, so these are plain console lines.
[[noreturn]] void CannotResume(const std::string& what) {
  PrintText(what, true);
  try {
    DeleteStateFiles();
    PrintText("The interrupted installation cannot be resumed; the file has been deleted,", true);
    PrintText("so the next start of the Setup Wizard begins afresh.", true);
  } catch (const DosError& error) {
    PrintText("The interrupted installation cannot be resumed, and the file cannot be deleted:", true);
    PrintText(std::string(error.what()) + ". Delete it, then start the Setup Wizard again.", true);
  }
  EndProgram(1);
}

// The whole file is checked before any value is taken, so a broken one never
// resumes with half its answers; the record beside it likewise.
SetupState ReadUsableStateFile() {
  try {
    return ReadStateFile();
  } catch (const StateFileFault& fault) {
    CannotResume(fault.what());
  }
}

std::optional<RunDecisions> ReadUsableDecisions() {
  try {
    return ReadRunDecisions();
  } catch (const StateFileFault& fault) {
    CannotResume(fault.what());
  }
}

// The finish must be able to delete the StateFile, or every later start would resume
// again: a read-only one is refused before anything is installed, and left as it is.
void RequireDeletableStateFile() {
  DosFiles& files = *Sys().files;
  try {
    files.Close(files.Open(StateFilePath(), OpenMode::kAppend));
  } catch (const DosError& error) {
    PrintText("The interrupted installation is not resumed: its resume file cannot be deleted.", true);
    PrintText(std::string(error.what()) + ".", true);
    PrintText("Make the file writable, then start the Setup Wizard again.", true);
    EndProgram(1);
  }
}

// The package file the first run left, checked before anything changes. A missing or
// damaged one is copied out of the setup executable again when that is in the current
// folder (the migration tool starts the setup from there); without it, the
// release-file error, and the StateFile stays for a start that has it.
void RequireUsablePackage() {
  try {
    PackageDigest = VerifyPackageFile(PackagePath);
    return;
  } catch (const PackageFault&) {
    if (!Sys().files->Exists(work_file::kSetupExecutable)) throw;
  }
  // The copy checks the header and every entry on its way.
  DrawStartupConsole();
  CopyReleasePackage();
}

// What a resumed run that failed leaves: its StateFile, so that the next start goes
// on with it, and the user is told so and how to start over instead.
std::vector<std::string> ResumeAdvice(const SetupState& state) {
  return {"The installation into " + state.targetDir.WithBackslash() + " is not complete.",
          "The next start of the Setup Wizard completes it. To start over instead, delete",
          StateFilePath() + " first; an upgrade then migrates the settings again."};
}

}  // namespace

void ResumeFromStateFile() {
  DosFiles& files = *Sys().files;
  const SetupState state = ReadUsableStateFile();
  const std::optional<RunDecisions> decisions = ReadUsableDecisions();
  RequireDeletableStateFile();
  // The package the interrupted run checked, whatever the program's stamp says: its
  // files are the ones half installed. A record without a digest leaves the stamp's.
  if (decisions && decisions->packageDigest) PackageDigest = decisions->packageDigest;
  try {
    RequireUsablePackage();
    DeleteIfPresent(files, WorkFilePath(work_file::kMigrationTool));

    // The installing page is the first thing this run shows, and a page shows only
    // inside the forms display. No other page shows on this path, so the answers go
    // to the run alone and no control needs them.
    forms::EnterFormsDisplay();
    RunInstallation(EntryMode::kResumed, InstallationOrder{state, 0, decisions}, RunPages());
  } catch (const PackageFault& fault) {
    ReleaseFileError(fault.what(), ResumeAdvice(state));
  } catch (const DosError& error) {
    EndWithErrorBox(error.what(), error.what(), ResumeAdvice(state));
  }
  forms::RunEventLoop();
}

}  // namespace kv
