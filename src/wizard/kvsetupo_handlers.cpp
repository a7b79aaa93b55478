// The components page: at least one component, then the environment page when the
// Internet utilities are among them.
#include "platform/forms/forms.h"
#include "shared/state_file.h"
#include "wizard/wizard_handlers.h"

namespace kv {

void CheckComponents() {
  int chosen = 0;
  for (const char* box : {"CHECK1", "CHECK2", "CHECK3"}) {
    if (forms::GetValue("Kvsetupo", box) == 1) ++chosen;
  }
  if (chosen == 0) {
    ShowMessage("You must choose at least one component to install.", forms::kMsgOk, "Error");
    return;
  }
  SaveSetupState();
  forms::HidePage("Kvsetupo");
  forms::ShowPage(forms::GetValue("Kvsetupo", "CHECK2") == 1 ? "kvsetupe" : "Kvsetup4");
}

void ComponentsPrevious() {
  forms::HidePage("Kvsetupo");
  forms::ShowPage("Kvsetupi");
}

}  // namespace kv
