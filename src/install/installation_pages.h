#pragma once
// The two pages the installation run shows, as the run sees them: the installing page
// with its task marks, status line and progress frame, and the warnings page with its
// list. The wizard owns the pages and hands the run an implementation; nothing below
// the wizard names a page or a control. A run that goes back to the directory page
// only says so (RunStop): the wizard shows that page.
#include <string>
#include <string_view>

#include "shared/user_boxes.h"

namespace kv {

// The six task lines of the installing page, top to bottom.
enum class InstallTask { kCheckRequirements = 1, kPrepareDirectory, kMigrateSettings, kCopyFiles, kPlugAndPlay, kStartMailer };

// The Error box comes with the pages (UserBoxes): the run says there what stops it.
class InstallationPages : public UserBoxes {
 public:
  virtual ~InstallationPages() = default;

  // The ready-to-copy page goes and the installing page shows.
  virtual void ShowInstallingPage() = 0;
  virtual void HideInstallingPage() = 0;
  // A check mark and a blank beside the task; a mark, once set, stays.
  virtual void MarkTask(InstallTask task) = 0;
  // The line under the frame: what the run is doing, the file being copied.
  virtual void ShowStatus(std::string_view text) = 0;
  // The three rows of the progress frame, and the middle one alone as the bar moves.
  virtual void DrawFrame(std::string_view top, std::string_view bar, std::string_view bottom) = 0;
  virtual void DrawBar(std::string_view bar) = 0;

  // The warnings list: emptied at the start of every run, one line at a time after.
  virtual void ClearWarnings() = 0;
  virtual void AddWarningLine(std::string_view line) = 0;
  // The installing page goes and the warnings page shows with its list.
  virtual void ShowWarningsPage() = 0;
};

// The inside of the progress bar, in characters.
inline constexpr int kBarWidth = 60;

// Marks the first two tasks and draws the empty progress frame; the status line is
// left alone.
void SetUpInstallingPage(InstallationPages& pages);

// The bar row: its two sides around `fill` and blanks up to kBarWidth.
std::string BarRow(std::string_view fill);

}  // namespace kv
