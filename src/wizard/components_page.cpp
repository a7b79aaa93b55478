// The components page: one check box for each of the package's components 1, 2, 3.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// The handlers find these boxes by page and control name, so a box added here counts as a choice
// in AnyComponentChosen only when kComponentBoxes lists it too. The long texts are adjacent string
// literals that the compiler joins; each piece but the last ends in a space, or two words would
// run together.
constexpr ControlDef kControls[] = {
    Label("Label1", 1, 1, 3, 61, 11,
          "Choose the individual components for the Setup Wizard to install from this "
          "release of Korvane. Note that RURIDE is required for the Internet client/server "
          "utilities."),
    CheckBox(control_name::kMainProgram, 5, 1, 1, 62, 15, 1,
             "Main program files, message editor, RURIDE, archivers", 1),
    CheckBox(control_name::kInternetUtilities, 6, 1, 1, 55, 15, 2, "Internet BINKD utilities and EMAIL/Usenet gating",
             1),
    CheckBox(control_name::kHtmlSamples, 7, 1, 1, 60, 15, 3,
             "HTML sample files for Web servers such as Apache and IIS", 1),
    Label("Label2", 9, 1, 1, 62, 11, "When finished, click the NEXT button to begin installation."),
    Button(control_name::kCancel, 14, 1, 3, 12, 4, ButtonRole::kCancel, "&Cancel"),
    Button(control_name::kPrevious, 14, 38, 3, 12, 5, ButtonRole::kNone, "<- &Prev"),
    Button(control_name::kNext, 14, 51, 3, 12, 0, ButtonRole::kDefault, "&Next ->"),
};

// The same title as the typical/custom page: both choose what to install.
constexpr forms::PageDef kPage = {
    page_name::kComponents, "Select components to install", kStandardRow, kStandardCol,
    kStandardHeight, kStandardWidth, kPageForeground, 0, forms::FrameKind::kFixed, true,
    kControls};

}  // namespace

// The reference is to a constant with static storage, so it stays valid for the whole run, as does
// the control table it uses.
const forms::PageDef& ComponentsPage() { return kPage; }

}  // namespace kv
