// The directory page: where to install. It has no previous button.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// The text box gets no text here; InitializeSetup puts the proposed directory into it.
// CheckDirectory reads it back by page and control name on Next and, when it refuses the entry,
// leaves this page up for another try.
constexpr ControlDef kControls[] = {
    Label("Label1", 1, 1, 1, 60, 11, "Please specify the directory to install the files to:"),
    TextBox(control_name::kInstallDir, 2, 1, 1, 60, 15, 1, 0),
    Label("Label2", 4, 1, 4, 60, 11,
          "Approximately 6 megabytes of hard drive space will be required for a standard "
          "installation. If you are installing to a LAN server or a networked drive, be "
          "sure that you have proper read/write/directory permissions first."),
    Label("Label3", 9, 1, 3, 59, 11,
          "Korvane does not modify any settings related to your operating system, and "
          "un-installation is as easy as deleting the directory."),
    Button(control_name::kCancel, 14, 1, 3, 12, 1, ButtonRole::kCancel, "&Cancel"),
    Button(control_name::kNext, 14, 51, 3, 12, 2, ButtonRole::kDefault, "&Next ->"),
};

// The values are matched to forms::PageDef by position, so a field added or moved there must be
// followed here.
constexpr forms::PageDef kPage = {
    page_name::kDirectory, "Preparing the Directory", kStandardRow, kStandardCol, kStandardHeight,
    kStandardWidth, kPageForeground, 0, forms::FrameKind::kFixed, true, kControls};

}  // namespace

const forms::PageDef& DirectoryPage() { return kPage; }

}  // namespace kv
