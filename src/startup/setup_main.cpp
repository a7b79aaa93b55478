// The program entry: everything that decides whether the setup can run at all, as
// plain console code before any wizard page is shown.
#include "startup/setup_main.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/package_reader.h"
#include "platform/ascii_case.h"
#include "platform/console.h"
#include "platform/console/clock.h"
#include "platform/console/key_codes.h"
#include "platform/console/screen_calls.h"
#include "platform/console/text_screen.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/run_signals.h"
#include "shared/answer_file.h"
#include "shared/dos_path_check.h"
#include "shared/exit_statuses.h"
#include "shared/work_files.h"
#include "shared/run_log.h"
#include "shared/run_end.h"
#include "shared/run_context.h"
#include "shared/state_file.h"
#include "shared/unattended.h"
#include "shared/work_files.h"
#include "startup/command_switches.h"
#include "startup/resume.h"
#include "startup/self_extract.h"
#include "startup/startup_console.h"
#include "wizard/handler_table.h"
#include "wizard/pages.h"
#include "wizard/run_pages.h"
#include "wizard/unattended_run.h"
#include "wizard/wizard_state.h"

namespace kv {

PackageStamp ProgramStamp;

namespace {

constexpr std::string_view kProbeDrives = "CDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr std::size_t kConsoleColumns = 80;

// `text` in lines of at most `width` characters, broken at blanks; a word longer than
// a line (a deep folder) is cut where the line ends.
std::vector<std::string> WrapAtBlanks(std::string_view text, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    while (lines.back().size() + word.size() > width) {
      const std::size_t room = width - lines.back().size();
      lines.back() += word.substr(0, room);
      word.remove_prefix(room);
      lines.emplace_back();
    }
    lines.back() += word;
  }
  return lines;
}

[[noreturn]] void PrintLinesAndEnd(int exitStatus, std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) PrintText(line, true);
  EndProgram(exitStatus);
}

// The usage the user asked for ends with 0; a fault of the switches is named after
// the text and ends with a status of its own, so that a script sees it.
[[noreturn]] void ShowUsage(const std::string& fault) {
  const std::string program(work_file::kSetupExecutable);
  const std::string usage = "Usage: " + program + " [/NOLOGO]     Starts the Korvane Setup Wizard";
  for (const std::string_view line :
       {"", "Installs Korvane", "", usage.c_str(), "",
        "The /NOLOGO parameter should be specified if you are installing Korvane",
        "in a Terminal Server environment, such as a remote desktop connection.", ""}) {
    PrintText(line, true);
  }
  for (const std::string_view line :
       {"Unattended: " + program + " [/ANSWERS:FILE] [/SAVE:FILE] [/LOG:FILE] [/NOLOGO]",
        std::string("  /ANSWERS:FILE  installs with the answers in FILE, asking nothing"),
        std::string("  /SAVE:FILE     writes the answers of this run to FILE, for /ANSWERS"),
        std::string("  /LOG:FILE      appends what the run does to FILE"), std::string()}) {
    PrintText(line, true);
  }
  if (fault.empty()) EndProgram(exit_status::kDone);
  PrintLinesAndEnd(exit_status::kSwitchFault, {program + ": " + fault, ""});
}

[[noreturn]] void ShowSetupExecutableMissing() {
  for (const std::string_view line : {"", "The Korvane Setup Wizard has encountered a problem and cannot continue.",
                                      "", "", "contact technical support.", ""}) {
    PrintText(line, true);
  }
  // The six lines name neither the file nor the folder; this says both and what to do.
  // Broken after the folder when the whole does not fit, so that the advice reads whole.
  const std::string where = std::string(work_file::kSetupExecutable) + " is not in " + Sys().files->CurrentDirectory() + ":";
  const std::string advice =
      "start the setup program from the folder that holds " + std::string(work_file::kSetupExecutable) + ".";
  if (where.size() + 1 + advice.size() <= kConsoleColumns) {
    PrintText(where + " " + advice, true);
  } else {
    for (const std::string& line : WrapAtBlanks(where, kConsoleColumns)) PrintText(line, true);
    PrintText(advice, true);
  }
  EndProgram(1);
}

// `obstacles`: the errors of test-file names on drives that were otherwise writable (a
// folder or a pipe called kvsetup.tmp), each said after the text with what to do.
[[noreturn]] void ShowNoWritableDrive(const std::vector<DosError>& obstacles) {
  ClearScreen();
  for (const std::string_view line : {"", "Korvane has encountered a problem and cannot continue.", "",
                       "The Setup Wizard has determined that this computer (or DOS",
                       "session) does not have sufficient read/write privileges. The",
                       "software requires both to install and function correctly.", "",
                       "Please verify that you have sufficient read/write privileges",
                       "to install applications on your computer. If you are using",
                       "a Terminal Server or emulated DOS session, make sure that the",
                       "session is granted read/write access to a partition where you",
                       "plan to install or upgrade Korvane.", ""}) {
    PrintText(line, true);
  }
  for (const DosError& obstacle : obstacles) {
    PrintText(obstacle.what() + std::string("."), true);
    PrintText("The Setup Wizard tests the drive with a file of that name: remove or rename", true);
    PrintText("what is there, then start " + std::string(work_file::kSetupExecutable) + " again.", true);
    PrintText("", true);
  }
  EndProgram(1);
}

[[noreturn]] void ShowAnotherSetupRunning(const std::string& drive) {
  PrintLinesAndEnd(1, {"", "Another Korvane setup is running on drive " + drive + ".",
                       "Wait until it has ended, then start " + std::string(work_file::kSetupExecutable) + " again.",
                       ""});
}

// True when a file can be created in the root of `letter`; the test file is deleted
// again. The drive is locked first and stays locked when it is the one (the probe
// itself writes, and so does everything after it); a drive another setup holds ends
// the start at once, with nothing written. Other failures only mean "not this drive";
// a test-file name held by something that cannot be deleted goes to `obstacles`.
bool DriveIsWritable(char letter, std::vector<DosError>* obstacles) {
  DosFiles& files = *Sys().files;
  const std::string drive = std::string(1, letter) + ":";
  try {
    files.LockDrive(drive);
  } catch (const DosError& error) {
    if (error.code() == DosErrorCode::kLockViolation) ShowAnotherSetupRunning(drive);
    return false;  // no such drive
  }
  const std::string testPath = drive + "\\" + std::string(work_file::kDriveProbe);
  const auto notThisDrive = [&] {
    files.UnlockDrive(drive);
    return false;
  };
  // Whatever holds the name goes first, so that the test file is one of our own.
  try {
    files.Delete(testPath);
  } catch (const DosError& error) {
    if (error.code() == DosErrorCode::kAccessDenied) obstacles->push_back(error);
    if (error.code() != DosErrorCode::kFileNotFound && error.code() != DosErrorCode::kPathNotFound) {
      return notThisDrive();
    }
  }
  try {
    files.Close(files.CreateNew(testPath, OpenMode::kOutput));
  } catch (const DosError&) {
    return notThisDrive();
  }
  try {
    files.Delete(testPath);
  } catch (const DosError&) {
  }
  return true;
}

// Without a StateFile no run is committed, so a decision record, a copy of the
// migration tool or a package file on the work drive is what a run left that ended
// without its clean-up (a host migration tool that failed in the setup's place, a cut):
// they go before anything else, so that none is taken for this run's. The copy of the
// parameter file stays: it is kept for the user after a migration that did not end
// well. A file that cannot be deleted is left; what later needs its name says so.
void RemoveLeftOverWorkFiles(const RunContext& run) {
  DosFiles& files = *Sys().files;
  for (const std::string_view name : work_file::kRunFiles) {
    if (name == work_file::kStateFile) continue;
    try {
      DeleteIfPresent(files, run.WorkFilePath(name));
    } catch (const DosError&) {
    }
  }
}

}  // namespace

void DrawStartupConsole() {
  SetTextMode();
  SetColor(15, 0);
  ClearScreen();
  Locate(23, 31);
  PrintText(kLoadingText, true);
  SetColor(15, 1);
  Locate(25, 1);
  PrintText(std::string(80, ' '), false);
}

void InitializeSetup(SetupRun& setup) {
  CreateWizardPages();
  RegisterPageHandlers(setup.wizard);
  ApplyScreenAppearance();
  SetWelcomeBanner();

  char found = 0;
  std::vector<DosError> obstacles;
  for (const char letter : kProbeDrives) {
    if (DriveIsWritable(letter, &obstacles)) {
      found = letter;
      break;
    }
  }
  if (found == 0) ShowNoWritableDrive(obstacles);

  setup.run.package.path = PackagePathOn(found);
  ProposeInstallDir(setup.run.WorkDrive() + "\\KV");
}

void AdoptProgramStamp(RunContext& run) {
  switch (StateOf(ProgramStamp)) {
    case StampState::kEmpty:
      return;
    case StampState::kSound:
      run.package.digest = ProgramStamp.digest;
      return;
    case StampState::kDamaged:
      throw PackageFault(std::string(work_file::kSetupExecutable) +
                         ": the setup program's stamp of its package is damaged (its two halves disagree)");
  }
}

bool RunF4Countdown() {
  const std::string f4 = key::Extended(key::kF4);
  for (int counter = 10; counter >= 1; --counter) {
    // The blank after a one-digit counter wipes the ")" left by "(10)".
    const char* ending = counter >= 10 ? ")" : ") ";
    Locate(25, 2);
    PrintText("Press F4 if on Terminal Server/Remote Desktop, VNC, Radmin or PC-Anywhere (" +
                  std::to_string(counter) + ending,
              false);
    SetColor(14);
    Locate(25, 8);
    PrintText("F4", false);
    SetColor(15);

    // Measured as time elapsed, so that a second that spans midnight (when the clock
    // starts again at 0) still ends after one second.
    const double start = TimeOfDay();
    while (SecondsBetween(start, TimeOfDay()) < 1.0) {
      if (Inkey() == f4) return true;
    }
  }
  return false;
}

namespace {

// Once the screen has been taken over, the error goes into a box like every other
// error of the wizard, and stays on the console as a plain line when the box has gone;
// before that, the plain line is all.
[[noreturn]] void UntrappedDosError(const RunContext& run, UserBoxes& boxes, const DosError& error) {
  if (Sys().text->ModeSet()) EndWithErrorBox(run, boxes, error.what(), error.what());
  PrintText(error.what(), true);
  EndProgram(1);
}

// The answer file, checked whole before anything is written (the drive probe's test
// file included): a refused one is said on standard error and ends the run with its
// own status, nothing changed.
void TakeAnswerFile(SetupRun& setup, const std::string& name) {
  try {
    const Answers answers = ReadAnswerFile(name);
    setup.wizard.answers = answers;
    setup.run.unattended.active = true;
    setup.run.unattended.startMailer = answers.startMailer;
  } catch (const AnswerFileFault& fault) {
    Sys().console->WriteErrorLine(fault.what());
    EndProgram(exit_status::kAnswerFileRefused);
  }
}

// What is at the name of /SAVE must be able to take the answers when the run is
// committed: a link, a file the setup may not write or a folder that is not there is
// refused now, before anything is written. A file there is opened to append and left
// as it was; a name with nothing there is made at the commit.
void RequireSavableAnswers(const std::string& given, const std::string& path) {
  DosFiles& files = *Sys().files;
  try {
    // A link that leads nowhere or out of the drive fails here already, as a file.
    OpenDosFile(files, path, OpenMode::kInput).Close();
    OpenDosFile(files, path, OpenMode::kAppend).Close();
  } catch (const DosError& error) {
    if (error.code() == DosErrorCode::kFileNotFound) return;
    ShowUsage("/SAVE:" + given + " cannot be used: " + error.reason() + ".");
  }
}

// The log, opened before anything else is written; one that cannot be opened, or
// that names one of the setup's own files, is a usage fault. Its first lines: the
// program, its command tail, and the answers it takes.
void StartLog(RunContext& run, const std::string& name, const CommandSwitches& switches,
              const std::optional<Answers>& answers) {
  const PathText log = ResolvePathText(name);
  std::string fault;
  if (!log.path) {
    fault = log.fault;
  } else if (const std::optional<std::string> own = WorkFileNamedBy(run, log.path->Text(), std::nullopt)) {
    fault = "it would replace " + *own + ", the Setup Wizard's own file";
  } else {
    try {
      StartRunLog(run, log.path->Text(), std::string(work_file::kSetupExecutable) + " started, command tail \"" +
                                        Sys().program->CommandTail() + "\"");
    } catch (const DosError& error) {
      fault = error.reason();
    }
  }
  if (!fault.empty()) ShowUsage("/LOG:" + name + " cannot be used: " + fault + ".");
  if (switches.answersFile) {
    LogLine(run, "answers from " + *switches.answersFile + ":");
    const std::string text = AnswerFileText(*answers);
    for (std::size_t at = text.find('\n') + 1; at < text.size();) {
      const std::size_t end = text.find('\r', at);
      LogLine(run, "  " + text.substr(at, end - at));
      at = end + 2;
    }
  }
}

// A pending installation wins when it is into the answers' directory; one into
// another directory ends the run, naming it, with the StateFile and all kept. A
// StateFile the resume cannot read is left to the resume to say so.
void RequirePendingInstallationOfTheAnswers(RunContext& run, const Answers& answers) {
  std::optional<SetupState> pending;
  try {
    pending = ReadStateFile(run);
  } catch (const StateFileFault&) {
    return;
  }
  const std::optional<TargetDir> wanted =
      answers.directory ? answers.directory : ResolveInstallDir(run.WorkDrive() + "\\KV").dir;
  const std::string pendingDir = pending->targetDir.WithoutBackslash();
  if (wanted && AsciiUpper(wanted->WithBackslash()) == AsciiUpper(pending->targetDir.WithBackslash())) {
    run.unattended.completesPending = true;
    return;
  }
  Sys().console->WriteErrorLine("A pending installation into " + pendingDir + " waits on drive " + run.WorkDrive() +
                                " (" + run.StateFilePath() + "), and the answers are for " +
                                (wanted ? wanted->WithoutBackslash() : std::string("another directory")) +
                                ". Start " + std::string(work_file::kSetupExecutable) +
                                " without /ANSWERS: to complete it first; nothing was changed.");
  EndProgram(exit_status::kOtherPendingInstallation);
}

[[noreturn]] void RunStartup(SetupRun& setup) {
  // The switches before anything else, so that the answers are checked first.
  setup.switches = ParseCommandSwitches(Sys().program->CommandTail());
  const CommandSwitches& switches = setup.switches;
  if (switches.fault.empty() && switches.answersFile) TakeAnswerFile(setup, *switches.answersFile);
  if (switches.fault.empty() && switches.logFile) StartLog(setup.run, *switches.logFile, switches, setup.wizard.answers);

  InitializeSetup(setup);
  // Before the package file is first read, on either path.
  AdoptProgramStamp(setup.run);

  // A pending resume wins over any argument and needs no KV299.EXE: the package file
  // of the first run is still on the work drive.
  if (Sys().files->Exists(setup.run.StateFilePath())) {
    if (setup.wizard.answers) RequirePendingInstallationOfTheAnswers(setup.run, *setup.wizard.answers);
    ResumeFromStateFile(setup);
  }
  RemoveLeftOverWorkFiles(setup.run);
  // Until the run is committed, a signal or the key script's end is a Cancel.
  SetEndBeforeCommit([&run = setup.run](int status, int signalNumber) { CancelBeforeCommit(run, status, signalNumber); });

  if (switches.WantsUsage()) ShowUsage(switches.fault.empty() ? std::string() : switches.fault + ".");
  if (switches.saveFile) {
    // Saved over the package or the StateFile, the answers would spoil the run.
    if (const std::optional<std::string> own = WorkFileNamedBy(setup.run, *switches.saveFile, std::nullopt)) {
      ShowUsage("/SAVE:" + *switches.saveFile + " would replace " + *own + ", the Setup Wizard's own file.");
    }
    // Resolved now: the run changes the current directory before it ends.
    const PathText save = ResolvePathText(*switches.saveFile);
    if (!save.path) ShowUsage("/SAVE:" + *switches.saveFile + " cannot be used: " + save.fault + ".");
    RequireSavableAnswers(*switches.saveFile, save.path->Text());
    SaveAnswersAtCommit(save.path->Text(), setup.wizard);
  }
  if (!Sys().files->Exists(work_file::kSetupExecutable)) ShowSetupExecutableMissing();

  DrawStartupConsole();
  // Answers skip the countdown and the logo, as F4 does.
  if (setup.wizard.answers) setup.switches.noLogo = true;
  if (!setup.switches.noLogo && RunF4Countdown()) setup.switches.noLogo = true;
  ExtractReleasePackage(setup);
}

// The early end holds the run by reference: it goes with the run.
struct EarlyEndOfThisRun {
  EarlyEndOfThisRun() = default;
  EarlyEndOfThisRun(const EarlyEndOfThisRun&) = delete;
  EarlyEndOfThisRun& operator=(const EarlyEndOfThisRun&) = delete;
  ~EarlyEndOfThisRun() { SetEndBeforeCommit(nullptr); }
};

}  // namespace

namespace {

void RunSetup() {
  // A package the program cannot use is found wherever a file is taken out of it, in
  // start-up or in a page's handler; it ends every run the same way. So does a DOS
  // error nothing traps (a full drive, a file that cannot be replaced), in the
  // program's own words rather than the host's.
  SetupRun setup;
  const EarlyEndOfThisRun earlyEnd;
  try {
    try {
      RunStartup(setup);
    } catch (const PackageFault& fault) {
      ReleaseFileError(setup.run, setup.pages, fault.what());
    } catch (const DosError& error) {
      UntrappedDosError(setup.run, setup.pages, error);
    }
  } catch (const ProgramExit& exit) {
    LogLine(setup.run, "ended with status " + std::to_string(exit.status));
    throw;
  }
}

}  // namespace

void SetupMain() {
  RunSetup();
  std::abort();  // not reached: every way out of the run ends the program
}

}  // namespace kv
