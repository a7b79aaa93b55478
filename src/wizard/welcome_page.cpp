// The welcome page: the banner (written at start), the greeting and the maker's card.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// There is no Previous button, since the wizard starts here. Next leads through WelcomeNext to the
// directory page, and an unattended run presses that same button by page and control name, so
// renaming either without its click binding makes Press throw.
constexpr ControlDef kControls[] = {
    Label("Label1", 1, 2, 1, 60, 10, ""),
    Label("Label2", 2, 2, 1, 60, 10, ""),
    Label("Label3", 3, 2, 1, 60, 10, ""),
    Label("Label4", 4, 2, 1, 60, 10, ""),
    Label("Label5", 5, 2, 1, 60, 10, ""),
    Label("Label6", 6, 2, 1, 60, 10, ""),
    Label("Label7", 7, 2, 1, 60, 10, ""),
    Label("Label8", 9, 3, 1, 58, 15,
          "This wizard will install Korvane on your computer system."),
    Label("Label9", 10, 6, 1, 53, 15,
          "You may use your mouse or TAB/SPACE BAR to navigate."),
    Label("Label10", 12, 1, 1, 62, 12,
          "If you are upgrading, be sure to read the release notes first."),
    Button(control_name::kCancel, 14, 1, 3, 12, 1, ButtonRole::kCancel, "&Cancel"),
    Label("Label11", 14, 27, 1, 10, 15, kAuthorName),
    Button(control_name::kNext, 14, 51, 3, 12, 0, ButtonRole::kDefault, "&Next ->"),
    Label("Label12", 15, 23, 1, 17, 15, kWebAddressCentred),
    Label("Label13", 16, 28, 1, 9, 14, kNodeAddress),
};

// ShowWelcomePage brings the page up by this name and WelcomeNext hides it by the same one;
// AnswerPage also compares it with the top page to know which answer is due.
constexpr forms::PageDef kPage = {
    page_name::kWelcome, "Welcome!", kStandardRow, kStandardCol, kStandardHeight, kStandardWidth,
    kPageForeground, 0, forms::FrameKind::kFixed, true, kControls};

}  // namespace

const forms::PageDef& WelcomePage() { return kPage; }

}  // namespace kv
