// The ready-to-copy page: the installation run, or back to the directory.
#include "platform/forms/forms.h"
#include "run/installation_run.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"
#include "wizard/run_pages.h"
#include "wizard/wizard_state.h"

namespace kv {

// The run is committed here: the answers are taken from the pages as they stand now,
// the environment page's last word included. The run hides this page itself.
void StartCopy(WizardContext& wizard) {
  const RunStop stop = RunInstallation(wizard.run, EntryMode::kReadyToCopy,
                                       OrderWith(wizard.state, AnswersFromPages()), wizard.pages);
  if (stop.page == RunStop::Page::kWarnings) wizard.state.handedBack = stop.answers;
  if (stop.page == RunStop::Page::kDirectory) ShowDirectoryPageAgain();
}

// Back to the directory page whichever page led here: a new directory may lead
// elsewhere (to the upgrade page, or away from it).
void ReadyToCopyPrevious() {
  forms::HidePage(page_name::kReadyToCopy);
  forms::ShowPage(page_name::kDirectory);
}

}  // namespace kv
