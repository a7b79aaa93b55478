// The environment page: without an environment the Internet utilities cannot run, so
// the user either drops them or chooses one.
#include "platform/forms/forms.h"
#include "wizard/wizard_handlers.h"

namespace kv {

void CheckEnvironment() {
  forms::HidePage("kvsetupe");
  if (forms::GetValue("kvsetupe", "OS1") != 0 || forms::GetValue("kvsetupe", "OS2") != 0) {
    forms::ShowPage("Kvsetup4");
    return;
  }
  if (ShowMessage("The Internet features will not be installed. Continue?", forms::kMsgYesNo,
                  "No environment specified") == forms::kResultYes) {
    forms::SetValue("Kvsetupo", "CHECK2", 0);
    forms::ShowPage("Kvsetup4");
  } else {
    forms::ShowPage("kvsetupe");
  }
}

void EnvironmentPrevious() {
  forms::HidePage("kvsetupe");
  forms::ShowPage("Kvsetupo");
}

}  // namespace kv
