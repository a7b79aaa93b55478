// How the pages behave once drawn: the banner, the long texts, the focus order and
// button roles, the access keys, and values kept while a page is hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/forms/forms.h"
#include "support/screen_words.h"
#include "wizard/page_data.h"
#include "wizard/page_names.h"
#include "wizard_screen.h"

namespace kv::wizard_test {
namespace {

using test::TrimRight;

// The same byte as '\xDB' in the first caption: code 219, the full block of code page 437.
constexpr std::uint8_t kFullBlock = 219;

// Gives one byte for each character of the UTF-8 literal. A character code page 437 lacks throws,
// so a slip in an expected row is named instead of showing as a puzzling mismatch.
std::string Cp437(std::string_view utf8) {
  const std::optional<std::string> text = Utf8ToCp437(utf8);
  if (!text) throw std::invalid_argument("not CP437: " + std::string(utf8));
  return *text;
}

// --- The welcome banner ---------------------------------------------------------------

class WelcomeBanner : public WizardScreen {};

TEST_F(WelcomeBanner, CaptionsAreTheSevenRowsOfThePicture) {
  const std::string rows[7] = {
      std::string(61, '\xDB'),  // one more than the label shows
      Cp437("  █════█    █════█    █════█    █════█    █════█    █════█"),
      Cp437("  █    █════█    █════█    █════█    █════█    █════█    █"),
      Cp437("  █════█    █════█    █════█    █════█    █════█    █════█"),
      Cp437("  █    █════█                                  █════█    █"),
      Cp437("  █════█                                            █════█"),
      Cp437("  █" + std::string(16, ' ') + "Korvane EMAIL System" + std::string(18, ' ') + "█"),
  };
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("banner row " + std::to_string(i + 1));
    // After the conversion bytes equal screen columns, so this checks the expected rows
    // themselves; the last one is 3 + 16 + 20 + 18 + 1 = 58.
    EXPECT_EQ(rows[i].size(), i == 0 ? 61u : 58u);
    EXPECT_EQ(forms::GetCaption(page_name::kWelcome, control_name::Label(i + 1)), rows[i]);
  }
}

TEST_F(WelcomeBanner, FirstRowShowsSixtyBlocksAndSpillsNowhere) {
  Show(page_name::kWelcome);
  const Place first = ScreenPlace(page_name::kWelcome, 1, 2);
  int blocks = 0;
  // Counts over the whole screen row and not over the label alone, so a 61st block drawn past the
  // label's right edge would make it 61.
  for (int col = 0; col < TextScreen::kCols; ++col)
    if (Screen().At(first.row, col).ch == kFullBlock) ++blocks;
  EXPECT_EQ(blocks, 60);
  for (int col = first.col; col < first.col + 60; ++col) {
    EXPECT_EQ(Screen().At(first.row, col).ch, kFullBlock) << "column " << col;
    EXPECT_EQ(Screen().At(first.row, col).attr, 0x0A) << "light green on black, column " << col;
  }
  // The 61st block neither shows after the label nor wraps onto the row below.
  const Place second = ScreenPlace(page_name::kWelcome, 2, 2);
  // The second row of the picture begins with two blanks and then a block, so a wrapped block
  // would stand where the first blank is expected.
  EXPECT_EQ(Screen().At(second.row, second.col).ch, ' ');
  EXPECT_EQ(Screen().At(second.row, second.col + 1).ch, ' ');
  EXPECT_EQ(Screen().At(second.row, second.col + 2).ch, kFullBlock);
}

// --- Long texts --------------------------------------------------------------------

struct LongLabel {
  const char* page;
  const char* label;
  int row, col, height, width;  // as the page gives it
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in LongLabel's
// namespace; without it a failing case prints as raw bytes.
void PrintTo(const LongLabel& label, std::ostream* out) { *out << label.page << " " << label.label; }

// Places are relative to the page, and ScreenPlace turns them into screen places. The captions are
// not repeated here: the test asks the page for them and checks how they fill the rectangle.
const LongLabel kLongLabels[] = {
    {page_name::kDirectory, control_name::Label(2), 4, 1, 4, 60},
    {page_name::kDirectory, control_name::Label(3), 9, 1, 3, 59},
    {page_name::kSetupType, control_name::Label(3), 7, 27, 3, 35},
    {page_name::kComponents, control_name::Label(1), 1, 1, 3, 61},
    {page_name::kEnvironment, control_name::Label(1), 1, 1, 2, 62},
    {page_name::kEnvironment, control_name::Label(2), 9, 1, 2, 62},
    {page_name::kEnvironment, control_name::Label(3), 11, 1, 2, 62},
    {page_name::kReadyToCopy, control_name::Label(3), 3, 1, 2, 60},
    {page_name::kUpgrade, control_name::Label(1), 1, 2, 2, 61},
    {page_name::kUpgrade, control_name::Label(2), 4, 27, 2, 35},
    {page_name::kWarnings, control_name::Label(1), 1, 2, 6, 73},
    {page_name::kInstalling, control_name::Label(1), 4, 38, 7, 40},
};

class LongLabels : public WizardScreen, public ::testing::WithParamInterface<LongLabel> {
 protected:
  // Copies the screen row by row, so the cell at row, col has the index row * TextScreen::kCols +
  // col, which the comparison in the test relies on.
  std::vector<Cell> Cells() {
    std::vector<Cell> cells;
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int col = 0; col < TextScreen::kCols; ++col) cells.push_back(Screen().At(row, col));
    return cells;
  }
};

TEST_P(LongLabels, WrapAtBlanksIntoTheirHeightAndNoFurther) {
  const LongLabel& label = GetParam();
  const std::string caption = forms::GetCaption(label.page, label.label);
  Show(label.page);
  const Place at = ScreenPlace(label.page, label.row, label.col);

  // Read back line by line: joined with single blanks they give the whole caption, so
  // no word was cut and nothing was left out; each line but the last has room for
  // no more than it holds, so the wrap was at the last blank that fits.
  std::vector<std::string> lines;
  for (int r = 0; r < label.height; ++r) {
    std::string line;
    for (int c = 0; c < label.width; ++c)
      line += static_cast<char>(Screen().At(at.row + r, at.col + c).ch);
    lines.push_back(TrimRight(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string joined;
  for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
  EXPECT_EQ(joined, caption);
  // The last line has no following word to test. Writing i + 1 < size also holds for an empty
  // list, where size - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
    // The line, one blank and the next word must be wider than the label. At width 35, a line of
    // 30 before a word of 5 needs 36 and passes; before a word of 4 it needs 35, which would have
    // fitted, and fails.
    EXPECT_GT(lines[i].size() + 1 + next.size(), static_cast<std::size_t>(label.width))
        << "line " << i + 1 << " could have taken \"" << next << "\"";
  }

  // Nothing outside the label's rectangle belongs to it.
  const std::vector<Cell> with = Cells();
  // Capturing again with an empty caption singles out the cells the caption drew. Whatever else is
  // on the page looks the same in both captures, so a difference outside the rectangle is text
  // that ran over.
  forms::SetCaption(label.page, label.label, "");
  const std::vector<Cell> without = Cells();
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int col = 0; col < TextScreen::kCols; ++col) {
      const bool inside = row >= at.row && row < at.row + label.height && col >= at.col &&
                          col < at.col + label.width;
      if (inside) continue;
      EXPECT_EQ(with[row * TextScreen::kCols + col], without[row * TextScreen::kCols + col])
          << "cell " << row << "," << col << " outside the label";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, LongLabels, ::testing::ValuesIn(kLongLabels),
                         [](const auto& p) {
                           // The label belongs in the name because a page can have several long
                           // labels, the environment page three, and GoogleTest refuses two tests
                           // of one name.
                           return std::string(p.param.page) + "_" + p.param.label;
                         });

// Every button shows its whole caption on its middle row, focused or not.
class ButtonCaptions : public WizardScreen {};

// Gives the caption as the button should draw it: the ampersand that marks the access key goes,
// the character after it stays. "&Cancel" becomes "Cancel" and "&&" a single "&". An ampersand at
// the very end is kept, and outer blanks are trimmed.
std::string Shown(std::string_view caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : TrimRight(text.substr(first));
}

TEST_F(ButtonCaptions, ShowWhole) {
  for (const forms::PageDef* page : WizardPageData()) {
    Show(page->name);
    for (const forms::ControlDef& control : page->controls) {
      if (control.kind != forms::ControlKind::kButton) continue;
      // Half the height, rounded down, is the middle row: 1 for a button of height 3, 0 for one of
      // height 1.
      const Place at = ScreenPlace(page->name, control.row + control.height / 2, control.col);
      std::string row;
      for (int c = 0; c < control.width; ++c)
        row += static_cast<char>(Screen().At(at.row, at.col + c).ch);
      EXPECT_NE(row.find(Shown(control.caption)), std::string::npos)
          << page->name << " " << control.name << " shows \"" << Cp437ToUtf8(row) << "\"";
    }
    forms::HidePage(page->name);
  }
}

// --- Focus order, roles and the close command ------------------------------------------

struct PageRoles {
  const char* page;
  std::vector<std::string> tabOrder;  // the controls that take the focus, in order
  const char* defaultButton;          // nullptr: none
  const char* cancelButton;
  bool closeBox;
};

// The order need not be the way forward: the directory page starts in its text box and comes to
// Cancel before Next. The warnings page is the one without a close handler, and the installing
// page has nothing to focus but still has to answer the close command.
const PageRoles kPageRoles[] = {
    {page_name::kWelcome, {control_name::kNext, control_name::kCancel}, control_name::kNext, control_name::kCancel, true},
    {page_name::kDirectory, {control_name::kInstallDir, control_name::kCancel, control_name::kNext},
     control_name::kNext, control_name::kCancel, true},
    {page_name::kSetupType, {control_name::kTypical, control_name::kCustom, control_name::kPrevious, control_name::kCancel},
     control_name::kTypical, control_name::kCancel, true},
    {page_name::kComponents,
     {control_name::kNext, control_name::kMainProgram, control_name::kInternetUtilities, control_name::kHtmlSamples,
      control_name::kCancel, control_name::kPrevious},
     control_name::kNext, control_name::kCancel, true},
    {page_name::kEnvironment,
     {control_name::kNext, control_name::kWindows, control_name::kOs2, control_name::kCancel, control_name::kPrevious},
     control_name::kNext, control_name::kCancel, true},
    {page_name::kReadyToCopy, {control_name::kNext, control_name::kPrevious, control_name::kCancel},
     control_name::kNext, control_name::kCancel, true},
    {page_name::kUpgrade,
     {control_name::kUpgrade, control_name::kShowIssues, control_name::kCancel, control_name::kPrevious},
     control_name::kUpgrade, control_name::kCancel, true},
    {page_name::kWarnings,
     {control_name::kOkay, control_name::kExport, control_name::kCancel, control_name::kWarningList},
     control_name::kOkay, control_name::kCancel, false},
    {page_name::kInstalling, {}, nullptr, nullptr, true},
};

void PrintTo(const PageRoles& roles, std::ostream* out) { *out << roles.page; }

// The controls a probe can see change, by name as the table writes them.
struct Probe {
  // Grouped by how a change shows: a check box in its value, a text box in its text, a list box
  // only in what is drawn.
  std::vector<std::string> checkBoxes, textBoxes, listBoxes;
};

// The controls of several pages together; one the page at hand lacks is told by the
// std::logic_error its query throws. Buttons are absent because their clicks are recorded as
// events. A new check box, text box or list box that takes the focus belongs here, or Focused
// cannot name it.
const Probe kProbes = {{control_name::kMainProgram, control_name::kInternetUtilities, control_name::kHtmlSamples,
                        control_name::kWindows, control_name::kOs2, control_name::kShowIssues},
                       {control_name::kInstallDir},
                       {control_name::kWarningList}};

class PageFocus : public WizardScreen, public ::testing::WithParamInterface<PageRoles> {
 protected:
  struct State {
    std::vector<int> values;
    std::vector<std::string> texts;
    std::vector<Cell> screen;
  };

  State Capture(const char* page) {
    State state;
    for (const std::string& name : kProbes.checkBoxes) {
      try {
        state.values.push_back(forms::GetValue(page, name));
      } catch (const std::logic_error&) {
        // A control the page lacks still takes its slot, which keeps the indexes in step with
        // kProbes. Both captures store the same -1, so it does not look like a change.
        state.values.push_back(-1);
      }
    }
    for (const std::string& name : kProbes.textBoxes) {
      try {
        state.texts.push_back(forms::GetText(page, name));
      } catch (const std::logic_error&) {
        state.texts.push_back("");
      }
    }
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int col = 0; col < TextScreen::kCols; ++col) state.screen.push_back(Screen().At(row, col));
    return state;
  }

  // Which control holds the focus: Space clicks a button, ticks a check box or types
  // into the text box; a list box moves its selection on Down.
  std::string Focused(const char* page) {
    // Probing changes the page, since the Space really ticks, types or clicks. The callers count
    // on the focus staying where it is, so that the next Tab goes on from there.
    const State before = Capture(page);
    // Cleared first, so that an event found after the Space comes from this press and not from an
    // earlier probe.
    RecordedEvents().clear();
    Press("Space");
    if (!RecordedEvents().empty()) return RecordedEvents().back();
    const State after = Capture(page);
    for (std::size_t i = 0; i < kProbes.checkBoxes.size(); ++i)
      if (before.values[i] != after.values[i]) return kProbes.checkBoxes[i];
    for (std::size_t i = 0; i < kProbes.textBoxes.size(); ++i)
      if (before.texts[i] != after.texts[i]) return kProbes.textBoxes[i];
    Press("Down");
    // Compared with the capture taken after the Space, so that only what Down changed counts.
    if (Capture(page).screen != after.screen) {
      for (const std::string& name : kProbes.listBoxes) {
        try {
          forms::ListCount(page, name);
          return name;
        } catch (const std::logic_error&) {
        }
      }
    }
    return "(nothing)";
  }
};

TEST_P(PageFocus, TabVisitsTheControlsInOrderAndComesRound) {
  const PageRoles& roles = GetParam();
  RecordEventsOf(roles.page);
  // The std::string makes this compare text and not pointers. The list box is probed twice, on the
  // way round and after Shift-Tab, and each probe moves its selection once.
  if (std::string(roles.page) == page_name::kWarnings) {
    // Room for every Down the probes press.
    for (const char* item : {"first finding", "second finding", "third finding"})
      forms::AddItem(roles.page, control_name::kWarningList, item);
  }
  Show(roles.page);
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < roles.tabOrder.size(); ++i) {
    visited.push_back(Focused(roles.page));
    // Comes after the probe, so the first name is the control focused when the page opens. As many
    // Tabs as controls bring the focus back to the first, where the check below expects it.
    Press("Tab");
  }
  std::vector<std::string> expected = roles.tabOrder;
  // Lower case on both sides makes this comparison one of order, not of how the table or an event
  // spells a name.
  for (auto& name : expected) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  for (auto& name : visited) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  EXPECT_EQ(visited, expected);
  // front() and back() must not be called on an empty vector, so a page without focusable controls
  // gets its own check and leaves.
  if (roles.tabOrder.empty()) {
    EXPECT_EQ(Focused(roles.page), "(nothing)");
    return;
  }
  EXPECT_EQ(Focused(roles.page), roles.tabOrder.front()) << "Tab after the last";
  Press("S-Tab");
  EXPECT_EQ(Focused(roles.page), roles.tabOrder.back()) << "Shift-Tab from the first";
}

TEST_P(PageFocus, EnterAndEscapeReachTheDefaultAndCancelButtons) {
  const PageRoles& roles = GetParam();
  RecordEventsOf(roles.page);
  Show(roles.page);
  // Pressed before any Tab, with the focus on the first control. On the directory page that is the
  // text box, and Enter still has to reach Next.
  Press("Enter");
  Press("Tab Tab Esc");  // Escape holds wherever the focus stands
  // Built in the order of the keys, Enter before Escape. For the installing page both pointers are
  // null, so neither key may record an event.
  std::vector<std::string> expected;
  if (roles.defaultButton) expected.push_back(roles.defaultButton);
  if (roles.cancelButton) expected.push_back(roles.cancelButton);
  EXPECT_EQ(RecordedEvents(), expected);
}

TEST_P(PageFocus, CloseCommandRunsTheCloseHandlerWhereThereIsOne) {
  const PageRoles& roles = GetParam();
  RecordEventsOf(roles.page);
  Show(roles.page);
  Press("C-F4");
  EXPECT_EQ(RecordedEvents(),
            roles.closeBox ? std::vector<std::string>{"close"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Pages, PageFocus, ::testing::ValuesIn(kPageRoles),
                         [](const auto& p) { return std::string(p.param.page); });

// --- Access keys -----------------------------------------------------------------

struct AccessKeyCase {
  const char* page;
  const char* key;
  const char* button;
};

// Each key here belongs to one button of its page. The one that two buttons of the setup type page
// share has its own test below.
const AccessKeyCase kAccessKeys[] = {
    {page_name::kWelcome, "A-n", control_name::kNext},     {page_name::kWelcome, "A-c", control_name::kCancel},
    {page_name::kDirectory, "A-n", control_name::kNext},     {page_name::kDirectory, "A-c", control_name::kCancel},
    {page_name::kSetupType, "A-t", control_name::kTypical},  {page_name::kSetupType, "A-p", control_name::kPrevious},
    {page_name::kComponents, "A-p", control_name::kPrevious},
    {page_name::kComponents, "A-c", control_name::kCancel},   {page_name::kEnvironment, "A-n", control_name::kNext},
    {page_name::kEnvironment, "A-p", control_name::kPrevious}, {page_name::kReadyToCopy, "A-p",
     control_name::kPrevious},
    {page_name::kReadyToCopy, "A-n", control_name::kNext},     {page_name::kUpgrade, "A-u", control_name::kUpgrade},
    {page_name::kUpgrade, "A-p", control_name::kPrevious}, {page_name::kUpgrade, "A-c", control_name::kCancel},
    {page_name::kWarnings, "A-o", control_name::kOkay},     {page_name::kWarnings, "A-e", control_name::kExport},
    {page_name::kWarnings, "A-c", control_name::kCancel},
};

void PrintTo(const AccessKeyCase& c, std::ostream* out) { *out << c.page << " " << c.key; }

class AccessKeys : public WizardScreen, public ::testing::WithParamInterface<AccessKeyCase> {};

TEST_P(AccessKeys, ClickTheirButton) {
  const AccessKeyCase& c = GetParam();
  RecordEventsOf(c.page);
  Show(c.page);
  Press(c.key);
  EXPECT_EQ(RecordedEvents(), std::vector<std::string>{c.button});
}

INSTANTIATE_TEST_SUITE_P(Pages, AccessKeys, ::testing::ValuesIn(kAccessKeys),
                         [](const auto& p) {
                           // Cuts off the "A-", since a test name may hold only letters, digits
                           // and underscores: "A-n" ends the name as "_n".
                           std::string key = p.param.key;
                           return std::string(p.param.page) + "_" + key.substr(2);
                         });

// "&Custom installation" and "&Cancel" share their key: it only moves the focus between
// them, in tab order and round, and Enter then clicks the one it stands on.
TEST_F(WizardScreen, SharedAccessKeyMovesTheFocusAndClicksNothing) {
  struct Case {
    const char* keys;
    const char* clicked;
  };
  // The tab order is Typical, Custom, Previous, Cancel, starting on Typical. One press goes to
  // Custom, two to Cancel, three round to Custom again. In the last case two Tabs reach Previous,
  // from where the next button with that key is Cancel.
  const Case cases[] = {
      {"A-c Enter", control_name::kCustom},      {"A-c A-c Enter", control_name::kCancel},
      {"\"ccc\" Enter", control_name::kCustom},  {"Tab Tab \"c\" Space", control_name::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RecordEventsOf(page_name::kSetupType);
    Show(page_name::kSetupType);  // the focus on Typical again
    RecordedEvents().clear();
    std::string keys = c.keys;
    // Splits at the last blank: "A-c A-c Enter" gives "A-c A-c" here and "Enter" below, so the
    // events can be looked at in between.
    Press(keys.substr(0, keys.rfind(' ')));
    EXPECT_EQ(RecordedEvents(), std::vector<std::string>{}) << "the key alone clicks nothing";
    Press(keys.substr(keys.rfind(' ') + 1));
    EXPECT_EQ(RecordedEvents(), std::vector<std::string>{c.clicked});
  }
}

// --- The mouse ---------------------------------------------------------------------

std::string ClickAt(int row, int col) { return "click:" + std::to_string(row) + "," + std::to_string(col); }

// A click on every control of every page that takes one, at a cell of its own: the
// button's handler runs, the check box turns over, the text box takes the cursor where
// the click was, the list box selects the item; the close box closes.
TEST_F(WizardScreen, ClicksReachEveryControlOfEveryPage) {
  for (const forms::PageDef* page : WizardPageData()) {
    SCOPED_TRACE(page->name);
    RecordEventsOf(page->name);
    for (const forms::ControlDef& control : page->controls) {
      if (control.kind == forms::ControlKind::kListBox) {
        for (const char* item : {"first finding", "second finding", "third finding"})
          forms::AddItem(page->name, control.name, item);
      }
    }
    Show(page->name);
    for (const forms::ControlDef& control : page->controls) {
      SCOPED_TRACE(control.name);
      const auto [row, col] = ScreenPlace(page->name, control.row, control.col);
      RecordedEvents().clear();
      switch (control.kind) {
        case forms::ControlKind::kButton:
          Press(ClickAt(row + control.height / 2, col + control.width / 2));
          EXPECT_EQ(RecordedEvents(), std::vector<std::string>{control.name});
          break;
        case forms::ControlKind::kCheckBox: {
          const int before = forms::GetValue(page->name, control.name);
          // The first click turns the value over and the second turns it back. 1 - before swaps 0
          // and 1, so the test holds for either starting value.
          Press(ClickAt(row, col + 1));
          EXPECT_EQ(forms::GetValue(page->name, control.name), 1 - before);
          Press(ClickAt(row, col + control.width - 1));  // the far end of its caption
          EXPECT_EQ(forms::GetValue(page->name, control.name), before);
          break;
        }
        case forms::ControlKind::kTextBox: {
          const std::string text = forms::GetText(page->name, control.name);
          // Clicking the third cell puts the cursor before the character at index 2, so the "+"
          // would turn "C:\KV" into "C:+\KV". The text needs at least two characters, since
          // substr(2) throws on a shorter one.
          Press(ClickAt(row, col + 2) + " \"+\"");
          EXPECT_EQ(forms::GetText(page->name, control.name), text.substr(0, 2) + "+" + text.substr(2));
          forms::SetText(page->name, control.name, text);
          break;
        }
        case forms::ControlKind::kListBox: {
          // The second item's colour while it is not selected is the yardstick: after the click
          // the second item must differ from it and the first must match it.
          const std::uint8_t plain = Screen().At(row + 1, col).attr;
          Press(ClickAt(row + 1, col + 3));
          EXPECT_NE(Screen().At(row + 1, col).attr, plain) << "the second item not selected";
          EXPECT_EQ(Screen().At(row, col).attr, plain) << "the first item still selected";
          break;
        }
        case forms::ControlKind::kLabel: break;
      }
      // Only a button may record an event; a click on another kind of control has to leave the
      // list empty.
      EXPECT_TRUE(control.kind == forms::ControlKind::kButton || RecordedEvents().empty());
    }
    RecordedEvents().clear();
    Press(ClickAt(page->row, page->col + 3));  // the close box's middle, where there is one
    EXPECT_EQ(RecordedEvents(), page->closeBox ? std::vector<std::string>{"close"} : std::vector<std::string>{});
    forms::HidePage(page->name);
  }
}

// --- Values on hidden pages ---------------------------------------------------------

class HiddenPage : public WizardScreen {
 protected:
  std::string Row(int pageRow) {
    return Screen().RowText(ScreenPlace(page_name::kComponents, pageRow, 0).row);
  }
};

TEST_F(HiddenPage, CheckBoxValueSetWhileHiddenShowsWhenShownAgain) {
  // What a clear CHECK2 looks like, set while the page is up.
  Show(page_name::kComponents);
  // The neighbour's row, kept to show at the end that it did not change with the other box.
  const std::string firstRow = Row(5);
  const std::string ticked = Row(6);
  forms::SetValue(page_name::kComponents, control_name::kInternetUtilities, 0);
  const std::string cleared = Row(6);
  // If the two looked alike, the last comparison would pass without proving anything.
  ASSERT_NE(ticked, cleared);
  // Ticked again, so that setting 0 while hidden is a real change.
  forms::SetValue(page_name::kComponents, control_name::kInternetUtilities, 1);

  forms::HidePage(page_name::kComponents);
  // Another page is drawn in between, so the components page has to be painted anew from the
  // values it kept.
  Show(page_name::kWelcome);
  forms::SetValue(page_name::kComponents, control_name::kInternetUtilities, 0);
  forms::HidePage(page_name::kWelcome);
  Show(page_name::kComponents);
  EXPECT_EQ(forms::GetValue(page_name::kComponents, control_name::kInternetUtilities), 0);
  EXPECT_EQ(forms::GetValue(page_name::kComponents, control_name::kMainProgram), 1);
  EXPECT_EQ(Row(6), cleared);
  EXPECT_EQ(Row(5), firstRow);
}

}  // namespace
}  // namespace kv::wizard_test
