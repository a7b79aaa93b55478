// The environment page: without an environment the Internet utilities cannot run, so
// the user either drops them or chooses one.
#include "platform/forms/forms.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"

namespace kv {

void CheckEnvironment(WizardContext& wizard) {
  forms::HidePage(page_name::kEnvironment);
  if (forms::GetValue(page_name::kEnvironment, control_name::kWindows) != 0 ||
      forms::GetValue(page_name::kEnvironment, control_name::kOs2) != 0) {
    forms::ShowPage(page_name::kReadyToCopy);
    return;
  }
  if (ShowMessage(wizard, "The Internet features will not be installed. Continue?", forms::kMsgYesNo,
                  "No environment specified") == forms::kResultYes) {
    forms::SetValue(page_name::kComponents, control_name::kInternetUtilities, 0);
    // The Internet utilities were the only choice: nothing would be installed.
    if (!AnyComponentChosen()) {
      SayNoComponentChosen(wizard);
      forms::ShowPage(page_name::kComponents);
      return;
    }
    forms::ShowPage(page_name::kReadyToCopy);
  } else {
    forms::ShowPage(page_name::kEnvironment);
  }
}

void EnvironmentPrevious() {
  forms::HidePage(page_name::kEnvironment);
  forms::ShowPage(page_name::kComponents);
}

}  // namespace kv
