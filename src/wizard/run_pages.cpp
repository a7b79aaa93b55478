#include "wizard/run_pages.h"

#include <string>

#include "platform/forms/forms.h"
#include "shared/run_log.h"
#include "wizard/message_box.h"
#include "wizard/page_names.h"

namespace kv {

namespace {

constexpr char kCheckMark = '\xFB';
using control_name::kWarningList;

class FormsRunPages final : public InstallationPages {
 public:
  void ShowError(std::string_view message) override { ShowMessage(message, forms::kMsgOk, "Error"); }
  void EnterDisplay() override { forms::EnterFormsDisplay(); }
  void LeaveDisplay() override { forms::LeaveFormsDisplay(); }

  void ShowInstallingPage() override {
    forms::HidePage(page_name::kReadyToCopy);
    forms::ShowPage(page_name::kInstalling);
  }
  void HideInstallingPage() override { forms::HidePage(page_name::kInstalling); }

  void MarkTask(InstallTask task) override {
    forms::SetCaption(page_name::kInstalling, control_name::TaskMark(static_cast<int>(task)),
                      std::string{kCheckMark, ' '});
  }
  void ShowStatus(std::string_view text) override {
    forms::SetCaption(page_name::kInstalling, control_name::kFileName, text);
  }
  void DrawFrame(std::string_view top, std::string_view bar, std::string_view bottom) override {
    forms::SetCaption(page_name::kInstalling, control_name::kBarTop, top);
    forms::SetCaption(page_name::kInstalling, control_name::kBar, bar);
    forms::SetCaption(page_name::kInstalling, control_name::kBarBottom, bottom);
  }
  void DrawBar(std::string_view bar) override { forms::SetCaption(page_name::kInstalling, control_name::kBar, bar); }

  void ClearWarnings() override {
    while (forms::ListCount(page_name::kWarnings, kWarningList) > 0) {
      forms::RemoveItem(page_name::kWarnings, kWarningList, 0);
    }
  }
  void AddWarningLine(std::string_view line) override {
    if (!line.empty()) LogLine("finding: " + std::string(line));
    forms::AddItem(page_name::kWarnings, kWarningList, line);
  }
  void ShowWarningsPage() override { StopAt(page_name::kWarnings); }
  void ShowDirectoryPage() override { StopAt(page_name::kDirectory); }

 private:
  static void StopAt(const char* page) {
    forms::HidePage(page_name::kInstalling);
    forms::ShowPage(page);
  }
};

}  // namespace

void SayCompletingInstallation(const TargetDir& target) {
  forms::SetCaption(page_name::kInstalling, "CFResume",
                    "Completing the installation into " + target.WithBackslash() + ".");
}

InstallationPages& RunPages() {
  static FormsRunPages pages;
  return pages;
}

}  // namespace kv
