// The typical/custom page: everything at once, or the components page.
#include "platform/forms/forms.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"
#include "wizard/wizard_state.h"

namespace kv {

void ChooseTypical(WizardContext& wizard) {
  wizard.state.typeChosen = Answers::SetupType::kTypical;
  ChooseAllComponents();
  // A typical installation chooses both environments.
  forms::SetValue(page_name::kEnvironment, control_name::kWindows, 1);
  forms::SetValue(page_name::kEnvironment, control_name::kOs2, 1);
  forms::HidePage(page_name::kSetupType);
  forms::ShowPage(page_name::kReadyToCopy);
}

void ChooseCustom(WizardContext& wizard) {
  wizard.state.typeChosen = Answers::SetupType::kCustom;
  forms::HidePage(page_name::kSetupType);
  forms::ShowPage(page_name::kComponents);
}

void TypicalCustomPrevious() {
  forms::HidePage(page_name::kSetupType);
  forms::ShowPage(page_name::kDirectory);
}

}  // namespace kv
