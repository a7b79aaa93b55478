// The environment page: two independent check boxes, both or neither may be ticked.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// Next runs CheckEnvironment, which goes on to the ready-to-copy page when either box is non-zero.
// With both at 0 it asks whether to do without the Internet utilities: No brings this page back,
// Yes unticks them on the components page and goes on only if another component is still chosen.
constexpr ControlDef kControls[] = {
    Label("Label1", 1, 1, 2, 62, 11,
          "The Internet features of Korvane require that you specify which operating "
          "environment you are using. Please choose:"),
    CheckBox(control_name::kWindows, 5, 16, 1, 34, 15, 1, "Microsoft Windows 95 or higher", 1),
    CheckBox(control_name::kOs2, 7, 16, 1, 32, 15, 2, "IBM OS/2 Warp 2.11 or higher", 0),
    Label("Label2", 9, 1, 2, 62, 11,
          "If you are not using either environment, then do NOT install the Internet "
          "components - use the BINKD support for your OS."),
    Label("Label3", 11, 1, 2, 62, 11,
          "For help with advanced issues pertaining to BINKD, consult the KORVANE echo on "
          "Fidonet for help."),
    Button(control_name::kCancel, 14, 1, 3, 12, 3, ButtonRole::kCancel, "&Cancel"),
    Button(control_name::kPrevious, 14, 38, 3, 12, 4, ButtonRole::kNone, "<- &Prev"),
    Button(control_name::kNext, 14, 51, 3, 12, 0, ButtonRole::kDefault, "&Next ->"),
};

// The page name is the key by which the handlers show, hide and read this page, so it must stay
// the same constant they use.
constexpr forms::PageDef kPage = {
    page_name::kEnvironment, "Specify your environment", kStandardRow, kStandardCol, kStandardHeight,
    kStandardWidth, kPageForeground, 0, forms::FrameKind::kFixed, true, kControls};

}  // namespace

const forms::PageDef& EnvironmentPage() { return kPage; }

}  // namespace kv
