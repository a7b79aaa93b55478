// The handler table: each button and close command of the nine pages with the
// procedure that answers it, and what every page shares (Cancel, the message box).
#include "wizard/page_handlers.h"

#include <string>

#include "platform/forms/forms.h"
#include "shared/run_end.h"
#include "wizard/wizard_handlers.h"

namespace kv {

namespace {

constexpr ClickBinding kClicks[] = {
    {"Kvsetup1", "ButtonNext", WelcomeNext},
    {"Kvsetup1", "ButtonCancel", CancelSetup},
    {"Kvsetup3", "ButtonNext", CheckDirectory},
    {"Kvsetup3", "ButtonCancel", CancelSetup},
    {"Kvsetupi", "ButtonTypical", ChooseTypical},
    {"Kvsetupi", "ButtonCustom", ChooseCustom},
    {"Kvsetupi", "ButtonPrevious", TypicalCustomPrevious},
    {"Kvsetupi", "ButtonCancel", CancelSetup},
    {"Kvsetupo", "ButtonNext", CheckComponents},
    {"Kvsetupo", "ButtonPrevious", ComponentsPrevious},
    {"Kvsetupo", "ButtonCancel", CancelSetup},
    {"kvsetupe", "ButtonNext", CheckEnvironment},
    {"kvsetupe", "ButtonPrevious", EnvironmentPrevious},
    {"kvsetupe", "ButtonCancel", CancelSetup},
    {"Kvsetup4", "ButtonNext", StartCopy},
    {"Kvsetup4", "ButtonPrevious", ReadyToCopyPrevious},
    {"Kvsetup4", "ButtonCancel", CancelSetup},
    {"kvsetupu", "ButtonUpgrade", ChooseUpgrade},
    {"kvsetupu", "ButtonPrevious", UpgradePrevious},
    {"kvsetupu", "ButtonCancel", CancelSetup},
    {"Kvsetupw", "ButtonOkay", ContinueUpgrade},
    {"Kvsetupw", "ButtonExport", ExportWarnings},
    {"Kvsetupw", "ButtonCancel", AbandonUpgrade},
};

// The installing page has no buttons, but its close command ends the run like the
// others'; the warnings page has no close command.
constexpr CloseBinding kCloses[] = {
    {"Kvsetup1", CancelSetup}, {"Kvsetup3", CancelSetup}, {"Kvsetupi", CancelSetup},
    {"Kvsetupo", CancelSetup}, {"kvsetupe", CancelSetup}, {"Kvsetup4", CancelSetup},
    {"kvsetupu", CancelSetup}, {"Kvsetup5", CancelSetup},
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
