// Keys and the mouse: tab order, default and cancel buttons, access keys, clicks on
// every kind of control and on the close box, text box editing, the list box.
#include <string>
#include <vector>

#include "forms_fixture.h"
#include "platform/console/screen_calls.h"

namespace kv::forms::test {
namespace {

using Strings = std::vector<std::string>;

class SamplePageTest : public FormsTest {
 protected:
  SamplePageTest() {
    CreateSamplePage();
    ShowPage("Sample");
  }
};

TEST_F(SamplePageTest, ButtonsAnswerEnterEscapeSpaceAndTheFocus) {
  struct Case {
    const char* keys;
    Strings calls;
  };
  const Case cases[] = {
      {"Enter", {"next"}},                           // default button, focused first (tab 0)
      {"Esc", {"cancel"}},                           // cancel button from anywhere
      {"Tab Enter", {"next"}},                       // text box focused: Enter clicks the default
      {"Tab Tab Enter", {"next"}},                   // check box focused: likewise
      {"S-Tab Enter", {"cancel"}},                   // focused Cancel answers Enter itself
      {"S-Tab Space", {"cancel"}},                   // and Space
      {"Tab Tab Tab Tab Enter", {"cancel"}},         // Tab reaches Cancel last (tab 4)
      {"Tab Tab Tab Tab Tab Space", {"next"}},       // and wraps round to Next
      {"S-Tab S-Tab S-Tab S-Tab S-Tab Enter", {"next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Calls().clear();
    ShowPage("Sample");  // focus back to the first in tab order
    Keys(c.keys);
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(SamplePageTest, TabOrderFollowsTheTabColumnNotTheDeclarationOrder) {
  // Each Tab lands where Space then shows what has the focus.
  Keys("Tab Tab Space");  // Name (tab 1), Tick (tab 2): toggled
  EXPECT_EQ(GetValue("Sample", "Tick"), 0);
  EXPECT_TRUE(Calls().empty());
  Keys("S-Tab \"ab\"");  // back to the text box: typed
  EXPECT_EQ(GetText("Sample", "Name"), "ab");
  Keys("S-Tab Space");  // Next (tab 0)
  EXPECT_EQ(Calls(), Strings{"next"});
}

TEST_F(SamplePageTest, AltAndLetterAndBareLetterActOnTheControl) {
  Keys("A-t");
  EXPECT_EQ(GetValue("Sample", "Tick"), 0) << "Alt-T toggles the check box";
  Keys("\"t\"");
  EXPECT_EQ(GetValue("Sample", "Tick"), 1) << "so does T where no text box has the focus";
  Keys("A-c");
  EXPECT_EQ(Calls(), Strings{"cancel"});
  Calls().clear();
  Keys("\"N\"");
  EXPECT_EQ(Calls(), Strings{"next"}) << "access keys ignore case";

  Calls().clear();
  ShowPage("Sample");
  Keys("Tab \"nt\"");  // in the text box the letters are typed
  EXPECT_EQ(GetText("Sample", "Name"), "nt");
  EXPECT_EQ(GetValue("Sample", "Tick"), 1);
  EXPECT_TRUE(Calls().empty());
  Keys("A-n");  // Alt still reaches the button
  EXPECT_EQ(Calls(), Strings{"next"});
}

TEST_F(SamplePageTest, MouseClicksReachTheControlUnderThePointer) {
  Keys(Click(kInnerRow + 13, kInnerCol + 5));  // the middle of Cancel
  EXPECT_EQ(Calls(), Strings{"cancel"});
  Keys(Click(kInnerRow + 12, kInnerCol + 51));  // the last cell of Next's frame
  EXPECT_EQ(Calls(), (Strings{"cancel", "next"}));
  Keys(Click(kInnerRow + 4, kInnerCol + 10));  // the caption of the check box
  EXPECT_EQ(GetValue("Sample", "Tick"), 0);
  Keys(Click(kInnerRow + 4, kInnerCol + 1));  // its box
  EXPECT_EQ(GetValue("Sample", "Tick"), 1);
  // Elsewhere on the page, on the frame, outside it: nothing.
  Keys(Click(kInnerRow + 16, kInnerCol + 30) + " " + Click(kPageRow, kPageCol + 30) + " " + Click(0, 0));
  EXPECT_EQ(Calls(), (Strings{"cancel", "next"}));
  EXPECT_EQ(GetValue("Sample", "Tick"), 1);
}

std::string PressAt(int row, int col) { return "press:" + std::to_string(row) + "," + std::to_string(col); }
std::string ReleaseAt(int row, int col) { return "release:" + std::to_string(row) + "," + std::to_string(col); }

// The mouse acts when its button comes up over the control it went down on, so a
// press can be taken back by sliding off before letting go.
TEST_F(SamplePageTest, ControlsActOnReleaseOverTheControlPressed) {
  const int cancelRow = kInnerRow + 13, cancelCol = kInnerCol + 5;
  const int nextRow = kInnerRow + 13, nextCol = kInnerCol + 45;
  const int tickRow = kInnerRow + 4, tickCol = kInnerCol + 1;
  const int closeCol = kPageCol + 3;
  struct Case {
    const char* what;
    std::string events;
    Strings calls;
    int tick;  // the check box afterwards (1 at the start)
  };
  const Case cases[] = {
      {"press and release on Cancel", PressAt(cancelRow, cancelCol) + " " + ReleaseAt(cancelRow, cancelCol),
       {"cancel"}, 1},
      {"released on another cell of Cancel",
       PressAt(cancelRow, cancelCol) + " " + ReleaseAt(cancelRow - 1, cancelCol + 6), {"cancel"}, 1},
      {"a press alone", PressAt(cancelRow, cancelCol), {}, 1},
      {"a release alone", ReleaseAt(nextRow, nextCol), {}, 1},
      {"slid off onto the page", PressAt(cancelRow, cancelCol) + " " + ReleaseAt(cancelRow, cancelCol + 20), {}, 1},
      {"slid onto Next", PressAt(cancelRow, cancelCol) + " " + ReleaseAt(nextRow, nextCol), {}, 1},
      {"slid off the page", PressAt(cancelRow, cancelCol) + " " + ReleaseAt(0, 0), {}, 1},
      // A press taken back leaves nothing behind: not the focus, not a pending press.
      {"slid off, then Enter", PressAt(cancelRow, cancelCol) + " " + ReleaseAt(0, 0) + " Enter", {"next"}, 1},
      {"slid off, then released on Cancel",
       PressAt(cancelRow, cancelCol) + " " + ReleaseAt(0, 0) + " " + ReleaseAt(cancelRow, cancelCol), {}, 1},
      {"a second release after the click", Click(nextRow, nextCol) + " " + ReleaseAt(nextRow, nextCol), {"next"}, 1},
      {"the check box", PressAt(tickRow, tickCol) + " " + ReleaseAt(tickRow, tickCol + 8), {}, 0},
      {"the check box slid off", PressAt(tickRow, tickCol) + " " + ReleaseAt(tickRow + 1, tickCol), {}, 1},
      {"the close box", PressAt(kPageRow, closeCol) + " " + ReleaseAt(kPageRow, closeCol + 1), {"close"}, 1},
      {"the close box slid along the title",
       PressAt(kPageRow, closeCol) + " " + ReleaseAt(kPageRow, closeCol + 10), {}, 1},
      {"pressed on the title, released on the close box",
       PressAt(kPageRow, closeCol + 10) + " " + ReleaseAt(kPageRow, closeCol), {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateSamplePage();
    ShowPage("Sample");
    Calls().clear();
    Keys(c.events);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(GetValue("Sample", "Tick"), c.tick);
  }
}

TEST_F(SamplePageTest, CloseBoxAndCtrlF4RunTheCloseHandler) {
  Keys(Click(kPageRow, kPageCol + 3));
  EXPECT_EQ(Calls(), Strings{"close"});
  Keys("C-F4");
  EXPECT_EQ(Calls(), (Strings{"close", "close"}));

  // A page without a close command (the warnings page): neither the click nor the key does anything.
  constexpr ControlDef none[] = {{"Text", ControlKind::kLabel, 0, 0, 1, 5}};
  CreatePage(PageDef{"Warn", "WARNING", 0, 0, 25, 80, 14, 4, FrameKind::kResizable, false, none});
  OnClose("Warn", [] { Calls().push_back("warn closed"); });
  ShowPage("Warn");
  Keys("C-F4 " + Click(0, 3));
  EXPECT_EQ(Calls(), (Strings{"close", "close"}));
}

TEST_F(SamplePageTest, TextBoxEditing) {
  struct Case {
    const char* keys;
    const char* text;
  };
  const Case cases[] = {
      {"\"abc\" Left Left \"X\"", "aXbc"},
      {"\"abc\" Home Del", "bc"},
      {"\"abc\" Left Bksp", "ac"},
      {"\"abc\" Home Bksp End Del", "abc"},  // nothing before the start, nothing after the end
      {"\"abcd\" Home Right Ins \"XY\"", "aXYd"},  // overwrite
      {"\"ab\" Ins Ins Home \"X\"", "Xab"},  // Ins twice: inserting again
      {"\"ab\" Ins \"cd\"", "abcd"},         // overwrite at the end appends
      {"\"C:\\KV\" Right Right \"2\"", "C:\\KV2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CreateSamplePage();  // afresh: empty, and inserting
    ShowPage("Sample");
    Keys(std::string("Tab ") + c.keys);
    EXPECT_EQ(GetText("Sample", "Name"), c.text);
  }
}

// A terminal's paste arrives whole: typed into the focused text box at its cursor,
// as far as the field takes it, and dropped where no text box has the focus.
TEST_F(SamplePageTest, PastedTextIsTypedIntoTheFocusedTextBoxOnly) {
  const std::string longest(kPastedTextLimit, 'd');
  struct Case {
    const char* name;
    std::string keysBefore;  // the Tab to the text box and what is typed, or "" to stay on Next
    std::string pasted;
    const char* keysAfter;
    std::string text;
    Strings calls;
  };
  const Case cases[] = {
      {"into an empty field", "Tab", "C:\\KV2", "", "C:\\KV2", {}},
      {"at the cursor", "Tab \"C:\\\" Home", "D:", "", "D:C:\\", {}},
      {"over the text in overwrite mode", "Tab \"C:\\KV\" Home Ins", "D", "", "D:\\KV", {}},
      {"line ends and tabs are no keys", "Tab", "C:\\\r\nKV\t2\r", "", "C:\\KV2", {}},
      {"cut where the field is full", "Tab", longest + "xyz", "", longest, {}},
      {"a field already full takes nothing", "Tab \"" + longest + "\" Home", "xyz", "", longest, {}},
      {"typed keys go on after it", "Tab", "C:\\K", "\"V\"", "C:\\KV", {}},
      {"on a button: dropped, and its letters press nothing", "", "ct\r", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateSamplePage();
    ShowPage("Sample");
    Calls().clear();
    if (!c.keysBefore.empty()) Keys(c.keysBefore);
    {
      InjectingConsole console;
      InputEvent paste;
      paste.kind = InputEvent::Kind::kPaste;
      paste.key = c.pasted;
      console.Push(paste);
      DispatchPendingEvents();
    }
    if (*c.keysAfter) Keys(c.keysAfter);
    EXPECT_EQ(GetText("Sample", "Name"), c.text);
    EXPECT_EQ(GetValue("Sample", "Tick"), 1) << "a pasted letter acted on the check box";
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(SamplePageTest, TextBoxScrollsSidewaysToKeepTheCursorInView) {
  auto field = [&] { return ScreenText(kInnerRow + 2, kInnerCol + 1, 10); };
  auto cursorCol = [&] { return services_.text().CursorCol() - 1 - (kInnerCol + 1); };
  Keys("Tab \"abcdefghijklmno\"");  // 15 characters in a 10-wide field
  EXPECT_EQ(field(), "ghijklmno ");
  EXPECT_EQ(cursorCol(), 9);
  EXPECT_EQ(ScreenText(kInnerRow + 2, kInnerCol + 11, 1), " ") << "nothing spills past the field";
  EXPECT_EQ(Inner(2, 11).attr, 0x0F) << "the page's colour after the field";
  Keys("Home");
  EXPECT_EQ(field(), "abcdefghij");
  EXPECT_EQ(cursorCol(), 0);
  Keys("End Left Left Left Left Left Left Left Left Left Left");
  EXPECT_EQ(field(), "fghijklmno");
  EXPECT_EQ(cursorCol(), 0);
  Keys("Home Del Del Del Del Del Del End");  // short again: scrolled back to the start
  EXPECT_EQ(field(), "ghijklmno ");
  // A click places the cursor after the text, or under the pointer.
  Keys("Home " + Click(kInnerRow + 2, kInnerCol + 10) + " \"+\"");
  EXPECT_EQ(GetText("Sample", "Name"), "ghijklmno+");
  Keys(Click(kInnerRow + 2, kInnerCol + 4) + " \"-\"");  // the field now starts at "h"
  EXPECT_EQ(GetText("Sample", "Name"), "ghij-klmno+");
}

class ListBoxTest : public SamplePageTest {
 protected:
  ListBoxTest() {
    for (int i = 0; i < 10; ++i) AddItem("Sample", "List", "item " + std::to_string(i));
    ShowPage("Sample");
    Keys("Tab Tab Tab");  // the list box has the focus
  }
  // The items shown in the four rows.
  Strings Shown() {
    Strings rows;
    for (int r = 0; r < 4; ++r) rows.push_back(ScreenText(kInnerRow + 6 + r, kInnerCol + 1, 6));
    return rows;
  }
  // The row of the selected item (reverse video), -1 for none.
  int SelectedRow() {
    for (int r = 0; r < 4; ++r)
      if (Inner(6 + r, 1).attr == 0xF4) return r;
    return -1;
  }
  std::uint8_t BarAt(int r) { return Inner(6 + r, 20).ch; }
};

TEST_F(ListBoxTest, KeysMoveTheSelectionAndTheViewFollows) {
  struct Case {
    const char* keys;
    const char* first;  // the top row shown
    int selectedRow;
  };
  const Case cases[] = {
      {"Down Down", "item 0", 2},
      {"Down", "item 0", 3},
      {"Down", "item 1", 3},
      {"End", "item 6", 3},
      {"Down", "item 6", 3},  // stays on the last
      {"Up Up Up Up", "item 5", 0},
      {"PgUp", "item 2", 0},
      {"PgDn", "item 2", 3},
      {"Home", "item 0", 0},
      {"Up", "item 0", 0},
  };
  EXPECT_EQ(SelectedRow(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Keys(c.keys);
    EXPECT_EQ(Shown()[0], c.first);
    EXPECT_EQ(SelectedRow(), c.selectedRow);
  }
}

TEST_F(ListBoxTest, ScrollBarShowsWhenItemsDoNotFitAndTheMouseUsesIt) {
  EXPECT_EQ(BarAt(0), 0x18);
  EXPECT_EQ(BarAt(3), 0x19);
  EXPECT_EQ(BarAt(1), 0xDB) << "thumb at the top";
  EXPECT_EQ(BarAt(2), 0xB0);
  EXPECT_EQ(Inner(6, 19).ch, ' ') << "items stop before the bar";
  Keys("End");
  EXPECT_EQ(BarAt(1), 0xB0);
  EXPECT_EQ(BarAt(2), 0xDB) << "thumb at the bottom";

  Keys(Click(kInnerRow + 6, kInnerCol + 20));  // the up arrow
  EXPECT_EQ(Shown()[0], "item 5");
  Keys(Click(kInnerRow + 9, kInnerCol + 20));  // the down arrow
  EXPECT_EQ(Shown()[0], "item 6");
  Keys(Click(kInnerRow + 7, kInnerCol + 20));  // the track above the thumb: a page up, as PgUp
  EXPECT_EQ(Shown()[0], "item 3");
  Keys(Click(kInnerRow + 8, kInnerCol + 5));  // an item: selected
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(Shown()[0], "item 3");

  // Few enough items to fit: no bar, the text uses the full width.
  while (ListCount("Sample", "List") > 4) RemoveItem("Sample", "List", 0);
  EXPECT_EQ(BarAt(0), ' ');
  EXPECT_EQ(Shown()[0], "item 6");
}

// A list of 30 items in 8 rows: the track has 6 cells, PgUp and PgDn move by 7 rows.
class TallListTest : public FormsTest {
 protected:
  TallListTest() {
    static constexpr ControlDef controls[] = {
        {"Tall", ControlKind::kListBox, 0, 0, 8, 20, 15, 1, 0},
    };
    CreatePage(PageDef{"Tall", "Tall", 0, 0, 12, 30, 15, 0, FrameKind::kFixed, true, controls});
    for (int i = 0; i < 30; ++i) AddItem("Tall", "Tall", "item " + std::to_string(i));
    ShowPage("Tall");
  }
  // The first item shown, by its number.
  int Top() { return std::stoi(ScreenText(1, 1 + 5, 2)); }
  // The row of the scroll bar (0 the up arrow, 7 the down arrow) that shows the thumb.
  int ThumbRow() {
    for (int r = 1; r < 7; ++r)
      if (services_.text().At(1 + r, 1 + 19).ch == 0xDB) return r;
    return -1;
  }
  static std::string OnBar(int barRow) { return Click(1 + barRow, 1 + 19); }
};

TEST_F(TallListTest, TrackPagesAsPgUpAndPgDnAndTheThumbStaysPut) {
  struct Step {
    int barRow;  // clicked
    int top;     // first item shown afterwards
    int thumb;   // and the bar row of the thumb
  };
  const Step steps[] = {
      {1, 0, 1},    // the thumb itself: the list stays
      {4, 7, 3},    // below the thumb: a page down
      {3, 7, 3},    // the thumb, where it has gone
      {6, 14, 4},   // below it
      {2, 7, 3},    // above it: a page up
      {6, 14, 4},
      {6, 21, 6},
      {7, 22, 6},   // the down arrow: a row, to the last page
      {6, 22, 6},   // the thumb at the bottom
      {1, 15, 4},   // above it
      {0, 14, 4},   // the up arrow
  };
  ASSERT_EQ(ThumbRow(), 1);
  for (const Step& step : steps) {
    SCOPED_TRACE("bar row " + std::to_string(step.barRow));
    Keys(OnBar(step.barRow));
    EXPECT_EQ(Top(), step.top);
    EXPECT_EQ(ThumbRow(), step.thumb);
  }
  // The keys page by the same seven rows.
  Keys("Home PgDn PgDn");
  EXPECT_EQ(Top(), 7);
  EXPECT_EQ(services_.text().At(1 + 7, 1).attr, 0xF1) << "item 14, selected, on the last row";
}

TEST_F(TallListTest, ScrollBarActsOnThePressAndItemsOnTheRelease) {
  Keys(PressAt(1 + 5, 1 + 19));  // the track below the thumb: at once
  EXPECT_EQ(Top(), 7);
  Keys(ReleaseAt(1 + 5, 1 + 19));  // and its release does nothing more
  EXPECT_EQ(Top(), 7);
  Keys(PressAt(1 + 2, 1 + 3));
  EXPECT_EQ(ReadItem("Tall", "Tall", 0), "item 0");
  EXPECT_EQ(services_.text().At(1 + 2, 1).attr, 0x1F) << "not selected on the press";
  Keys(ReleaseAt(1 + 4, 1 + 3));  // released two rows further down the list
  EXPECT_EQ(services_.text().At(1 + 4, 1).attr, 0xF1) << "the item under the release";
  Keys(PressAt(1 + 1, 1 + 3) + " " + ReleaseAt(1 + 1, 1 + 19));  // slid onto the scroll bar
  EXPECT_EQ(services_.text().At(1 + 4, 1).attr, 0xF1) << "the selection stays";
  EXPECT_EQ(Top(), 7);
}

TEST_F(ListBoxTest, ClickOnAnItemFocusesTheListAndEmptyRowsDoNothing) {
  ShowPage("Sample");  // focus on Next
  Keys(Click(kInnerRow + 7, kInnerCol + 3));
  EXPECT_EQ(SelectedRow(), 1) << "selected, and shown as the focused list";
  Keys("Down");
  EXPECT_EQ(SelectedRow(), 2);
  while (ListCount("Sample", "List") > 2) RemoveItem("Sample", "List", 2);
  Keys(Click(kInnerRow + 9, kInnerCol + 3));  // below the last item
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(ListBoxTest, MouseWheelScrollsTheListUnderThePointerOrTheFocusedOne) {
  InjectingConsole queue;
  const int row = kInnerRow + 7, col = kInnerCol + 3;
  struct Step {
    InputEvent event;
    const char* first;
  };
  const Step steps[] = {
      {{InputEvent::Kind::kWheelDown, "", row, col}, "item 3"},
      {{InputEvent::Kind::kWheelDown, "", row, col}, "item 6"},  // no further than the last
      {{InputEvent::Kind::kWheelUp, "", row, col}, "item 3"},
      {{InputEvent::Kind::kWheelDown, "", 0, 0}, "item 6"},  // off the list: the focused list
      {{InputEvent::Kind::kWheelUp, "", row, col}, "item 3"},
      {{InputEvent::Kind::kWheelUp, "", row, col}, "item 0"},
  };
  for (const Step& step : steps) {
    queue.Push(step.event);
    EXPECT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Shown()[0], step.first);
  }
  EXPECT_FALSE(DispatchPendingEvents());
}

}  // namespace
}  // namespace kv::forms::test
