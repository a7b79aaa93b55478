/*
 * Takes the wizard through its pages without a person. AnswerWizardPages looks at the top page,
 * AnswerPage fills in its controls and presses a button through the ordinary click bindings, and
 * the handler moves on to another page or ends the program. A box on the way gets its reply from
 * AnsweredMessage or AnsweredText; one without an answer sets run.boxUnanswered, which the loop
 * reads when the handler has returned. SaveAnswersAtCommit serves a person's run as well: it
 * leaves a callback in the run that writes down the answers taken.
 */
#include "wizard/unattended_run.h"

#include <stdexcept>

#include "platform/console.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/exit_statuses.h"
#include "shared/run_end.h"
#include "shared/run_log.h"
#include "shared/setup_answers.h"
#include "wizard/handler_table.h"
#include "wizard/page_names.h"
#include "wizard/wizard_state.h"

namespace kv {

namespace {

// These three texts are compared whole with what the handlers pass to their boxes, so a change of
// wording must be made in both places. ExportWarnings, for one, spells out the export prompt
// itself; a differing letter would turn an answered box into an unanswered one.
constexpr std::string_view kCreateQuestion = "That directory doesn't exist. Create it?";
constexpr std::string_view kExportPrompt = "Enter the path and filename to export to";
constexpr std::string_view kExportDone = "Export completed.";

// More pages than any way through the wizard shows: a run that keeps coming back to
// the same pages is not going anywhere.
constexpr int kMostPages = 32;

void SayOnStandardError(const RunContext& run, std::string_view line) {
  LogLine(run, "failed: " + std::string(line));
  Sys().console->WriteErrorLine(line);
}

// Only notes the box and does not end the run here, since the handler that raised it still waits
// for a reply and has to return first.
void Unanswered(RunContext& run, std::string_view title, std::string_view message) {
  SayOnStandardError(run, std::string(title) + ": " + std::string(message));
  run.boxUnanswered = true;
}

// The button as the user would press it: the handler the page binds to it.
void Press(WizardContext& wizard, const char* page, const char* control) {
  // Page and control must both match, as names such as kNext and kCancel occur on several pages.
  // The string_view comparison is by characters, not by pointer.
  for (const ClickBinding& click : ClickBindings()) {
    if (std::string_view(click.page) == page && std::string_view(click.control) == control) {
      click.handler(wizard);
      return;
    }
  }
  throw std::logic_error(std::string("no handler for ") + control + " on " + page);
}

// Before the commit nothing of the run is on the drives but its work files: they go.
[[noreturn]] void EndRun(const RunContext& run, int status, const std::string& line) {
  SayOnStandardError(run, line);
  CleanExit(run, status);
}

void SetBox(const char* page, const char* box, bool ticked) { forms::SetValue(page, box, ticked ? 1 : 0); }

// Controls are set before the button is pressed, because the handler behind it reads them. A page
// whose answer is missing ends the run instead of pressing anything.
void AnswerPage(WizardContext& wizard, const std::string& page, const Answers& answers) {
  if (page == page_name::kWelcome) {
    Press(wizard, page_name::kWelcome, control_name::kNext);
  } else if (page == page_name::kDirectory) {
    // Without Directory= the field keeps the directory the wizard proposes.
    if (answers.directory) {
      forms::SetText(page_name::kDirectory, control_name::kInstallDir, answers.directory->WithoutBackslash());
    }
    Press(wizard, page_name::kDirectory, control_name::kNext);
  } else if (page == page_name::kSetupType) {
    if (!answers.type) {
      EndRun(wizard.run, exit_status::kFailure, "There is no installation in " + wizard.state.targetDir->WithoutBackslash() +
                                        " to upgrade, and the answers do not say Type=Typical or Type=Custom.");
    }
    Press(wizard, page_name::kSetupType,
          *answers.type == Answers::SetupType::kTypical ? control_name::kTypical : control_name::kCustom);
  } else if (page == page_name::kComponents) {
    // All three boxes are written, ticked or not, so nothing the page held before gets into the
    // choice.
    SetBox(page_name::kComponents, control_name::kMainProgram, answers.mainProgram);
    SetBox(page_name::kComponents, control_name::kInternetUtilities, answers.internetUtilities);
    SetBox(page_name::kComponents, control_name::kHtmlSamples, answers.htmlSamples);
    Press(wizard, page_name::kComponents, control_name::kNext);
  } else if (page == page_name::kEnvironment) {
    SetBox(page_name::kEnvironment, control_name::kWindows, answers.windows);
    SetBox(page_name::kEnvironment, control_name::kOs2, answers.os2);
    Press(wizard, page_name::kEnvironment, control_name::kNext);
  } else if (page == page_name::kUpgrade) {
    if (!answers.upgrade) {
      EndRun(wizard.run, exit_status::kInstallationThere, "Korvane is installed in " + wizard.state.targetDir->WithoutBackslash() +
                                                  " and the answers do not say Upgrade=Yes: nothing was changed.");
    }
    // Without an answer the box keeps the value the page gave it.
    if (answers.showIssues) SetBox(page_name::kUpgrade, control_name::kShowIssues, *answers.showIssues);
    Press(wizard, page_name::kUpgrade, control_name::kUpgrade);
  } else if (page == page_name::kReadyToCopy) {
    Press(wizard, page_name::kReadyToCopy, control_name::kNext);
  } else if (page == page_name::kWarnings) {
    if (!answers.findings) {
      EndRun(wizard.run, exit_status::kFailure,
             "The checks of the installation found something, and the answers do not say Findings=Continue, "
             "Cancel or Export PATH.");
    }
    // Okay goes on with the installation. With answers in force, Cancel and a completed export end
    // the program with statuses of their own, kFindingsCancelled and kFindingsExported, so a
    // script can tell them apart.
    switch (*answers.findings) {
      case Answers::Findings::kContinue: Press(wizard, page_name::kWarnings, control_name::kOkay); break;
      case Answers::Findings::kCancel: Press(wizard, page_name::kWarnings, control_name::kCancel); break;
      case Answers::Findings::kExport: Press(wizard, page_name::kWarnings, control_name::kExport); break;
    }
  } else {
    EndRun(wizard.run, exit_status::kFailure, "The Setup Wizard stopped at a page the answers do not answer (" + page + ").");
  }
}

void WriteSavedAnswers(const std::string& name, const WizardContext& wizard) {
  DosFiles& files = *Sys().files;
  // Made anew and removed again should a write fail: never half a file of answers.
  PendingOutput output(files, name);
  // Declared after `output` and therefore destroyed before it: when a write throws, the file is
  // let go first and then removed.
  OpenDosFile file(files, name, OpenMode::kOutput, kMadeAnew);
  files.WriteText(file.get(), AnswerFileText(AnswersOfThisRun(wizard)), false);
  file.Commit();
  file.Close();
  // Comes after the commit and the close, so that a failure in either still removes the file.
  output.Keep();
  CommitFolderOf(files, name);
}

}  // namespace

Answers AnswersOfThisRun(const WizardContext& context) {
  const WizardState& wizard = context.state;
  Answers answers = context.answers.value_or(Answers{});
  answers.directory = wizard.targetDir;
  // Answers in force are repeated as given; only the directory is replaced by the confirmed one,
  // since Directory= may have been left out.
  if (context.answers) return answers;
  if (wizard.CreateDirFlag == 1) answers.createDirectory = true;
  answers.upgrade = wizard.upgradeChosen;
  const SetupAnswers chosen = AnswersFromPages();
  if (wizard.upgradeChosen) {
    answers.showIssues = chosen.showIssues;
  } else {
    answers.type = wizard.typeChosen;
    if (answers.type == Answers::SetupType::kCustom) {
      answers.mainProgram = chosen.mainProgram;
      answers.internetUtilities = chosen.internetUtilities;
      answers.htmlSamples = chosen.htmlSamples;
      // The environments count only with the internet utilities: with that box empty and Windows
      // still at 1 on its page, `windows` becomes false.
      answers.windows = chosen.internetUtilities && chosen.windows;
      answers.os2 = chosen.internetUtilities && chosen.os2;
    }
  }
  // Abandoning or exporting ends the program before any commit, so for a person's run Okay is the
  // one choice there is to record.
  if (wizard.findingsContinued) answers.findings = Answers::Findings::kContinue;
  return answers;
}

void SaveAnswersAtCommit(const std::string& file, WizardContext& wizard) {
  // The file name is copied, but `wizard` is held by reference and must outlive the run. The
  // answers are gathered when the callback runs, so choices made after this call are included.
  wizard.run.beforeCommit = [file, &wizard] { WriteSavedAnswers(file, wizard); };
}

std::optional<int> AnsweredMessage(RunContext& run, const std::optional<Answers>& answers, std::string_view message,
                                   int type, std::string_view title) {
  if (!run.unattended.active) return std::nullopt;
  if (message == kCreateQuestion) {
    if (answers && answers->createDirectory.value_or(false)) return forms::kResultYes;
    Unanswered(run, title, std::string(message) + " The answers do not say CreateDirectory=Yes.");
    return forms::kResultNo;
  }
  if (message == kExportDone) return forms::kResultOk;
  Unanswered(run, title, message);
  // An unanswered question gets No, so the handler does not go ahead on a consent nobody gave.
  return type == forms::kMsgYesNo ? forms::kResultNo : forms::kResultOk;
}

std::optional<std::string> AnsweredText(RunContext& run, const std::optional<Answers>& answers,
                                        std::string_view prompt, std::string_view title) {
  if (!run.unattended.active) return std::nullopt;
  if (prompt == kExportPrompt && answers && answers->findings == Answers::Findings::kExport) return answers->exportPath;
  Unanswered(run, title, prompt);
  // ExportWarnings takes an empty name as no export and returns at once, which lets the loop see
  // the unanswered box.
  return std::string();
}

void AnswerWizardPages(WizardContext& wizard) {
  const Answers& answers = *wizard.answers;
  // A fresh typical installation needs four rounds: welcome, directory, typical/custom and ready
  // to copy. The top page is asked for anew in each round, as the handler may have changed it.
  // `wizard.answers` must be set before the call.
  for (int shown = 0; shown < kMostPages; ++shown) {
    wizard.run.boxUnanswered = false;
    AnswerPage(wizard, forms::TopPage(), answers);
    // The box has said what stopped the run; before the commit it leaves nothing.
    if (wizard.run.boxUnanswered) CleanExit(wizard.run, exit_status::kFailure);
  }
  EndRun(wizard.run, exit_status::kFailure, "The answers lead the Setup Wizard round in circles.");
}

}  // namespace kv
