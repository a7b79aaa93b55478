#pragma once
// The wizard's modal boxes as every handler shows them: appearance 4 (the buttons'
// text) at 0 while the box is up, so that its buttons read in black on its light
// grey, and back to the pages' 7 once it has closed. Under answers a box is answered
// from the answers `wizard` runs by, or said on standard error (wizard/unattended_run.h).
#include <optional>
#include <string>
#include <string_view>

#include "shared/answer_file.h"
#include "shared/run_context.h"
#include "wizard/wizard_state.h"

namespace kv {

// forms::MessageBox: 1 for OK, 6 for Yes, 7 for No.
int ShowMessage(RunContext& run, const std::optional<Answers>& answers, std::string_view message, int type,
                std::string_view title);
int ShowMessage(WizardContext& wizard, std::string_view message, int type, std::string_view title);
// forms::InputBox: the field's text after OK, "" after Cancel.
std::string AskForText(WizardContext& wizard, std::string_view prompt, std::string_view title,
                       std::string_view defaultText);

}  // namespace kv
