// The upgrade page: an upgrade installs every component and keeps the environments.
#include "platform/forms/forms.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"
#include "wizard/wizard_state.h"

namespace kv {

void ChooseUpgrade(WizardContext& wizard) {
  wizard.state.upgradeChosen = true;
  ChooseAllComponents();
  forms::HidePage(page_name::kUpgrade);
  forms::ShowPage(page_name::kReadyToCopy);
}

void UpgradePrevious() {
  forms::HidePage(page_name::kUpgrade);
  forms::ShowPage(page_name::kDirectory);
}

}  // namespace kv
