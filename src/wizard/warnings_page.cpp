// The warnings page: the findings about an existing installation, in yellow on red.
// It is the one page without a close command, and its frame is the resizable kind.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

constexpr int kRed = 4;
constexpr int kYellow = 14;

constexpr ControlDef kControls[] = {
    Label("Label1", 1, 2, 6, 73, kYellow,
          "The Setup Wizard has found potential problems with your current Korvane "
          "installation. Your attention is required before upgrading can proceed. Carefully "
          "review each item in the list. When you are ready to proceed, click on OK, or "
          "click CANCEL to abort. You may also click EXPORT to save this list to a file; for "
          "inspection or diagnostics.",
          kRed),
    ListBox(control_name::kWarningList, 7, 1, 11, 76, 15, kRed, 3),
    Button(control_name::kOkay, 19, 15, 3, 12, 0, ButtonRole::kDefault, "&Okay", kRed),
    Button(control_name::kExport, 19, 32, 3, 12, 1, ButtonRole::kNone, "&Export...", kRed),
    Button(control_name::kCancel, 19, 48, 3, 12, 2, ButtonRole::kCancel, "&Cancel", kRed),
};

constexpr forms::PageDef kPage = {
    page_name::kWarnings, "WARNING", kFullRow, kFullCol, kFullHeight, kFullWidth, kYellow, kRed,
    forms::FrameKind::kResizable, false, kControls};

}  // namespace

const forms::PageDef& WarningsPage() { return kPage; }

}  // namespace kv
