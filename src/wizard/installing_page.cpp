// The installing page: the task list in its box, the maker's card and the progress
// frame. No control takes the focus; the installation run writes the task marks, the
// bar and the status line.
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using namespace page;

// The single vertical line of the DOS character set, written as an escape so that the source
// file's encoding cannot alter it.
constexpr const char* kSide = "\xB3";

// The box border is 33 wide from column 1, so its right side stands in column 33, and its 18 side
// labels cover rows 2 to 10 between the borders in rows 1 and 11. Task n has its mark in row n +
// 3, beside its text: TaskMark(4) is c4 in row 7, next to "Copy new files". The bar's 62 columns
// run from 7 to 68, where "100%" also ends (65 + 4 - 1), so the scale must move with the bar.
// CFResume is spelled out again in run_pages.cpp; rename both together.
constexpr ControlDef kControls[] = {
    Label("Label7", 1, 1, 1, 33, 15,
          "\xDA"
          "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
          "\xBF"),
    // The sides of the task box, left then right, row by row.
    Label("Label10", 2, 1, 1, 1, 15, kSide),
    Label("Label11", 2, 33, 1, 1, 15, kSide),
    Label("Label12", 3, 1, 1, 1, 15, kSide),
    Label("Label13", 3, 33, 1, 1, 15, kSide),
    Label("Label14", 4, 1, 1, 1, 15, kSide),
    Label("Label15", 4, 33, 1, 1, 15, kSide),
    Label("Label16", 5, 1, 1, 1, 15, kSide),
    Label("Label17", 5, 33, 1, 1, 15, kSide),
    Label("Label18", 6, 1, 1, 1, 15, kSide),
    Label("Label19", 6, 33, 1, 1, 15, kSide),
    Label("Label20", 7, 1, 1, 1, 15, kSide),
    Label("Label21", 7, 33, 1, 1, 15, kSide),
    Label("Label22", 8, 1, 1, 1, 15, kSide),
    Label("Label23", 8, 33, 1, 1, 15, kSide),
    Label("Label24", 9, 1, 1, 1, 15, kSide),
    Label("Label25", 9, 33, 1, 1, 15, kSide),
    Label("Label26", 10, 1, 1, 1, 15, kSide),
    Label("Label27", 10, 33, 1, 1, 15, kSide),
    Label("Label8", 11, 1, 1, 33, 15,
          "\xC0"
          "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
          "\xD9"),
    Label("Label4", 2, 3, 1, 6, 15, "Tasks:"),
    Label(control_name::TaskMark(1), 4, 3, 1, 3, 10, ""),
    Label(control_name::TaskMark(2), 5, 3, 1, 3, 10, ""),
    Label(control_name::TaskMark(3), 6, 3, 1, 3, 10, ""),
    Label(control_name::TaskMark(4), 7, 3, 1, 3, 10, ""),
    Label(control_name::TaskMark(5), 8, 3, 1, 3, 10, ""),
    Label(control_name::TaskMark(6), 9, 3, 1, 3, 10, ""),
    Label("Label28", 4, 7, 1, 25, 7, "Check system requirements"),
    Label("Label29", 5, 7, 1, 25, 7, "Prepare the directory"),
    Label("Label30", 6, 7, 1, 25, 7, "Migrate mailer settings"),
    Label("Label31", 7, 7, 1, 25, 7, "Copy new files"),
    Label("Label32", 8, 7, 1, 25, 7, "Fido Plug and Play"),
    Label("Label33", 9, 7, 1, 25, 7, "Start Korvane"),
    Label("Label3", 2, 38, 1, 37, 15, "The mailer that keeps FidoNet moving"),
    Label("Label1", 4, 38, 7, 40, 11,
          "Korvane carries netmail, echomail and files between your system and the rest "
          "of Fidonet, by dial-up or over the Internet. It works beside the tossers, "
          "editors and doors the sysop already runs, and keeps your node in touch with "
          "its hub."),
    Label("Label9", 12, 38, 1, 19, 15, kCompanyName),
    Label("Label35", 13, 38, 1, 17, 15, kWebAddress),
    Label("Label34", 14, 38, 1, 9, 15, kNodeAddress),
    // Empty but in a resumed run, which says here what it completes.
    Label("CFResume", 15, 7, 2, 71, kPageForeground, ""),
    Label("Label2", 17, 7, 1, 4, 11, "0%"),
    Label("Label6", 17, 36, 1, 3, 11, "50%"),
    Label("Label5", 17, 65, 1, 4, 11, "100%"),
    Label(control_name::kBarTop, 18, 7, 1, 62, 15, ""),
    Label(control_name::kBar, 19, 7, 1, 62, 15, ""),
    Label(control_name::kBarBottom, 20, 7, 1, 62, 15, ""),
    Label(control_name::kFileName, 21, 7, 1, 62, 15, ""),
};

// FormsRunPages reaches these labels by the page's name, and kCloses repeats that name as a
// literal to bind the close command, so a new name has to be changed there as well.
constexpr forms::PageDef kPage = {
    page_name::kInstalling, "Installing Korvane", kFullRow, kFullCol, kFullHeight, kFullWidth,
    kPageForeground, 0, forms::FrameKind::kFixed, true, kControls};

}  // namespace

// WizardPageData keeps the address of this result in a static array, so it must refer to data that
// lasts as long as the program, as kPage does.
const forms::PageDef& InstallingPage() { return kPage; }

}  // namespace kv
