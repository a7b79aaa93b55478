/*
 * Builds a page with one set of controls whose handlers write short names into a shared list, so a
 * test can compare what ran with what it expected. Input reaches the forms either as key tokens
 * handed to the test services or through a console that stands in front of the installed one. That
 * console swaps itself into the service table while it lives and falls back to the console it
 * replaced when it has no event of its own.
 */
#include "forms_fixture.h"

#include "platform/console/screen_calls.h"

namespace kv::forms::test {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

namespace {

constexpr ControlDef kSampleControls[] = {
    {"Info", ControlKind::kLabel, 0, 1, 1, 40, 11, kPageColor, kNoTab, ButtonRole::kNone, "Sample text"},
    {"Name", ControlKind::kTextBox, 2, 1, 1, 10, 15, 1, 1},
    {"Tick", ControlKind::kCheckBox, 4, 1, 1, 30, 15, kPageColor, 2, ButtonRole::kNone, "&Tick me", 1},
    {"List", ControlKind::kListBox, 6, 1, 4, 20, 15, 4, 3},
    {"ButtonCancel", ControlKind::kButton, 12, 1, 3, 12, kPageColor, kPageColor, 4, ButtonRole::kCancel, "&Cancel"},
    {"ButtonNext", ControlKind::kButton, 12, 40, 3, 12, kPageColor, kPageColor, 0, ButtonRole::kDefault, "&Next ->"},
};

}  // namespace

void CreateSamplePage() {
  CreatePage(PageDef{"Sample", "Sample page", kPageRow, kPageCol, 19, 66, 15, 0, FrameKind::kFixed, true,
                     kSampleControls});
  OnClick("Sample", "ButtonNext", [] { Calls().push_back("next"); });
  OnClick("Sample", "ButtonCancel", [] { Calls().push_back("cancel"); });
  OnClose("Sample", [] { Calls().push_back("close"); });
}

std::optional<std::pair<int, int>> FindOnScreen(const TextScreen& screen, std::string_view text) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    std::string line;
    for (int col = 0; col < TextScreen::kCols; ++col) line += static_cast<char>(screen.At(row, col).ch);
    // The column is the offset in a string built from one character per cell, so text that runs on
    // from one row to the next is not found.
    if (const auto at = line.find(text); at != std::string::npos) return std::pair{row, static_cast<int>(at)};
  }
  return std::nullopt;
}

InjectingConsole::InjectingConsole() : inner_(*Sys().console) {
  Services services = Sys();
  // Only the console entry changes in the copy. inner_ was bound before this swap; bound after it,
  // Poll and Wait would forward to themselves.
  services.console = this;
  InstallServices(services);
}

InjectingConsole::~InjectingConsole() {
  Services services = Sys();
  // Nested instances must end in reverse order, since each puts back the console it found.
  services.console = &inner_;
  InstallServices(services);
}

std::optional<InputEvent> InjectingConsole::Next() {
  if (!queue_.empty()) {
    InputEvent event = queue_.front();
    queue_.erase(queue_.begin());
    return event;
  }
  if (hook_) return hook_(*Sys().text);
  return std::nullopt;
}

InputEvent InjectingConsole::Poll() {
  if (auto event = Next()) return *event;
  return inner_.Poll();
}

InputEvent InjectingConsole::Wait() {
  if (auto event = Next()) return *event;
  return inner_.Wait();
}

FormsTest::FormsTest() {
  // The list is static and outlives each test, so names left by an earlier one are dropped here.
  Calls().clear();
  SetTextMode();
  EnterFormsDisplay();
}

FormsTest::~FormsTest() { ResetForms(); }

void FormsTest::Keys(const std::string& tokens) {
  services_.AddKeys(tokens);
  // Runs until a dispatch reports nothing handled, so all the effects are in place when Keys
  // returns.
  while (DispatchPendingEvents()) {
  }
}

std::string FormsTest::ScreenText(int row, int col, int width) {
  std::string text;
  for (int c = col; c < col + width; ++c) {
    text += static_cast<char>(services_.text().At(row, c).ch);
  }
  return text;
}

Cell FormsTest::Inner(int row, int col) { return services_.text().At(kInnerRow + row, kInnerCol + col); }

std::string FormsTest::Click(int row, int col) { return "click:" + std::to_string(row) + "," + std::to_string(col); }

}  // namespace kv::forms::test
