// The upgrade page: shown when the chosen directory holds an installation.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// The Show Issues box is the one choice on this page besides the buttons. AnswersFromPages counts
// it as ticked only at exactly 1, and an unattended run writes it only when its answers mention
// it, so the starting value given here decides otherwise.
constexpr ControlDef kControls[] = {
    Label("Label1", 1, 2, 2, 61, 10,
          "An installation was found in that directory. Before applying this upgrade be "
          "sure you have backed up your files first."),
    Button(control_name::kUpgrade, 4, 1, 3, 25, 0, ButtonRole::kDefault, "&Upgrade installation"),
    Label("Label2", 4, 27, 2, 35, 15,
          "Click this button to have the Setup Wizard upgrade your current files."),
    CheckBox(control_name::kShowIssues, 12, 1, 1, 53, 15, 1,
             "Warn me if my current settings may cause problems", 1),
    Button(control_name::kCancel, 14, 1, 3, 12, 2, ButtonRole::kCancel, "&Cancel"),
    Button(control_name::kPrevious, 14, 51, 3, 12, 3, ButtonRole::kNone, "<- &Prev"),
};

constexpr forms::PageDef kPage = {
    page_name::kUpgrade, "Ready to upgrade files", kStandardRow, kStandardCol, kStandardHeight,
    kStandardWidth, kPageForeground, 0, forms::FrameKind::kFixed, true, kControls};

}  // namespace

// The definition has static storage, so the reference stays valid for the whole program.
const forms::PageDef& UpgradePage() { return kPage; }

}  // namespace kv
