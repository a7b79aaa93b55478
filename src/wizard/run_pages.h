#pragma once
// The wizard's side of the installation run's pages: the installing page and the
// warnings page as the forms hold them, and the Error box over them.
#include <string_view>

#include "install/installation_pages.h"
#include "shared/run_context.h"
#include "shared/target_dir.h"

namespace kv {

// The one implementation the program hands the run; the start makes it once, for the
// run whose boxes it shows (under answers, those are said and noted in `run`).
class FormsRunPages final : public InstallationPages {
 public:
  explicit FormsRunPages(RunContext& run);

  void ShowError(std::string_view message) override;
  void EnterDisplay() override;
  void LeaveDisplay() override;

  void ShowInstallingPage() override;
  void HideInstallingPage() override;
  void MarkTask(InstallTask task) override;
  void ShowStatus(std::string_view text) override;
  void DrawFrame(std::string_view top, std::string_view bar, std::string_view bottom) override;
  void DrawBar(std::string_view bar) override;

  void ClearWarnings() override;
  void AddWarningLine(std::string_view line) override;
  void ShowWarningsPage() override;

 private:
  RunContext& run_;
};

// A run stopped back at the directory page: the installing page goes and the
// directory page comes back, for another choice.
void ShowDirectoryPageAgain();

// A resumed run says on the installing page what it goes on with: "Completing the
// installation into C:\KV\." It says no more, since an upgrade's second run is a
// resumed run as well as one cut off is.
void SayCompletingInstallation(const TargetDir& target);

}  // namespace kv
