/*
 * Brings the wizard's pages up for a test and gathers their button clicks and closes into one
 * list. SetUp builds the pages, so a page is shown or its events recorded only after it has run.
 * Press queues key tokens and dispatches until nothing is pending, and the recording handlers
 * append to the list, which SetUp empties again.
 */
#include "wizard_screen.h"

#include <stdexcept>

#include "platform/console/screen_calls.h"
#include "wizard/page_data.h"
#include "wizard/page_names.h"
#include "wizard/pages.h"

namespace kv::wizard_test {
namespace {

std::vector<std::string> g_events;

void Closed() { g_events.push_back("close"); }

const forms::PageDef& PageData(std::string_view name) {
  for (const forms::PageDef* page : WizardPageData())
    if (page->name == name) return *page;
  throw std::logic_error("no page data named " + std::string(name));
}

}  // namespace

void WizardScreen::SetUp() {
  g_events.clear();
  SetTextMode();
  CreateWizardPages();
  ApplyScreenAppearance();
  SetWelcomeBanner();
  forms::SetText(page_name::kDirectory, control_name::kInstallDir, "C:\\KV");
  forms::EnterFormsDisplay();
}

void WizardScreen::TearDown() {
  forms::LeaveFormsDisplay();
  forms::ResetForms();
}

void WizardScreen::Show(std::string_view page) {
  forms::ShowPage(page);
  RefreshScreen();
}

void WizardScreen::Press(std::string_view tokens) {
  services_.AddKeys(tokens);
  while (forms::DispatchPendingEvents()) {
  }
}

void RecordEventsOf(std::string_view name) {
  const forms::PageDef& page = PageData(name);
  // Each button records its own name.
  for (const forms::ControlDef& control : page.controls) {
    if (control.kind != forms::ControlKind::kButton) continue;
    // The handler keeps its own copy of the name, so it does not lean on the loop variable later.
    forms::OnClick(page.name, control.name, [name = std::string(control.name)] { g_events.push_back(name); });
  }
  if (page.closeBox) forms::OnClose(page.name, Closed);
}

std::vector<std::string>& RecordedEvents() { return g_events; }

Place ScreenPlace(std::string_view page, int row, int col) {
  // Controls are placed inside the frame, one cell in from the page's corner.
  const forms::PageDef& data = PageData(page);
  // A page at row 5 puts its control row 2 on screen row 5 + 1 + 2 = 8.
  return Place{data.row + 1 + row, data.col + 1 + col};
}

}  // namespace kv::wizard_test
