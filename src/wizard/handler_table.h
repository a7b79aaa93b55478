#pragma once
// Which procedure answers which button and which close command, beside the page data,
// so that the forms layer's event loop calls up into the wizard without the layers
// below knowing it.
#include <span>

#include "platform/forms/forms.h"

namespace kv {

struct ClickBinding {
  const char* page;
  const char* control;
  forms::Handler handler;
};

struct CloseBinding {
  const char* page;
  forms::Handler handler;
};

// Every button of every page, and every page's close command (all but the warnings
// page, which has none).
std::span<const ClickBinding> ClickBindings();
std::span<const CloseBinding> CloseBindings();

// Binds both tables through the forms layer; the pages must exist
// (CreateWizardPages). A name that no page holds is a programming error and throws.
void RegisterPageHandlers();

}  // namespace kv
