// The typical/custom page: everything at once, or the components page.
#include "platform/forms/forms.h"
#include "shared/state_file.h"
#include "wizard/wizard_handlers.h"

namespace kv {

void ChooseTypical() {
  forms::SetValue("Kvsetupo", "CHECK1", 1);
  forms::SetValue("Kvsetupo", "CHECK2", 1);
  forms::SetValue("Kvsetupo", "CHECK3", 1);
  // A typical installation chooses both environments.
  forms::SetValue("kvsetupe", "OS1", 1);
  forms::SetValue("kvsetupe", "OS2", 1);
  forms::HidePage("Kvsetupi");
  SaveSetupState();
  forms::ShowPage("Kvsetup4");
}

void ChooseCustom() {
  forms::HidePage("Kvsetupi");
  forms::ShowPage("Kvsetupo");
}

void TypicalCustomPrevious() {
  forms::HidePage("Kvsetupi");
  forms::ShowPage("Kvsetup3");
}

}  // namespace kv
