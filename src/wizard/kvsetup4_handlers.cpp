// The ready-to-copy page: the installation run, or back to the directory.
#include "platform/forms/forms.h"
#include "upgrade/installation_run.h"
#include "wizard/wizard_handlers.h"

namespace kv {

// The run hides this page itself when it shows the installing page.
void StartCopy() { RunInstallation(0); }

// Back to the directory page whichever page led here: a new directory may lead
// elsewhere (to the upgrade page, or away from it).
void ReadyToCopyPrevious() {
  forms::HidePage("Kvsetup4");
  forms::ShowPage("Kvsetup3");
}

}  // namespace kv
