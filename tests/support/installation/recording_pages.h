#pragma once
// The pages and boxes of an installation run as a test sees them: every call the run
// makes, in order, with nothing drawn, so that a test of the run states what reached
// the user without going through the wizard's forms.
#include <string>
#include <string_view>
#include <vector>

#include "install/installation_pages.h"

namespace kv::test {

class RecordingPages final : public InstallationPages {
 public:
  // Every call, one line each: its name, then its text or task number.
  std::vector<std::string> calls;
  // The messages of the Error boxes, in order.
  std::vector<std::string> errors;
  // The warnings list as the run left it: emptied by ClearWarnings, a line an AddWarningLine.
  std::vector<std::string> warnings;

  void ShowError(std::string_view message) override {
    errors.emplace_back(message);
    Note("ShowError", message);
  }
  void EnterDisplay() override { Note("EnterDisplay"); }
  void LeaveDisplay() override { Note("LeaveDisplay"); }

  void ShowInstallingPage() override { Note("ShowInstallingPage"); }
  void HideInstallingPage() override { Note("HideInstallingPage"); }
  void MarkTask(InstallTask task) override { Note("MarkTask", std::to_string(static_cast<int>(task))); }
  void ShowStatus(std::string_view text) override { Note("ShowStatus", text); }
  void DrawFrame(std::string_view top, std::string_view bar, std::string_view bottom) override {
    Note("DrawFrame", std::string(top) + "|" + std::string(bar) + "|" + std::string(bottom));
  }
  void DrawBar(std::string_view bar) override { Note("DrawBar", bar); }
  void ClearWarnings() override {
    warnings.clear();
    Note("ClearWarnings");
  }
  void AddWarningLine(std::string_view line) override {
    warnings.emplace_back(line);
    Note("AddWarningLine", line);
  }
  void ShowWarningsPage() override { Note("ShowWarningsPage"); }

 private:
  void Note(std::string_view call, std::string_view text = {}) {
    calls.push_back(text.empty() ? std::string(call) : std::string(call) + " " + std::string(text));
  }
};

}  // namespace kv::test
