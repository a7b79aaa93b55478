/*
 * Turns what the pages hold into the values a run takes: AnswersFromPages reads the controls, and
 * OrderWith joins such answers, or those handed back by a stopped run, with the confirmed
 * directory.
 */
#include "wizard/wizard_state.h"

#include <stdexcept>

#include "platform/forms/forms.h"
#include "wizard/page_names.h"

namespace kv {

namespace {

SetupState SetupStateWith(const WizardState& wizard, const SetupAnswers& answers) {
  // Every way to the pages that commit a run passes the directory page's Next.
  if (!wizard.targetDir) throw std::logic_error("no directory has been confirmed on the directory page");
  return SetupState{*wizard.targetDir, wizard.CurrentDrive, answers};
}

}  // namespace

SetupAnswers AnswersFromPages() {
  // Component boxes and Show Issues count only at exactly 1, the environment values below at
  // anything but 0: a 2 would be false here and true there.
  const auto ticked = [](const char* page, const char* box) { return forms::GetValue(page, box) == 1; };
  SetupAnswers answers;
  answers.mainProgram = ticked(page_name::kComponents, control_name::kMainProgram);
  answers.internetUtilities = ticked(page_name::kComponents, control_name::kInternetUtilities);
  answers.htmlSamples = ticked(page_name::kComponents, control_name::kHtmlSamples);
  answers.showIssues = ticked(page_name::kUpgrade, control_name::kShowIssues);
  answers.windows = forms::GetValue(page_name::kEnvironment, control_name::kWindows) != 0;
  answers.os2 = forms::GetValue(page_name::kEnvironment, control_name::kOs2) != 0;
  return answers;
}

// Throws std::logic_error while no directory is confirmed, so call it only after the directory
// page's Next.
InstallationOrder OrderWith(const WizardState& wizard, const SetupAnswers& answers) {
  return InstallationOrder{SetupStateWith(wizard, answers), wizard.CreateDirFlag, std::nullopt};
}

void ProposeInstallDir(std::string_view dir) { forms::SetText(page_name::kDirectory, control_name::kInstallDir, dir); }

void ShowWelcomePage() { forms::ShowPage(page_name::kWelcome); }

}  // namespace kv
