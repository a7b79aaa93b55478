#pragma once
// Which procedure answers which button and which close command, beside the page data,
// so that the forms layer's event loop calls up into the wizard without the layers
// below knowing it.
#include <span>

#include "wizard/wizard_state.h"

namespace kv {

// A handler as the table holds it: called with the context the start bound it to.
using PageHandler = void (*)(WizardContext&);

struct ClickBinding {
  const char* page;
  const char* control;
  PageHandler handler;
};

struct CloseBinding {
  const char* page;
  PageHandler handler;
};

// Every button of every page, and every page's close command (all but the warnings
// page, which has none).
std::span<const ClickBinding> ClickBindings();
std::span<const CloseBinding> CloseBindings();

// Binds both tables through the forms layer to `wizard`, which must outlive the
// event loop; the pages must exist (CreateWizardPages). A name that no page holds is
// a programming error and throws.
void RegisterPageHandlers(WizardContext& wizard);

}  // namespace kv
