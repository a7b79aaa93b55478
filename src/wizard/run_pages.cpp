/*
 * Turns what the installation run reports into forms calls on the installing and warnings pages.
 * ShowInstallingPage takes over from the ready-to-copy page, the marks, status and bar are then
 * written as captions, and a stop that needs the user swaps the installing page for the warnings
 * or directory page. The texts shown live in the forms layer's controls.
 */
#include "wizard/run_pages.h"

#include <string>

#include "platform/forms/forms.h"
#include "wizard/message_box.h"
#include "wizard/page_names.h"

namespace kv {

namespace {

constexpr char kCheckMark = '\xFB';
using control_name::kWarningList;

void StopAt(const char* page) {
  forms::HidePage(page_name::kInstalling);
  forms::ShowPage(page);
}


}  // namespace

FormsRunPages::FormsRunPages(RunContext& run) : run_(run) {}

// No answer answers an Error box: under answers it is said and ends the run.
void FormsRunPages::ShowError(std::string_view message) { ShowMessage(run_, std::nullopt, message, forms::kMsgOk, "Error"); }
void FormsRunPages::EnterDisplay() { forms::EnterFormsDisplay(); }
void FormsRunPages::LeaveDisplay() { forms::LeaveFormsDisplay(); }

void FormsRunPages::ShowInstallingPage() {
  forms::HidePage(page_name::kReadyToCopy);
  forms::ShowPage(page_name::kInstalling);
}
void FormsRunPages::HideInstallingPage() { forms::HidePage(page_name::kInstalling); }

// The task's number must lie in 1 to 6, because TaskMark subtracts 1 and indexes its table
// directly: 4 picks kTaskMarks[3], "c4".
void FormsRunPages::MarkTask(InstallTask task) {
  forms::SetCaption(page_name::kInstalling, control_name::TaskMark(static_cast<int>(task)),
                    std::string{kCheckMark, ' '});
}
void FormsRunPages::ShowStatus(std::string_view text) {
  forms::SetCaption(page_name::kInstalling, control_name::kFileName, text);
}
void FormsRunPages::DrawFrame(std::string_view top, std::string_view bar, std::string_view bottom) {
  forms::SetCaption(page_name::kInstalling, control_name::kBarTop, top);
  forms::SetCaption(page_name::kInstalling, control_name::kBar, bar);
  forms::SetCaption(page_name::kInstalling, control_name::kBarBottom, bottom);
}
// Rewrites the middle row alone; the rows above and below stay as DrawFrame left them.
void FormsRunPages::DrawBar(std::string_view bar) { forms::SetCaption(page_name::kInstalling, control_name::kBar, bar); }

void FormsRunPages::ClearWarnings() {
  // Removing item 0 until the count reaches zero needs no index that shifts as the list shrinks,
  // and an empty list is left as it is.
  while (forms::ListCount(page_name::kWarnings, kWarningList) > 0) {
    forms::RemoveItem(page_name::kWarnings, kWarningList, 0);
  }
}
void FormsRunPages::AddWarningLine(std::string_view line) {
  forms::AddItem(page_name::kWarnings, kWarningList, line);
}
void FormsRunPages::ShowWarningsPage() { StopAt(page_name::kWarnings); }
void ShowDirectoryPageAgain() { StopAt(page_name::kDirectory); }

void SayCompletingInstallation(const TargetDir& target) {
  forms::SetCaption(page_name::kInstalling, "CFResume",
                    "Completing the installation into " + target.WithBackslash() + ".");
}

}  // namespace kv
