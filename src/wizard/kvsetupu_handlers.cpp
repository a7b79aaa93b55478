// The upgrade page: an upgrade installs every component and keeps the environments.
#include "platform/forms/forms.h"
#include "shared/state_file.h"
#include "wizard/wizard_handlers.h"

namespace kv {

void ChooseUpgrade() {
  forms::SetValue("Kvsetupo", "CHECK1", 1);
  forms::SetValue("Kvsetupo", "CHECK2", 1);
  forms::SetValue("Kvsetupo", "CHECK3", 1);
  forms::HidePage("kvsetupu");
  SaveSetupState();
  forms::ShowPage("Kvsetup4");
}

void UpgradePrevious() {
  forms::HidePage("kvsetupu");
  forms::ShowPage("Kvsetup3");
}

}  // namespace kv
