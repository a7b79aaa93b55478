#pragma once
// The page handlers, one source a page, and what they share. The forms layer runs
// them through the bindings of handler_table.h. Their boxes come from
// wizard/message_box.h (ShowMessage, AskForText), with black button text around
// every box.
#include <string>
#include <string_view>

#include "wizard/message_box.h"
#include "wizard/wizard_state.h"

namespace kv {

// The handlers that need the run or the wizard's state take the context the start
// bound them to; the others need the pages alone.
//
// Every Cancel button but the warnings page's, and every close command.
void CancelSetup(WizardContext& wizard);

// Welcome page.
void WelcomeNext();
// Directory page.
void CheckDirectory(WizardContext& context);
// Typical/custom page.
void ChooseTypical(WizardContext& wizard);
void ChooseCustom(WizardContext& wizard);
void TypicalCustomPrevious();
// Components page.
void CheckComponents(WizardContext& wizard);
// Every component ticked, for Typical and Upgrade.
void ChooseAllComponents();
// Whether a component is ticked, and the box that says none is.
bool AnyComponentChosen();
void SayNoComponentChosen(WizardContext& wizard);
void ComponentsPrevious();
// Environment page.
void CheckEnvironment(WizardContext& wizard);
void EnvironmentPrevious();
// Ready-to-copy page.
void StartCopy(WizardContext& wizard);
void ReadyToCopyPrevious();
// Upgrade page.
void ChooseUpgrade(WizardContext& wizard);
void UpgradePrevious();
// Warnings page.
void ContinueUpgrade(WizardContext& wizard);
void AbandonUpgrade(WizardContext& wizard);
void ExportWarnings(WizardContext& wizard);

// The export file's first line for the date "MM-DD-YYYY" and the time of day in
// seconds since midnight: the seconds rounded to the nearest whole one, so that from
// 23:59:59.5 on it is 00:00:00 of the next day.
std::string ExportHeaderLine(std::string_view dateText, double timeOfDay);

}  // namespace kv
