// What reaches the screen: label wrapping, captions and access keys, frames, focus
// marks, appearance settings, and values set while a page is hidden.
#include <optional>
#include <string>
#include <vector>

#include "forms_fixture.h"
#include "platform/console/key_codes.h"

namespace kv::forms::test {
namespace {

// A page with one label of the given size at inner 1, 1 on a page filled with blanks.
void ShowLabelPage(const char* text, int height, int width) {
  static std::string caption;
  caption = text;
  static ControlDef controls[1];
  controls[0] = ControlDef{"Text", ControlKind::kLabel, 1, 1, height, width, 10, kPageColor, kNoTab,
                           ButtonRole::kNone, caption.c_str()};
  CreatePage(PageDef{"Labels", "Labels", kPageRow, kPageCol, 19, 66, 15, 0, FrameKind::kFixed, true, controls});
  ShowPage("Labels");
}

struct WrapCase {
  const char* name;
  const char* text;
  int height, width;
  std::vector<std::string> rows;  // the label's rows, blank-padded to its width
};

TEST_F(FormsTest, LabelsWrapAtBlanksIntoTheirHeightAndNothingSpills) {
  const std::string blocks61(61, '\xDB');
  const WrapCase cases[] = {
      {"wraps without cutting a word", "The quick brown fox jumps over the lazy dog", 3, 16,
       {"The quick brown ", "fox jumps over  ", "the lazy dog    "}},
      {"shows nothing beyond its height", "one two three four five six seven", 2, 9,
       {"one two  ", "three    "}},
      {"cuts a word longer than the width", "abcdefghijkl mn", 2, 5, {"abcde", "fghij"}},
      {"keeps leading and inner blanks", "  \xDB\xCD\xCD\xDB    \xDB", 1, 12, {"  \xDB\xCD\xCD\xDB    \xDB "}},
      {"a 61-character row in 60 columns", blocks61.c_str(), 1, 60, {std::string(60, '\xDB')}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowLabelPage(c.text, c.height, c.width);
    for (int r = 0; r < c.height; ++r) EXPECT_EQ(ScreenText(kInnerRow + 1 + r, kInnerCol + 1, c.width), c.rows[r]);
    // Nothing to the right of the label nor below it.
    for (int r = 0; r <= c.height; ++r) {
      const int width = r < c.height ? 1 : c.width;
      const int col = r < c.height ? kInnerCol + 1 + c.width : kInnerCol + 1;
      EXPECT_EQ(ScreenText(kInnerRow + 1 + r, col, width), std::string(width, ' ')) << "row " << r;
    }
    EXPECT_EQ(Inner(1, 1).attr, 0x0A);  // the label's colour on the page's black
  }
}

TEST_F(FormsTest, CaptionsHideTheAmpersandAndMarkTheAccessKey) {
  struct Case {
    const char* caption;
    const char* shown;
    int accessAt;  // -1: no access key
  };
  const Case cases[] = {
      {"&Next ->", "Next ->", 0},
      {"Save && &Quit", "Save & Quit", 7},
      {"Fish && Chips", "Fish & Chips", -1},
      {"<- &Prev ", "<- Prev ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ShowLabelPage(c.caption, 1, 20);
    const std::string shown = c.shown;
    EXPECT_EQ(ScreenText(kInnerRow + 1, kInnerCol + 1, static_cast<int>(shown.size()) + 1), shown + " ");
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
      const std::uint8_t attr = Inner(1, 1 + i).attr;
      if (i == c.accessAt) {
        EXPECT_NE(attr, 0x0A) << "access key at " << i << " not marked";
        EXPECT_EQ(attr >> 4, 0) << "access key keeps the background";
      } else {
        EXPECT_EQ(attr, 0x0A) << "column " << i;
      }
    }
  }
}

TEST_F(FormsTest, PageFrameTitleAndCloseBox) {
  CreateSamplePage();
  ShowPage("Sample");
  EXPECT_EQ(services_.text().At(kPageRow, kPageCol).ch, 0xDA);
  EXPECT_EQ(services_.text().At(kPageRow + 18, kPageCol + 65).ch, 0xD9);
  EXPECT_EQ(services_.text().At(kPageRow + 5, kPageCol).ch, 0xB3);
  EXPECT_NE(ScreenText(kPageRow, kPageCol, 66).find(" Sample page "), std::string::npos);
  EXPECT_EQ(ScreenText(kPageRow, kPageCol + 2, 3), "[\xFE]");

  constexpr ControlDef none[] = {{"Text", ControlKind::kLabel, 0, 0, 1, 5}};
  CreatePage(PageDef{"Big", "WARNING", 0, 0, 25, 80, 14, 4, FrameKind::kResizable, false, none});
  ShowPage("Big");
  EXPECT_EQ(ScreenText(0, 2, 3), "\xC4\xC4\xC4") << "no close box on a page without a close command";
  EXPECT_EQ(services_.text().At(24, 79).ch, 0xFE) << "resize grip";
  EXPECT_EQ(services_.text().At(5, 5).attr, 0x4E);
}

TEST_F(FormsTest, ScreenBehindThePagesFollowsAppearance) {
  CreateSamplePage();
  ShowPage("Sample");
  SetAppearance(5, 0);
  SetAppearance(6, 8);
  SetAppearance(7, 176);
  EXPECT_EQ(services_.text().At(0, 0), (Cell{176, 0x08}));
  SetAppearance(7, 177);
  SetAppearance(5, 1);
  SetAppearance(6, 14);
  EXPECT_EQ(services_.text().At(24, 79), (Cell{177, 0x1E})) << "a change redraws at once";
  EXPECT_EQ(Appearance(7), 177);
}

TEST_F(FormsTest, ShadowUnderTheActivePageOnlyWhenSwitchedOn) {
  CreateSamplePage();
  SetAppearance(5, 1);
  SetAppearance(6, 7);
  SetAppearance(7, 176);
  ShowPage("Sample");
  const int right = kPageCol + 66, below = kPageRow + 19;
  EXPECT_EQ(services_.text().At(kPageRow + 1, right), (Cell{176, 0x17}));
  SetAppearance(3, -1);
  for (const auto& [row, col] : {std::pair{kPageRow + 1, right}, {kPageRow + 10, right + 1}, {below, kPageCol + 2},
                                 {below, right + 1}}) {
    EXPECT_EQ(services_.text().At(row, col), (Cell{176, 0x00})) << row << "," << col;
  }
  EXPECT_EQ(services_.text().At(kPageRow, right).attr, 0x17) << "the shadow starts a row down";
  EXPECT_EQ(services_.text().At(below, kPageCol).attr, 0x17) << "and two columns in";
  // The start-up's backdrop is dark grey on black: the shadow must still differ from it.
  SetAppearance(5, 0);
  SetAppearance(6, 8);
  EXPECT_NE(services_.text().At(kPageRow + 1, right).attr, services_.text().At(0, 0).attr);
}

TEST_F(FormsTest, ActivePageTitleLineColoursAndUntitledFrame) {
  CreateSamplePage();
  constexpr ControlDef none[] = {{"Text", ControlKind::kLabel, 0, 0, 1, 5}};
  CreatePage(PageDef{"Small", "", 1, 1, 5, 20, 7, 0, FrameKind::kFixed, true, none});
  SetAppearance(16, 1);
  SetAppearance(17, 11);
  SetAppearance(1, 0);
  SetAppearance(2, 3);
  ShowPage("Sample");
  EXPECT_EQ(services_.text().At(kPageRow, kPageCol + 30).attr, 0x1B);
  EXPECT_EQ(services_.text().At(kPageRow, kPageCol).attr, 0x1B) << "the whole title line";

  ShowPage("Small");  // untitled and now active: settings 1 and 2
  EXPECT_EQ(services_.text().At(1, 10).attr, 0x03);
  EXPECT_EQ(services_.text().At(kPageRow, kPageCol + 30).attr, 0x0F) << "the page behind keeps its own colours";
}

TEST_F(FormsTest, ButtonTextTakesAppearanceFourOnTheButtonBackground) {
  constexpr ControlDef controls[] = {
      {"Ok", ControlKind::kButton, 0, 0, 3, 12, kPageColor, kPageColor, 0, ButtonRole::kDefault, "&Okay"},
      {"Other", ControlKind::kButton, 4, 0, 3, 12, kPageColor, kPageColor, 1, ButtonRole::kNone, "Other"},
  };
  CreatePage(PageDef{"Red", "Red", 2, 2, 10, 30, 14, 4, FrameKind::kFixed, true, controls});
  ShowPage("Red");
  // "Other" sits centred on the middle row of its button, inner row 5.
  const int row = 3 + 5;
  auto otherText = [&] {
    for (int col = 3; col < 3 + 12; ++col)
      if (services_.text().At(row, col).ch == 'O') return services_.text().At(row, col + 1);
    return Cell{};
  };
  SetAppearance(4, 7);
  EXPECT_EQ(otherText(), (Cell{'t', 0x47}));
  SetAppearance(4, 0);
  EXPECT_EQ(otherText(), (Cell{'t', 0x40}));
  // The three-dimensional look: a light top-left edge and a dark bottom-right edge.
  SetAppearance(15, -1);
  EXPECT_EQ(services_.text().At(3 + 4, 3).attr, 0x4F);
  EXPECT_EQ(services_.text().At(3 + 6, 3 + 11).attr, 0x48);
}

// A caption in its button's own colour is hidden (the page's buttons behind a message
// box, setting 4 black on a black page); its access key must hide with it rather than
// float as a lone letter.
TEST_F(FormsTest, AccessKeyHidesWithACaptionInItsButtonsColour) {
  constexpr ControlDef controls[] = {
      {"Go", ControlKind::kButton, 0, 0, 3, 12, kPageColor, kPageColor, 0, ButtonRole::kDefault, "&Go on"},
  };
  struct Case {
    int setting4, pageBackground;
    bool accented;
  };
  const Case cases[] = {
      {0, 0, false},  // black on black
      {4, 4, false},  // red on the warnings page's red
      {7, 0, true},   // the pages' light grey on black
      {0, 4, true},   // a message box's black on red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("setting 4 = " + std::to_string(c.setting4) + " on " + std::to_string(c.pageBackground));
    CreatePage(PageDef{"Buttons", "Buttons", 2, 2, 8, 30, 14, c.pageBackground, FrameKind::kFixed, true, controls});
    ShowPage("Buttons");
    SetAppearance(4, c.setting4);
    const auto at = FindOnScreen(services_.text(), "Go on");
    ASSERT_TRUE(at.has_value());
    const Cell letter = services_.text().At(at->first, at->second);
    const Cell next = services_.text().At(at->first, at->second + 1);
    EXPECT_EQ(next.attr, c.pageBackground << 4 | c.setting4);
    if (c.accented) {
      EXPECT_NE(letter.attr, next.attr);
      EXPECT_EQ(letter.attr >> 4, c.pageBackground);
    } else {
      EXPECT_EQ(letter.attr, next.attr);
    }
  }
}

TEST_F(FormsTest, PageButtonsBehindAMessageBoxShowNoStrayLetters) {
  CreateSamplePage();
  SetAppearance(4, 7);
  ShowPage("Sample");
  SetAppearance(4, 0);  // as around every message box
  InjectingConsole console;
  std::optional<std::pair<Cell, Cell>> behind;
  console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
    if (const auto at = FindOnScreen(screen, "Next ->")) {
      behind = {screen.At(at->first, at->second), screen.At(at->first, at->second + 1)};
    }
    return InputEvent{InputEvent::Kind::kKey, "\r"};
  });
  EXPECT_EQ(MessageBox("Stop here?", kMsgOk, "Question"), kResultOk);
  ASSERT_TRUE(behind.has_value()) << "Next is not covered by the box";
  EXPECT_EQ(behind->first, (Cell{'N', 0x00}));
  EXPECT_EQ(behind->second, (Cell{'e', 0x00}));
}

// Setting 15 raises buttons and check boxes: white on the top-left edges, dark grey on
// the bottom-right ones; off, the edges take the control's own text colour.
TEST_F(FormsTest, ThreeDimensionalLookFollowsSettingFifteen) {
  CreateSamplePage();
  ShowPage("Sample");
  SetAppearance(4, 7);
  struct Edge {
    const char* what;
    int row, col;  // inner place
    std::uint8_t flat, raised;
  };
  const Edge edges[] = {
      {"Cancel's top-left corner", 12, 1, 0x07, 0x0F},
      {"Cancel's left side", 13, 1, 0x07, 0x0F},
      {"Cancel's right side", 13, 12, 0x07, 0x08},
      {"Cancel's bottom edge", 14, 5, 0x07, 0x08},
      {"the check box's left bracket", 4, 1, 0x0F, 0x0F},
      {"the check box's right bracket", 4, 3, 0x0F, 0x08},
  };
  for (const int setting : {0, -1, 0}) {
    SetAppearance(15, setting);
    for (const Edge& edge : edges) {
      EXPECT_EQ(Inner(edge.row, edge.col).attr, setting != 0 ? edge.raised : edge.flat)
          << edge.what << ", setting 15 = " << setting;
    }
  }
}

TEST_F(FormsTest, FocusedControlIsPlainlyMarked) {
  CreateSamplePage();
  ShowPage("Sample");
  // Next has tab 0: a double frame and pointers; Cancel a single frame.
  EXPECT_EQ(Inner(12, 40).ch, 0xC9);
  EXPECT_EQ(Inner(13, 40).ch, 0xAF);
  EXPECT_EQ(Inner(13, 51).ch, 0xAE);
  EXPECT_EQ(Inner(13, 1).ch, 0xB3);
  EXPECT_EQ(Inner(12, 1).ch, 0xDA);
  EXPECT_FALSE(services_.text().CursorVisible());
  Keys("Tab");  // the text box: the cursor shows in it
  EXPECT_EQ(Inner(12, 40).ch, 0xDA);
  EXPECT_TRUE(services_.text().CursorVisible());
  EXPECT_EQ(services_.text().CursorRow(), kInnerRow + 2 + 1);
  EXPECT_EQ(services_.text().CursorCol(), kInnerCol + 1 + 1);
  Keys("Tab");  // the check box: its caption in reverse
  EXPECT_FALSE(services_.text().CursorVisible());
  EXPECT_EQ(Inner(4, 6), (Cell{'i', 0xF0}));
  EXPECT_EQ(Inner(6, 1).attr, 0x4F);
  Keys("Tab");  // the empty list box: its first row in reverse
  EXPECT_EQ(Inner(4, 6), (Cell{'i', 0x0F}));
  EXPECT_EQ(Inner(6, 1).attr, 0xF4);
  EXPECT_EQ(Inner(6, 20).attr, 0xF4);
  EXPECT_EQ(Inner(7, 1).attr, 0x4F);
}

// Ins shows by the cursor's shape: a block while the focused text box overwrites, the
// underline of typing otherwise.
TEST_F(FormsTest, CursorIsABlockWhileTheFocusedTextBoxOverwrites) {
  using Shape = TextScreen::CursorShape;
  CreateSamplePage();
  ShowPage("Sample");
  struct Step {
    const char* keys;
    Shape shape;
    bool visible;
  };
  const Step steps[] = {
      {"Tab", Shape::kUnderline, true},
      {"Ins", Shape::kBlock, true},
      {"\"ab\" Left", Shape::kBlock, true},
      {"Tab", Shape::kUnderline, false},  // the check box: no cursor, and no block left over
      {"S-Tab", Shape::kBlock, true},     // the box still overwrites
      {"Ins", Shape::kUnderline, true},
      {"Ins", Shape::kBlock, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    Keys(step.keys);
    EXPECT_EQ(services_.text().Shape(), step.shape);
    EXPECT_EQ(services_.text().CursorVisible(), step.visible);
  }
  // A message box has a cursor of its own; the page's comes back after it.
  services_.AddKeys("Enter");
  EXPECT_EQ(MessageBox("Note", kMsgOk, "Note"), kResultOk);
  EXPECT_EQ(services_.text().Shape(), Shape::kBlock);
  LeaveFormsDisplay();
  EXPECT_EQ(services_.text().Shape(), Shape::kUnderline) << "plain console output types with the underline";
}

TEST_F(FormsTest, InputBoxOutsideTheFormsDisplayLeavesTheCursorAsItFoundIt) {
  LeaveFormsDisplay();
  InjectingConsole console;
  console.Push({InputEvent::Kind::kKey, key::Extended(key::kIns)});
  std::optional<TextScreen::CursorShape> inBox;
  console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
    inBox = screen.Shape();
    return InputEvent{InputEvent::Kind::kKey, "\r"};
  });
  EXPECT_EQ(InputBox("Name:", "Export", "ab"), "ab");
  EXPECT_EQ(inBox, TextScreen::CursorShape::kBlock) << "the box's field overwrites";
  EXPECT_EQ(services_.text().Shape(), TextScreen::CursorShape::kUnderline);
  EXPECT_TRUE(services_.text().CursorVisible());
}

// A label drawn alone after its caption changed must leave the screen a whole redraw
// leaves; where it would not (another control over it, a page or a box over its page,
// a control that is not a label) the whole screen is drawn. A marked cell of the
// backdrop tells which: only a whole redraw paints it over.
struct CaptionCase {
  const char* name;
  const char* control;
  bool coverShown;  // a page shown over the captions page
  bool boxOpen;     // a message box open while the caption changes
  bool shadow;      // appearance 3: the active page's shadow
  bool drawnAlone;
};

constexpr ControlDef kCaptionControls[] = {
    {"Under", ControlKind::kLabel, 0, 1, 1, 20, 10, kPageColor, kNoTab, ButtonRole::kNone, "under"},
    {"Over", ControlKind::kLabel, 0, 15, 1, 20, 14, 4, kNoTab, ButtonRole::kNone, "over"},
    {"Alone", ControlKind::kLabel, 2, 1, 2, 30, 11, kPageColor, kNoTab, ButtonRole::kNone, "&alone"},
    {"Tick", ControlKind::kCheckBox, 5, 1, 1, 20, kPageColor, kPageColor, 0, ButtonRole::kNone, "&Tick"},
};
constexpr ControlDef kCoverControls[] = {{"Note", ControlKind::kLabel, 0, 0, 1, 10, 0, kPageColor, kNoTab}};

TEST_F(FormsTest, ACaptionDrawnAloneLeavesTheScreenOfAWholeRedraw) {
  const CaptionCase cases[] = {
      {"a label by itself on the top page", "Alone", false, false, false, true},
      {"the same with the shadow on", "Alone", false, false, true, true},
      {"a label under another control", "Under", false, false, false, false},
      {"a label over another control", "Over", false, false, false, false},
      {"a check box", "Tick", false, false, false, false},
      {"a page over the label's page", "Alone", true, false, false, false},
      {"a box open over the page", "Alone", false, true, false, false},
  };
  const Cell marker{'#', 0x4F};
  const auto cells = [this] {
    std::vector<Cell> all;
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int col = 0; col < TextScreen::kCols; ++col) all.push_back(services_.text().At(row, col));
    return all;
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    CreatePage(PageDef{"Captions", "Captions", kPageRow, kPageCol, 19, 66, 15, 1, FrameKind::kFixed, true,
                       kCaptionControls});
    CreatePage(PageDef{"Cover", "Cover", 5, 20, 6, 30, 0, 7, FrameKind::kFixed, false, kCoverControls});
    SetAppearance(3, c.shadow ? -1 : 0);
    ShowPage("Captions");
    if (c.coverShown) ShowPage("Cover");
    bool drawnAlone = false;
    std::vector<Cell> changed, whole;
    const auto change = [&] {
      const Cell backdrop = services_.text().At(0, 0);
      services_.text().Put(0, 0, marker);
      SetCaption("Captions", c.control, "a caption longer than any of these controls");
      drawnAlone = services_.text().At(0, 0) == marker;
      services_.text().Put(0, 0, backdrop);
      changed = cells();
      SetAppearance(3, Appearance(3));  // a setting set again redraws the whole screen
      whole = cells();
    };
    if (c.boxOpen) {
      InjectingConsole console;
      console.SetHook([&](const TextScreen&) -> std::optional<InputEvent> {
        if (changed.empty()) change();
        return InputEvent{InputEvent::Kind::kKey, "\r"};
      });
      MessageBox("Over the page", kMsgOk, "Box");
    } else {
      change();
    }
    EXPECT_EQ(drawnAlone, c.drawnAlone);
    EXPECT_TRUE(changed == whole);
    EXPECT_EQ(GetCaption("Captions", c.control), "a caption longer than any of these controls");
  }
}

TEST_F(FormsTest, ValuesSetOnAHiddenPageShowWhenItIsShownAgain) {
  CreateSamplePage();
  ShowPage("Sample");
  EXPECT_EQ(Inner(4, 2).ch, 0xFB);
  HidePage("Sample");
  SetValue("sample", "TICK", 0);
  SetText("Sample", "name", "C:\\KV");
  SetCaption("Sample", "Info", "Changed");
  AddItem("Sample", "List", "first item");
  EXPECT_EQ(GetValue("Sample", "Tick"), 0);
  ShowPage("SAMPLE");
  EXPECT_EQ(Inner(4, 2).ch, ' ');
  EXPECT_EQ(ScreenText(kInnerRow + 2, kInnerCol + 1, 6), "C:\\KV ");
  EXPECT_EQ(Inner(2, 1).attr, 0x1F);
  EXPECT_EQ(ScreenText(kInnerRow, kInnerCol + 1, 8), "Changed ");
  EXPECT_EQ(ScreenText(kInnerRow + 6, kInnerCol + 1, 10), "first item");
  SetValue("Sample", "Tick", 1);
  EXPECT_EQ(Inner(4, 2).ch, 0xFB) << "a value set on a shown page shows at once";
}

TEST_F(FormsTest, LeavingTheFormsDisplayClearsTheScreen) {
  CreateSamplePage();
  ShowPage("Sample");
  LeaveFormsDisplay();
  for (int row = 0; row < TextScreen::kRows; ++row) EXPECT_EQ(ScreenText(row, 0, 80), std::string(80, ' '));
  EXPECT_EQ(services_.text().At(12, 40).attr, 0x07);
  EXPECT_TRUE(services_.text().CursorVisible());
  SetCaption("Sample", "Info", "not drawn");
  EXPECT_EQ(ScreenText(kInnerRow, kInnerCol + 1, 9), std::string(9, ' '));
}

TEST_F(FormsTest, UnknownNamesAndWrongKindsThrowNamingThem) {
  CreateSamplePage();
  struct Case {
    const char* what;
    void (*call)();
    const char* named;
  };
  const Case cases[] = {
      {"page", [] { ShowPage("Nowhere"); }, "Nowhere"},
      {"control", [] { SetText("Sample", "Missing", "x"); }, "Missing"},
      {"handler", [] { OnClick("Sample", "NoButton", nullptr); }, "NoButton"},
      {"kind", [] { (void)GetValue("Sample", "ButtonNext"); }, "ButtonNext"},
      {"close", [] { OnClose("Ghost", nullptr); }, "Ghost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

TEST_F(FormsTest, ListBoxItemsCountReadAndRemove) {
  CreateSamplePage();
  for (const char* item : {"zero", "one", "two"}) AddItem("Sample", "List", item);
  EXPECT_EQ(ListCount("Sample", "list"), 3);
  RemoveItem("Sample", "List", 1);
  EXPECT_EQ(ListCount("Sample", "List"), 2);
  EXPECT_EQ(ReadItem("Sample", "List", 1), "two");
  EXPECT_EQ(ReadItem("Sample", "List", 2), "");
  EXPECT_EQ(ReadItem("Sample", "List", -1), "");
  EXPECT_THROW(RemoveItem("Sample", "List", 2), std::logic_error);
}

}  // namespace
}  // namespace kv::forms::test
