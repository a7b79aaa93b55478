// The welcome page's Next.
#include "platform/forms/forms.h"
#include "wizard/wizard_handlers.h"

namespace kv {

void WelcomeNext() {
  forms::HidePage("Kvsetup1");
  forms::ShowPage("Kvsetup3");
}

}  // namespace kv
