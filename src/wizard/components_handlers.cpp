// The components page: at least one component, then the environment page when the
// Internet utilities are among them.
#include "platform/forms/forms.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"

namespace kv {

namespace {

// Both loops below walk this list, so a new component box must be added here to be ticked by
// ChooseAllComponents and counted by AnyComponentChosen.
constexpr const char* kComponentBoxes[] = {control_name::kMainProgram, control_name::kInternetUtilities,
                                           control_name::kHtmlSamples};

}  // namespace

void ChooseAllComponents() {
  for (const char* box : kComponentBoxes) forms::SetValue(page_name::kComponents, box, 1);
}

// CheckEnvironment asks this again after it unticks the Internet utilities: if that was the only
// box ticked, no value is 1 any more and the answer turns false.
bool AnyComponentChosen() {
  for (const char* box : kComponentBoxes) {
    if (forms::GetValue(page_name::kComponents, box) == 1) return true;
  }
  return false;
}

void SayNoComponentChosen(WizardContext& wizard) {
  ShowMessage(wizard, "You must choose at least one component to install.", forms::kMsgOk, "Error");
}

void CheckComponents(WizardContext& wizard) {
  if (!AnyComponentChosen()) {
    SayNoComponentChosen(wizard);
    return;
  }
  // Hidden only once a choice is found, so after the error box the user is still on this page.
  forms::HidePage(page_name::kComponents);
  forms::ShowPage(forms::GetValue(page_name::kComponents, control_name::kInternetUtilities) == 1
                      ? page_name::kEnvironment
                      : page_name::kReadyToCopy);
}

void ComponentsPrevious() {
  forms::HidePage(page_name::kComponents);
  forms::ShowPage(page_name::kSetupType);
}

}  // namespace kv
