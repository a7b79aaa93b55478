// The handler table against the page data: every button and every close command is
// bound, and every binding names a button or page that is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "wizard/handler_table.h"
#include "wizard/run_pages.h"
#include "wizard/page_data.h"
#include "wizard/pages.h"

namespace kv {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

const forms::PageDef* PageNamed(std::string_view name) {
  for (const forms::PageDef* page : WizardPageData())
    if (SameName(page->name, name)) return page;
  return nullptr;
}

int BindingsOf(std::string_view page, std::string_view control) {
  return static_cast<int>(std::count_if(ClickBindings().begin(), ClickBindings().end(), [&](const ClickBinding& click) {
    return SameName(click.page, page) && SameName(click.control, control);
  }));
}

int CloseBindingsOf(std::string_view page) {
  return static_cast<int>(std::count_if(CloseBindings().begin(), CloseBindings().end(),
                                        [&](const CloseBinding& close) { return SameName(close.page, page); }));
}

TEST(HandlerTable, BindsEveryButtonOfEveryPageOnce) {
  int buttons = 0;
  for (const forms::PageDef* page : WizardPageData()) {
    for (const forms::ControlDef& control : page->controls) {
      if (control.kind != forms::ControlKind::kButton) continue;
      ++buttons;
      EXPECT_EQ(BindingsOf(page->name, control.name), 1) << page->name << " " << control.name;
    }
  }
  EXPECT_EQ(buttons, 23) << "the pages' buttons, counted from their data";
}

TEST(HandlerTable, BindsTheCloseCommandOfEveryPageThatHasOne) {
  for (const forms::PageDef* page : WizardPageData()) {
    EXPECT_EQ(CloseBindingsOf(page->name), page->closeBox ? 1 : 0) << page->name;
  }
}

TEST(HandlerTable, NamesOnlyButtonsAndPagesThatExist) {
  for (const ClickBinding& click : ClickBindings()) {
    SCOPED_TRACE(std::string(click.page) + " " + click.control);
    EXPECT_NE(click.handler, nullptr);
    const forms::PageDef* page = PageNamed(click.page);
    ASSERT_NE(page, nullptr) << "no such page";
    const auto control = std::find_if(page->controls.begin(), page->controls.end(),
                                      [&](const forms::ControlDef& c) { return SameName(c.name, click.control); });
    ASSERT_NE(control, page->controls.end()) << "no such control";
    EXPECT_EQ(control->kind, forms::ControlKind::kButton);
  }
  for (const CloseBinding& close : CloseBindings()) {
    EXPECT_NE(close.handler, nullptr) << close.page;
    EXPECT_NE(PageNamed(close.page), nullptr) << close.page;
  }
}

// The forms layer refuses a name it does not know, so registering over the created
// pages is the check that the table and the pages agree as the program runs.
TEST(HandlerTable, RegistersOverTheCreatedPages) {
  forms::ResetForms();
  CreateWizardPages();
  RunContext run;
  FormsRunPages pages{run};
  WizardContext wizard{run, pages, {}, {}};
  EXPECT_NO_THROW(RegisterPageHandlers(wizard));
  forms::ResetForms();
}

}  // namespace
}  // namespace kv
