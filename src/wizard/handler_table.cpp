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

constexpr ClickBinding kClicks[] = {
    {page_name::kWelcome, "ButtonNext", WelcomeNext},
    {page_name::kWelcome, "ButtonCancel", CancelSetup},
    {page_name::kDirectory, "ButtonNext", CheckDirectory},
    {page_name::kDirectory, "ButtonCancel", CancelSetup},
    {page_name::kSetupType, "ButtonTypical", ChooseTypical},
    {page_name::kSetupType, "ButtonCustom", ChooseCustom},
    {page_name::kSetupType, "ButtonPrevious", TypicalCustomPrevious},
    {page_name::kSetupType, "ButtonCancel", CancelSetup},
    {page_name::kComponents, "ButtonNext", CheckComponents},
    {page_name::kComponents, "ButtonPrevious", ComponentsPrevious},
    {page_name::kComponents, "ButtonCancel", CancelSetup},
    {page_name::kEnvironment, "ButtonNext", CheckEnvironment},
    {page_name::kEnvironment, "ButtonPrevious", EnvironmentPrevious},
    {page_name::kEnvironment, "ButtonCancel", CancelSetup},
    {page_name::kReadyToCopy, "ButtonNext", StartCopy},
    {page_name::kReadyToCopy, "ButtonPrevious", ReadyToCopyPrevious},
    {page_name::kReadyToCopy, "ButtonCancel", CancelSetup},
    {page_name::kUpgrade, "ButtonUpgrade", ChooseUpgrade},
    {page_name::kUpgrade, "ButtonPrevious", UpgradePrevious},
    {page_name::kUpgrade, "ButtonCancel", CancelSetup},
    {page_name::kWarnings, "ButtonOkay", ContinueUpgrade},
    {page_name::kWarnings, "ButtonExport", ExportWarnings},
    {page_name::kWarnings, "ButtonCancel", AbandonUpgrade},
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

void RegisterPageHandlers() {
  for (const ClickBinding& click : kClicks) forms::OnClick(click.page, click.control, click.handler);
  for (const CloseBinding& close : kCloses) forms::OnClose(close.page, close.handler);
}

void CancelSetup() { CleanExit(); }

}  // namespace kv
