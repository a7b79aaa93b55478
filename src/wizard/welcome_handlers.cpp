// The welcome page's Next.
#include "platform/forms/forms.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"

namespace kv {

void WelcomeNext() {
  forms::HidePage(page_name::kWelcome);
  forms::ShowPage(page_name::kDirectory);
}

}  // namespace kv
