// The warnings page: go on with the upgrade, abandon it, or export the findings.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/clock.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "run/installation_run.h"
#include "shared/exit_statuses.h"
#include "shared/run_context.h"
#include "shared/run_end.h"
#include "shared/work_files.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"
#include "wizard/run_pages.h"
#include "wizard/unattended_run.h"
#include "wizard/wizard_state.h"

namespace kv {

namespace {

void DeleteStateFile(const RunContext& run) { DeleteIfPresent(*Sys().files, run.StateFilePath()); }

// "MM-DD-YYYY" of the day after `dateText`; the text unchanged if it is not a date.
std::string NextDayText(std::string_view dateText) {
  if (dateText.size() != 10 || dateText[2] != '-' || dateText[5] != '-') return std::string(dateText);
  for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (dateText[i] < '0' || dateText[i] > '9') return std::string(dateText);
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    return std::stoi(std::string(dateText.substr(at, length)));
  };
  const CalendarDate next = NextDay(CalendarDate{number(6, 4), number(0, 2), number(3, 2)});
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", next.month, next.day, next.year);
  return text;
}

std::string ExportHeaderNow() {
  // Should the date turn over between the readings, a time late in the day belongs to
  // the day before.
  const std::string before = DateText();
  const double time = TimeOfDay();
  const std::string after = DateText();
  return ExportHeaderLine(before == after || time >= kSecondsPerDay / 2 ? before : after, time);
}

// Appends the header, an empty line and every warning to `name`. A file this export
// created is removed again when a write fails; an existing one keeps what it had,
// and whatever was appended before the failure.
void WriteExport(const std::string& name) {
  DosFiles& files = *Sys().files;
  // A new file is made new (a name that appears meanwhile is not written); an existing
  // one is only ever appended to, never emptied, and never through a link.
  std::optional<PendingOutput> created;
  if (!files.Exists(name)) created.emplace(files, name);
  OpenDosFile file(files, created ? files.CreateNew(name, OpenMode::kOutput) : files.Open(name, OpenMode::kAppend));
  files.WriteText(file.get(), ExportHeaderNow(), true);
  files.WriteText(file.get(), "", true);
  const int count = forms::ListCount(page_name::kWarnings, control_name::kWarningList);
  for (int i = 0; i < count; ++i) {
    files.WriteText(file.get(), forms::ReadItem(page_name::kWarnings, control_name::kWarningList, i), true);
  }
  file.Commit();
  file.Close();
  if (created) {
    created->Keep();
    // Its name too: the setup ends after an export.
    CommitFolderOf(files, name);
  }
}

}  // namespace

std::string ExportHeaderLine(std::string_view dateText, double timeOfDay) {
  // In whole hundredths, as the clock reads; 50 of them or more count up.
  const auto hundredths = static_cast<long long>(std::floor(timeOfDay * 100.0 + 1e-6));
  long long seconds = (hundredths + 50) / 100;
  std::string date(dateText);
  if (seconds >= static_cast<long long>(kSecondsPerDay)) {
    seconds -= static_cast<long long>(kSecondsPerDay);
    date = NextDayText(date);
  }
  char time[40];
  std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return "Export file created on " + date + " " + time;
}

// The same installation goes on past the checks, with the answers as they left them.
void ContinueUpgrade(WizardContext& wizard) {
  forms::HidePage(page_name::kWarnings);
  wizard.state.findingsContinued = true;
  const SetupAnswers answers = wizard.state.handedBack.value_or(AnswersFromPages());
  // Past the checks the run stops only back at the directory page.
  if (RunInstallation(wizard.run, EntryMode::kAfterWarnings, OrderWith(wizard.state, answers), wizard.pages).page ==
      RunStop::Page::kDirectory) {
    ShowDirectoryPageAgain();
  }
}

void AbandonUpgrade(WizardContext& wizard) {
  forms::HidePage(page_name::kWarnings);
  DeleteStateFile(wizard.run);
  // A script tells an abandoned upgrade from a finished one.
  CleanExit(wizard.run, wizard.answers ? exit_status::kFindingsCancelled : exit_status::kDone);
}

void ExportWarnings(WizardContext& wizard) {
  const std::string name = AskForText(wizard, "Enter the path and filename to export to", "Export", "EXPORT.TXT");
  if (name.empty()) return;
  // The list appended to the package or the StateFile would be lost with it, and the
  // file the run needs spoilt; one that is not there yet would go with the work files
  // at the exit, "completed" as it was said to be.
  if (const std::optional<std::string> workFile = WorkFileNamedBy(wizard.run, name, wizard.state.targetDir)) {
    ShowMessage(wizard, "The export to " + name + " failed: " + *workFile + " is the Setup Wizard's own file.", forms::kMsgOk,
                "Export");
    return;
  }
  // A failed export is said as such, and the page stays so that the user can try
  // another name or go on: the list must not be lost while "completed" is shown.
  try {
    WriteExport(name);
  } catch (const DosError& error) {
    ShowMessage(wizard, "The export to " + name + " failed: " + error.reason() + ".", forms::kMsgOk, "Export");
    return;
  }
  ShowMessage(wizard, "Export completed.", forms::kMsgOk, "Export");
  DeleteStateFile(wizard.run);
  CleanExit(wizard.run, wizard.answers ? exit_status::kFindingsExported : exit_status::kDone);
}

}  // namespace kv
