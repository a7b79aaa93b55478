// The handler table: each button and close command of the nine pages with the
// procedure that answers it, and what every page shares (Cancel, the message box).
#include "wizard/handler_table.h"

#include <string>

#include "platform/forms/forms.h"
#include "shared/run_end.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"

namespace kv {

namespace {

// A handler that needs the pages alone, in the table's form.
template <void (*handler)()>
void Plain(WizardContext&) {
  handler();
}

constexpr ClickBinding kClicks[] = {
    {page_name::kWelcome, control_name::kNext, Plain<WelcomeNext>},
    {page_name::kWelcome, control_name::kCancel, CancelSetup},
    {page_name::kDirectory, control_name::kNext, CheckDirectory},
    {page_name::kDirectory, control_name::kCancel, CancelSetup},
    {page_name::kSetupType, control_name::kTypical, ChooseTypical},
    {page_name::kSetupType, control_name::kCustom, ChooseCustom},
    {page_name::kSetupType, control_name::kPrevious, Plain<TypicalCustomPrevious>},
    {page_name::kSetupType, control_name::kCancel, CancelSetup},
    {page_name::kComponents, control_name::kNext, CheckComponents},
    {page_name::kComponents, control_name::kPrevious, Plain<ComponentsPrevious>},
    {page_name::kComponents, control_name::kCancel, CancelSetup},
    {page_name::kEnvironment, control_name::kNext, CheckEnvironment},
    {page_name::kEnvironment, control_name::kPrevious, Plain<EnvironmentPrevious>},
    {page_name::kEnvironment, control_name::kCancel, CancelSetup},
    {page_name::kReadyToCopy, control_name::kNext, StartCopy},
    {page_name::kReadyToCopy, control_name::kPrevious, Plain<ReadyToCopyPrevious>},
    {page_name::kReadyToCopy, control_name::kCancel, CancelSetup},
    {page_name::kUpgrade, control_name::kUpgrade, ChooseUpgrade},
    {page_name::kUpgrade, control_name::kPrevious, Plain<UpgradePrevious>},
    {page_name::kUpgrade, control_name::kCancel, CancelSetup},
    {page_name::kWarnings, control_name::kOkay, ContinueUpgrade},
    {page_name::kWarnings, control_name::kExport, ExportWarnings},
    {page_name::kWarnings, control_name::kCancel, AbandonUpgrade},
};

// The installing page has no buttons, but its close command ends the run like the
// others'; the warnings page has no close command.
constexpr CloseBinding kCloses[] = {
    {page_name::kWelcome, CancelSetup},     {page_name::kDirectory, CancelSetup},
    {page_name::kSetupType, CancelSetup},   {page_name::kComponents, CancelSetup},
    {page_name::kEnvironment, CancelSetup}, {page_name::kReadyToCopy, CancelSetup},
    {page_name::kUpgrade, CancelSetup},     {page_name::kInstalling, CancelSetup},
};

}  // namespace

std::span<const ClickBinding> ClickBindings() { return kClicks; }
std::span<const CloseBinding> CloseBindings() { return kCloses; }

void RegisterPageHandlers(WizardContext& wizard) {
  for (const ClickBinding& click : kClicks) {
    forms::OnClick(click.page, click.control, [&wizard, handler = click.handler] { handler(wizard); });
  }
  for (const CloseBinding& close : kCloses) {
    forms::OnClose(close.page, [&wizard, handler = close.handler] { handler(wizard); });
  }
}

void CancelSetup(WizardContext& wizard) { CleanExit(wizard.run); }

}  // namespace kv
