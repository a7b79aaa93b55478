#include "shared/run_end.h"

#include <string>
#include <string_view>

#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/durable_run.h"
#include "shared/exit_statuses.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/unattended.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// The current drive and directory become `dir`, its drive included. A bare "C:" is
// that drive's root, not its current directory.
void MakeCurrent(DosFiles& files, const std::string& dir) {
  const bool hasDrive = dir.size() >= 2 && dir[1] == ':';
  if (hasDrive) files.ChangeDrive(dir.substr(0, 2));
  files.ChangeDirectory(hasDrive && dir.size() == 2 ? dir + "\\" : dir);
}

// Every file of the run in the work-drive root, in the order of the list.
void RemoveRunFiles(const RunContext& run, DosFiles& files) {
  for (const std::string_view name : work_file::kRunFiles) DeleteIfPresent(files, run.WorkFilePath(name));
}

}  // namespace

void CleanExit(const RunContext& run, int exitStatus) {
  RemoveRunFiles(run, *Sys().files);
  EndProgram(exitStatus);
}

void CancelBeforeCommit(const RunContext& run, int exitStatus, int signalNumber) {
  // A file that will not go stays; the run still ends as the signal asked.
  if (run.HasWorkDrive()) {
    try {
      DeleteIfPresent(*Sys().files, run.WorkFilePath(work_file::kLogo));
      RemoveRunFiles(run, *Sys().files);
    } catch (const DosError&) {
    }
  }
  throw ProgramExit{exitStatus, signalNumber};
}

void FinishSetup(RunContext& run, const TargetDir& target, UserBoxes& boxes) {
  DosFiles& files = *Sys().files;
  const std::string dir = target.WithoutBackslash();
  MakeCurrent(files, dir);

  boxes.LeaveDisplay();
  SetTextMode();
  SetColor(7, 0);
  ClearScreen();
  PrintText("Loading...", true);

  {
    OpenDosFile handOff(files, work_file::kHandOff, OpenMode::kOutput, kMadeAnew);
    files.WriteText(handOff.get(), dir, true);
    handOff.Commit();
    handOff.Close();
  }
  // Everything installed keeps before the StateFile goes, and the StateFile's going
  // keeps before the mailer starts.
  MakeInstallationDurable(run, target);
  // The StateFile goes last: until it has gone, a cut-off finish resumes and ends
  // here again, and nothing it has done is done twice.
  RemoveRunFiles(run, files);
  MakeFinishDurable(run);

  // Unattended, the mailer starts only when the answers ask: it would wait at its
  // first screen, and a loop over nodes with it.
  LogLine(run, "finished: Korvane is installed in " + dir);
  if (run.unattended.active) {
    if (run.unattended.completesPending) PrintText("A pending installation was completed.", true);
    if (!run.unattended.startMailer) {
      PrintText("Korvane is installed in " + dir + ".", true);
      EndProgram(exit_status::kDone);
    }
  }
  // Without component 1 into an empty directory there is no mailer to start; say so
  // rather than leave the user at "Loading...".
  if (!files.Exists("KV.EXE")) {
    PrintText("Cannot start the mailer: " + target.Path("KV.EXE") + " is missing.", true);
    EndProgram(1);
  }
  // The setup ends here: the mailer does not hold the drive against the next setup.
  files.UnlockDrive(run.WorkDrive());
  LogLine(run, "starting the mailer " + target.Path("KV.EXE"));
  Sys().program->StartInPlace("KV", "");
  EndProgram(2);  // not reached: a start in our place never comes back
}

std::vector<std::string> UnfinishedInstallationAdvice(const RunContext& run, const TargetDir& target) {
  return {"The installation into " + target.WithBackslash() + " is not complete.",
          "The next start of the Setup Wizard completes it. To start over instead, delete",
          run.StateFilePath() + " first; an upgrade then migrates the settings again."};
}

void ReleaseFileError(const RunContext& run, UserBoxes& boxes, std::string_view detail,
                      const std::vector<std::string>& moreLines) {
  EndWithErrorBox(run, boxes, "Release file error. Contact technical support for assistance.", detail, moreLines);
}

void EndWithErrorBox(const RunContext& run, UserBoxes& boxes, std::string_view message, std::string_view consoleLine) {
  EndWithErrorBox(run, boxes, message, consoleLine, {});
}

void EndWithErrorBox(const RunContext& run, UserBoxes& boxes, std::string_view message, std::string_view consoleLine,
                     const std::vector<std::string>& moreLines) {
  LogLine(run, "failed: " + std::string(message) + (consoleLine.empty() || consoleLine == message ? "" : " " + std::string(consoleLine)));
  boxes.EnterDisplay();
  boxes.ShowError(message);
  boxes.LeaveDisplay();
  SetColor(7, 0);
  if (!consoleLine.empty()) PrintText(consoleLine, true);
  for (const std::string& line : moreLines) PrintText(line, true);
  EndProgram(1);
}

}  // namespace kv
