// The ready-to-copy page: the last stop before the installation run.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

constexpr ControlDef kControls[] = {
    Label("Label1", 1, 1, 1, 63, 15, "The Setup Wizard is ready to install the files."),
    Label("Label3", 3, 1, 2, 60, 10,
          "If you are upgrading a current installation, there may be considerable "
          "disk-activity during this time. This is normal."),
    Label("Label2", 6, 1, 1, 57, 14, "Click PREVIOUS to change any settings or NEXT to proceed."),
    Button(control_name::kCancel, 14, 1, 3, 12, 2, ButtonRole::kCancel, "&Cancel"),
    // This page's caption carries a trailing blank, unlike the other pages'.
    Button(control_name::kPrevious, 14, 38, 3, 12, 1, ButtonRole::kNone, "<- &Prev "),
    Button(control_name::kNext, 14, 51, 3, 12, 0, ButtonRole::kDefault, "&Next ->"),
};

constexpr forms::PageDef kPage = {
    page_name::kReadyToCopy, "Ready to Copy Files", kStandardRow, kStandardCol, kStandardHeight,
    kStandardWidth, kPageForeground, 0, forms::FrameKind::kFixed, true, kControls};

}  // namespace

const forms::PageDef& ReadyToCopyPage() { return kPage; }

}  // namespace kv
