#pragma once
// A small page of every control kind on the headless console, and helpers to send
// keys and read cells back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"

#include "platform/console/text_screen.h"
#include "platform/forms/forms.h"
#include "support/services/test_services.h"

namespace kv::forms::test {

// Handlers are plain functions: they note their name here.
std::vector<std::string>& Calls();

// The sample page: 66 x 19 at row 3, column 7, so its inner area starts at 4, 8.
inline constexpr int kPageRow = 3, kPageCol = 7;
inline constexpr int kInnerRow = kPageRow + 1, kInnerCol = kPageCol + 1;

// Controls (inner places): Info label 0,1; Name text box 2,1 (10 wide, tab 1);
// Tick check box 4,1 (tab 2); List list box 6,1 (4 x 20, tab 3); ButtonCancel
// 12,1 (tab 4, cancel); ButtonNext 12,40 (tab 0, default).
void CreateSamplePage();

// Where CP437 text first stands on the screen (row, column), if anywhere.
std::optional<std::pair<int, int>> FindOnScreen(const TextScreen& screen, std::string_view text);

// Installs itself in front of the test console for its lifetime: events queued with
// Push come first, then those the hook makes from the screen as it is at that moment
// (a modal box is up during Wait), then the key script's. Mouse wheel events and
// clicks on a box's buttons need it: the key script has no wheel token, and a box
// exists only while it waits.
class InjectingConsole final : public Console {
 public:
  using Hook = std::function<std::optional<InputEvent>(const TextScreen&)>;
  InjectingConsole();
  ~InjectingConsole() override;
  void Push(InputEvent event) { queue_.push_back(std::move(event)); }
  void SetHook(Hook hook) { hook_ = std::move(hook); }

  void WritePlainLine(std::string_view utf8) override { inner_.WritePlainLine(utf8); }
  void Present(const TextScreen& text, const GraphicsScreen& graphics) override { inner_.Present(text, graphics); }
  bool GraphicsAvailable() override { return inner_.GraphicsAvailable(); }
  InputEvent Poll() override;
  InputEvent Wait() override;
  void Snapshot(const TextScreen& text, const GraphicsScreen& graphics) override { inner_.Snapshot(text, graphics); }
  void Shutdown(const TextScreen& text) override { inner_.Shutdown(text); }
  std::vector<std::pair<std::string, std::string>> InheritedSettings() override { return inner_.InheritedSettings(); }

 private:
  std::optional<InputEvent> Next();
  Console& inner_;
  std::vector<InputEvent> queue_;
  Hook hook_;
};

class FormsTest : public ::testing::Test {
 protected:
  FormsTest();
  ~FormsTest() override;

  // Sends KV_KEYS tokens and handles them.
  void Keys(const std::string& tokens);
  // CP437 characters of a screen row from a column, `width` of them.
  std::string ScreenText(int row, int col, int width);
  // The sample page's cell at an inner place.
  Cell Inner(int row, int col);
  static std::string Click(int row, int col);

  kv::test::TestServices services_;
};

}  // namespace kv::forms::test
