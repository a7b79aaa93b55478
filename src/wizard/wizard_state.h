#pragma once
// What the wizard keeps between its handlers besides the values of its controls: the
// directory page's confirmed choice, and the answers a run handed back when it
// stopped at the warnings page. The wizard alone changes them; the run gets them as
// values (InstallationOrder). The start makes one WizardContext and binds the
// handlers to it (RegisterPageHandlers).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "install/installation_pages.h"
#include "run/installation_run.h"
#include "shared/answer_file.h"
#include "shared/run_context.h"
#include "shared/setup_answers.h"
#include "shared/state_file.h"
#include "shared/target_dir.h"

namespace kv {

struct WizardState {
  // Set by the directory page's Next once its field is not empty.
  std::optional<TargetDir> targetDir;
  // Letter and colon of the DOS current drive at that Next; only the StateFile keeps it.
  std::string CurrentDrive;
  // 1 when the user agreed to create the missing directory.
  std::int16_t CreateDirFlag = 0;
  // The answers of the run that stopped at the warnings page, for its Okay.
  std::optional<SetupAnswers> handedBack;
  // What the user chose since the directory page's last Next, for /SAVE: the button
  // of the typical/custom page, the upgrade page's Upgrade, the warnings page's Okay.
  std::optional<Answers::SetupType> typeChosen;
  bool upgradeChosen = false;
  bool findingsContinued = false;
};

// What the handlers work on: the run, the pages the run shows, the wizard's own
// state, fresh at the start, and the answers in force for the run (none for a
// person's run; start-up sets them before the first page shows).
struct WizardContext {
  RunContext& run;
  InstallationPages& pages;
  WizardState state;
  std::optional<Answers> answers;
};

// The answers as the components, upgrade and environment pages hold them now.
SetupAnswers AnswersFromPages();
// The confirmed directory of `wizard` with `answers`, as the run takes them.
InstallationOrder OrderWith(const WizardState& wizard, const SetupAnswers& answers);

// What start-up asks of the pages: the proposed directory in the directory page's
// field, and the first page.
void ProposeInstallDir(std::string_view dir);
void ShowWelcomePage();

}  // namespace kv
