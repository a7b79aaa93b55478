#include "startup/resume.h"

#include <string>

#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "shared/run_state.h"
#include "shared/state_file.h"
#include "shared/work_files.h"
#include "upgrade/installation_run.h"
#include "wizard/run_pages.h"

namespace kv {

namespace {

// No console is drawn on this path, so these are plain console lines.
[[noreturn]] void CannotResume(const std::string& what) {
  DosFiles& files = *Sys().files;
  PrintText(what, true);
  try {
    DeleteIfPresent(files, StateFilePath());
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
SetupState ReadUsableStateFile() {
  try {
    return ReadStateFile();
  } catch (const StateFileFault& fault) {
    CannotResume(fault.what());
  }
}

}  // namespace

void ResumeFromStateFile() {
  DosFiles& files = *Sys().files;
  const SetupState state = ReadUsableStateFile();

  // A StateFile that stays would resume every later start again, and the finish
  // could not delete it after the copy: stop before anything is installed.
  try {
    files.Delete(StateFilePath());
  } catch (const DosError& error) {
    PrintText("The interrupted installation is not resumed: its resume file cannot be deleted.", true);
    PrintText(std::string(error.what()) + ".", true);
    PrintText("Make the file writable, then start the Setup Wizard again.", true);
    EndProgram(1);
  }
  DeleteIfPresent(files, WorkFilePath(work_file::kMigrationTool));

  // The installing page is the first thing this run shows, and a page shows only
  // inside the forms display; no start-up console comes before it.
  // No page but the installing page shows on this path, so the answers go to the run
  // alone and no control needs them.
  forms::EnterFormsDisplay();
  RunInstallation(EntryMode::kResumed, InstallationOrder{state}, RunPages());
  forms::RunEventLoop();
}

}  // namespace kv
