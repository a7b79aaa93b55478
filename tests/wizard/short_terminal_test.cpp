// Every page of the wizard, alone and under a message box of any height, keeps a row
// that shows nothing, so that a terminal of 24 rows shows the screen whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console/terminal_fit.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "wizard/page_data.h"
#include "wizard_screen.h"

namespace kv::wizard_test {
namespace {

// In front of the test console while it lives: each wait for a key notes the row a
// terminal of 24 rows would leave out of the screen as it is then, and answers Enter.
class RowWatchingConsole final : public Console {
 public:
  RowWatchingConsole() : inner_(*Sys().console) {
    Services services = Sys();
    services.console = this;
    InstallServices(services);
  }
  ~RowWatchingConsole() override {
    Services services = Sys();
    services.console = &inner_;
    InstallServices(services);
  }
  RowWatchingConsole(const RowWatchingConsole&) = delete;
  RowWatchingConsole& operator=(const RowWatchingConsole&) = delete;

  std::vector<std::optional<int>> rowsLeftOut;

  void WritePlainLine(std::string_view utf8) override { inner_.WritePlainLine(utf8); }
  void Present(const TextScreen& text, const GraphicsScreen& graphics) override { inner_.Present(text, graphics); }
  bool GraphicsAvailable() override { return inner_.GraphicsAvailable(); }
  InputEvent Poll() override { return Wait(); }
  InputEvent Wait() override {
    rowsLeftOut.push_back(terminal::RowToLeaveOut(*Sys().text, std::nullopt));
    return InputEvent{InputEvent::Kind::kKey, "\r"};
  }
  void Snapshot(const TextScreen& text, const GraphicsScreen& graphics) override { inner_.Snapshot(text, graphics); }
  void Shutdown(const TextScreen& text) override { inner_.Shutdown(text); }
  std::vector<std::pair<std::string, std::string>> InheritedSettings() override { return inner_.InheritedSettings(); }

 private:
  Console& inner_;
};

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
  return text;
}

class ShortTerminalTest : public WizardScreen {};

TEST_F(ShortTerminalTest, EveryPageAloneAndUnderAnyBoxHasARowThatShowsNothing) {
  std::string words;  // wraps into full lines of the box's 60 columns, more than fit
  for (int i = 0; i < 300; ++i) words += "word ";
  for (const forms::PageDef* page : WizardPageData()) {
    SCOPED_TRACE(page->name);
    Show(page->name);
    EXPECT_TRUE(terminal::RowToLeaveOut(Screen(), std::nullopt).has_value()) << "the page alone";
    RowWatchingConsole console;
    for (const std::string& text : {std::string("Directory does not exist. Create it?"), Lines(10), Lines(40), words}) {
      SCOPED_TRACE(text.substr(0, 20));
      console.rowsLeftOut.clear();
      forms::MessageBox(text, forms::kMsgYesNo, "Error");
      forms::InputBox(text, "Export", "EXPORT.TXT");
      ASSERT_EQ(console.rowsLeftOut.size(), 2u);
      EXPECT_TRUE(console.rowsLeftOut[0].has_value()) << "under a message box";
      EXPECT_TRUE(console.rowsLeftOut[1].has_value()) << "under an input box";
    }
    forms::HidePage(page->name);
  }
}

}  // namespace
}  // namespace kv::wizard_test
