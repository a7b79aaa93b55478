// The typical/custom page. It has no next button: its previous button stands where
// the other pages have their next button.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// Each button name has to match its entry in ClickBindings together with the page name: an
// unattended run presses kTypical or kCustom here by those two names, and Press throws
// std::logic_error when no binding has both.
constexpr ControlDef kControls[] = {
    Label("Label1", 1, 2, 1, 61, 11, "There are two ways to install Korvane. Please choose:"),
    Button(control_name::kTypical, 3, 1, 3, 25, 0, ButtonRole::kDefault, "&Typical installation"),
    Label("Label2", 3, 27, 1, 35, 11, "All components will be installed."),
    Label("Label4", 4, 27, 1, 34, 15, "Recommended for newcomers."),
    Button(control_name::kCustom, 7, 1, 3, 25, 1, ButtonRole::kNone, "&Custom installation"),
    Label("Label3", 7, 27, 3, 35, 11,
          "If you're a network administrator and only wish to install certain features, "
          "select this choice."),
    Button(control_name::kCancel, 14, 1, 3, 12, 3, ButtonRole::kCancel, "&Cancel"),
    Button(control_name::kPrevious, 14, 51, 3, 12, 2, ButtonRole::kNone, "<- &Prev"),
};

// The handlers hide and show the page by the name kSetupType, and AnswerPage compares it with the
// top page's name, so all of them must keep using the same constant.
constexpr forms::PageDef kPage = {
    page_name::kSetupType, "Select components to install", kStandardRow, kStandardCol,
    kStandardHeight, kStandardWidth, kPageForeground, 0, forms::FrameKind::kFixed, true,
    kControls};

}  // namespace

const forms::PageDef& SetupTypePage() { return kPage; }

}  // namespace kv
