#pragma once
// The screen as the start-up leaves it before the first page shows: appearance
// applied, banner set, InstallDir proposed. Each test gets fresh services and pages.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console/text_screen.h"
#include "platform/forms/forms.h"
#include "support/services/test_services.h"

namespace kv::wizard_test {

class WizardScreen : public ::testing::Test {
 protected:
  explicit WizardScreen(test::TestServicesOptions options = {}) : services_(std::move(options)) {}
  void SetUp() override;
  void TearDown() override;

  // Shows one page alone on the screen.
  void Show(std::string_view page);
  // Feeds key tokens and handles them.
  void Press(std::string_view tokens);
  const TextScreen& Screen() { return services_.text(); }

  test::TestServices services_;
};

// Records the clicks and closes of a page's buttons, by control name, in order.
void RecordEventsOf(std::string_view page);
std::vector<std::string>& RecordedEvents();

// The screen place of a control's first cell.
struct Place {
  int row, col;
};
Place ScreenPlace(std::string_view page, int row, int col);

}  // namespace kv::wizard_test
