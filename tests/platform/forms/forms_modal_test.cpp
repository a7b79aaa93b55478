// The modal message and input boxes, several pages at once, and the event loop.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "forms_fixture.h"
#include "platform/console/screen_calls.h"
#include "platform/console/terminal_fit.h"

namespace kv::forms::test {
namespace {

using Strings = std::vector<std::string>;

// Clicks (presses and releases) the first place on screen where `caption` shows, once.
InjectingConsole::Hook ClickOn(std::string caption) {
  // The lambda keeps its own state between calls: the first call finds the caption and stores its
  // place, the second releases at that same place, and later calls return nothing, so the console
  // falls through to the key script. The search waits for the first call because the box is not
  // drawn when the hook is set.
  return [caption, events = 0, at = std::pair{0, 0}](const TextScreen& screen) mutable -> std::optional<InputEvent> {
    switch (events++) {
      case 0:
        if (const auto found = FindOnScreen(screen, caption)) {
          at = *found;
          return InputEvent{InputEvent::Kind::kClick, "", at.first, at.second};
        }
        ADD_FAILURE() << "\"" << caption << "\" is not on the screen";
        // Escape closes the box, so a missing caption ends as a failed test and not as a box still
        // waiting for its answer.
        return InputEvent{InputEvent::Kind::kKey, "\x1b"};
      case 1: return InputEvent{InputEvent::Kind::kRelease, "", at.first, at.second};
      default: return std::nullopt;
    }
  };
}

InputEvent Press(int row, int col) { return {InputEvent::Kind::kClick, "", row, col}; }
InputEvent Release(int row, int col) { return {InputEvent::Kind::kRelease, "", row, col}; }

// MessageBox returns only once it is answered, so each case queues its keys before the call.
TEST_F(FormsTest, MessageBoxResultsFromKeys) {
  struct Case {
    int type;
    const char* keys;
    int result;
  };
  // With Yes and No the focus starts on Yes. "Tab S-Tab Enter" moves it to No and back, so Enter
  // gives Yes, while "Right Space" moves to No and presses it. Escape and Ctrl-F4 both give No
  // here, but OK where that is the one button.
  const Case cases[] = {
      {kMsgOk, "Enter", kResultOk},      {kMsgOk, "Esc", kResultOk},       {kMsgOk, "Space", kResultOk},
      {kMsgOk, "C-F4", kResultOk},       {kMsgYesNo, "Enter", kResultYes}, {kMsgYesNo, "Esc", kResultNo},
      {kMsgYesNo, "Tab Enter", kResultNo},  // the focused No answers Enter
      {kMsgYesNo, "Tab S-Tab Enter", kResultYes},
      {kMsgYesNo, "A-n", kResultNo},     {kMsgYesNo, "\"y\"", kResultYes},     {kMsgYesNo, "C-F4", kResultNo},
      {kMsgYesNo, "Right Space", kResultNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    services_.AddKeys(c.keys);
    EXPECT_EQ(MessageBox("Create the directory?", c.type, "Question"), c.result);
    // A key left over would also answer the box of the next case and shift every result after it.
    EXPECT_FALSE(DispatchPendingEvents()) << "the box took exactly its keys";
  }
}

TEST_F(FormsTest, MessageBoxResultsFromClicks) {
  InjectingConsole console;
  struct Case {
    int type;
    const char* button;
    int result;
  };
  // The caption is searched from the top row down and case counts, so the title and message must
  // not contain it, or the click would land on them.
  for (const Case& c : {Case{kMsgYesNo, "Yes", kResultYes}, Case{kMsgYesNo, "No ", kResultNo}, Case{kMsgOk, "OK", kResultOk}}) {
    SCOPED_TRACE(c.button);
    console.SetHook(ClickOn(c.button));
    EXPECT_EQ(MessageBox("Overwrite it?", c.type, "Question"), c.result);
  }
  // A click beside the buttons answers nothing; the box waits for the next event.
  console.SetHook(nullptr);
  // Pushed events come before the key script, so the box sees both presses and both releases
  // before the Esc that ends it.
  for (const auto& [row, col] : {std::pair{12, 40}, std::pair{0, 0}}) {
    console.Push(Press(row, col));
    console.Push(Release(row, col));
  }
  services_.AddKeys("Esc");
  EXPECT_EQ(MessageBox("Overwrite it?", kMsgYesNo, "Question"), kResultNo);
}

TEST_F(FormsTest, APressOnABoxButtonIsTakenBackBySlidingOff) {
  InjectingConsole console;
  std::vector<InputEvent> script;
  // The script is made on the first call, when the place of Yes can be read from the screen, and
  // one event is handed out per call.
  console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
    if (script.empty()) {
      const auto yes = FindOnScreen(screen, "Yes");
      if (!yes) return InputEvent{InputEvent::Kind::kKey, "\x1b"};
      // Down on Yes, up beside the box, then Escape.
      script = {Press(yes->first, yes->second), Release(yes->first, 0), {InputEvent::Kind::kKey, "\x1b"}};
      // Events are taken from the back of the vector, so it is reversed to come out as press,
      // release, Escape.
      std::reverse(script.begin(), script.end());
    }
    const InputEvent next = script.back();
    script.pop_back();
    return next;
  });
  // Had the release counted as a click on Yes, the result would be Yes and the Escape would still
  // be in the script.
  EXPECT_EQ(MessageBox("Delete everything?", kMsgYesNo, "Question"), kResultNo);
  EXPECT_TRUE(script.empty()) << "the box waited for the Escape";
}

// A message longer than the box's text lines: the box grows to 24 rows, one short of
// the screen (a terminal of 24 rows leaves out a row that shows nothing), and what still does not fit is cut with "..." at the end of the last line shown.
TEST_F(FormsTest, LongMessagesGrowTheBoxAndShowWhereTheyAreCut) {
  // Numbers below 10 get a leading zero, so every line has the same seven characters and its
  // number can be matched by its ending.
  auto numbered = [](int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
      text += (i > 1 ? "\n" : "") + std::string("line ") + (i < 10 ? "0" : "") + std::to_string(i);
    }
    return text;
  };
  std::string words;  // wraps into full lines of the box's 60 columns
  // Twelve words fill 59 of the 60 columns, so the 300 words need 25 lines, more than the 17
  // shown. The last line must give up room for the dots: 57 characters, which are eleven words
  // with their spaces and "wo", then "...".
  for (int i = 0; i < 300; ++i) words += "word ";
  struct Case {
    const char* what;
    bool input;
    std::string text;
    int shown;            // lines of the text on the screen
    const char* lastEnd;  // how the last of them ends
  };
  const Case cases[] = {
      {"16 lines: more than the old limit", false, numbered(16), 16, "line 16"},
      {"17 lines: all a full-height box holds", false, numbered(17), 17, "line 17"},
      {"18 lines", false, numbered(18), 17, "line 17..."},
      {"40 lines", false, numbered(40), 17, "line 17..."},
      {"full lines of words", false, words, 17, "word wo..."},
      {"an input box's prompt of 15 lines", true, numbered(15), 15, "line 15"},
      {"an input box's prompt of 16 lines", true, numbered(16), 15, "line 15..."},
  };
  InjectingConsole console;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows;
    std::optional<int> rowLeftOut;
    // The screen is copied while the box is up, because the checks run after the box has closed.
    // Each call starts the copy afresh, so the last one counts.
    console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
      rowLeftOut = terminal::RowToLeaveOut(screen, std::nullopt);
      rows.clear();
      for (int row = 0; row < TextScreen::kRows; ++row) {
        std::string line;
        for (int col = 0; col < TextScreen::kCols; ++col) line += static_cast<char>(screen.At(row, col).ch);
        rows.push_back(line);
      }
      return InputEvent{InputEvent::Kind::kKey, "\r"};
    });
    if (c.input) {
      // Enter accepts the default text unchanged, so "x" comes back however long the prompt is.
      EXPECT_EQ(InputBox(c.text, "Long", "x"), "x");
    } else {
      EXPECT_EQ(MessageBox(c.text, kMsgOk, "Long"), kResultOk);
    }
    ASSERT_EQ(rows.size(), 25u);
    std::vector<std::string> textRows;
    for (const std::string& row : rows) {
      // The title "Long" and the default "x" contain neither marker, so only rows of the message
      // are counted.
      if (row.find("line ") != std::string::npos || row.find("word") != std::string::npos) textRows.push_back(row);
    }
    ASSERT_EQ(static_cast<int>(textRows.size()), c.shown);
    // The last line shown, between the box's sides.
    const std::string& last = textRows.back();
    // 0xB3 is the vertical line of CP437. The first and last one in the row are taken as the
    // sides, and the text between them is examined.
    const std::size_t left = last.find('\xB3'), right = last.rfind('\xB3');
    ASSERT_LT(left, right) << last;
    std::string inside = last.substr(left + 1, right - left - 1);
    // Removes the padding up to the right side, so that ends_with looks at the text. A blank row
    // would give npos + 1, which is 0, and erase everything.
    inside.erase(inside.find_last_not_of(' ') + 1);
    EXPECT_TRUE(inside.ends_with(c.lastEnd)) << inside;
    // The whole box is on the screen: its title line, its bottom line and the OK button.
    auto holds = [](const char* text) { return [text](const std::string& row) { return row.find(text) != row.npos; }; };
    const auto title = std::find_if(rows.begin(), rows.end(), holds(" Long "));
    ASSERT_NE(title, rows.end());
    const std::size_t corner = title->find('\xDA');
    ASSERT_NE(corner, std::string::npos);
    // Buttons have frames too, so the bottom left corner is looked for only in the column of the
    // box's top left corner, in rows below the title.
    const auto bottomCorner = [&](const std::string& row) { return static_cast<std::uint8_t>(row[corner]) == 0xC0; };
    EXPECT_TRUE(std::any_of(title + 1, rows.end(), bottomCorner)) << "the box's bottom line";
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), holds("OK")));
    // A terminal of 24 rows still shows the whole box.
    EXPECT_TRUE(rowLeftOut.has_value()) << "no row shows nothing";
  }
}

// The row of buttons stands in the middle of the box: as much room on the left as on
// the right, or one cell less on the left when the room is odd.
TEST_F(FormsTest, BoxButtonsStandCentredInTheBox) {
  struct Case {
    const char* what;
    int type;  // -1: an input box
    std::string text;
  };
  const Case cases[] = {
      {"OK under a wide text", kMsgOk, std::string(48, 'x')},
      {"OK under an odd width", kMsgOk, std::string(41, 'x')},
      {"Yes and No under a wide text", kMsgYesNo, std::string(48, 'x')},
      {"Yes and No under an odd width", kMsgYesNo, std::string(45, 'x')},
      {"Yes and No under a short text", kMsgYesNo, "Go on?"},
      {"input box", -1, "Name of the file:"},
  };
  InjectingConsole console;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The values stay at -1 unless the hook finds both title and button, which the ASSERT_GE below
    // tells apart from a real room of 0.
    int leftRoom = -1, rightRoom = -1;
    console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
      const auto title = FindOnScreen(screen, " Box ");
      // One caption is enough, as it is used only for the row of the buttons; the search for their
      // outer edges covers the whole width of the box.
      const auto button = FindOnScreen(screen, c.type == kMsgOk ? "OK" : c.type == kMsgYesNo ? "Yes" : "Cancel");
      if (title && button) {
        // Both start inside the title line and walk outwards to the corners 0xDA and 0xBF,
        // stopping at the screen's edge if there is none.
        int left = title->second, right = title->second;
        while (left > 0 && screen.At(title->first, left).ch != 0xDA) --left;
        while (right < TextScreen::kCols - 1 && screen.At(title->first, right).ch != 0xBF) ++right;
        const int edge = button->first - 1;  // the top edges of the buttons
        int first = left + 1, last = right - 1;
        while (first < right && screen.At(edge, first).ch == ' ') ++first;
        while (last > left && screen.At(edge, last).ch == ' ') --last;
        // Counts the blank cells strictly between side and button. With the left side in column 10
        // and the first button edge in column 15, the room is 15 - 11 = 4.
        leftRoom = first - (left + 1);
        rightRoom = (right - 1) - last;
      }
      return InputEvent{InputEvent::Kind::kKey, "\x1b"};
    });
    if (c.type < 0) {
      (void)InputBox(c.text, "Box", "");
    } else {
      (void)MessageBox(c.text, c.type, "Box");
    }
    ASSERT_GE(leftRoom, 0) << "box or buttons not found";
    EXPECT_LE(leftRoom, rightRoom);
    // Together with the check above this allows a difference of 0 or 1 and puts the extra cell on
    // the right: 13 spare cells split into 6 and 7.
    EXPECT_LE(rightRoom - leftRoom, 1);
  }
}

TEST_F(FormsTest, MessageBoxShowsTitleWrappedTextAndItsColours) {
  std::string message;
  // Each word is three characters and a space, so the text cannot fit one line of 60 columns and
  // has to wrap.
  for (int i = 10; i < 40; ++i) message += "w" + std::to_string(i) + " ";  // 120 characters
  SetAppearance(4, 0);
  InjectingConsole console;
  std::vector<std::string> words;
  std::optional<std::pair<int, int>> title;
  Cell okText{}, boxCell{};
  console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
    title = FindOnScreen(screen, " Error ");
    for (int row = 0; row < TextScreen::kRows; ++row) {
      std::string line;
      for (int col = 0; col < TextScreen::kCols; ++col) line += static_cast<char>(screen.At(row, col).ch);
      for (std::size_t at = line.find('w'); at != std::string::npos; at = line.find('w', at + 1)) {
        // Words are gathered from the whole screen, row by row, so one broken over two rows would
        // come out cut short and fail the comparison. The list is not cleared between calls, so
        // the hook has to answer the box on its first.
        words.push_back(line.substr(at, line.find(' ', at) - at));
      }
    }
    if (const auto ok = FindOnScreen(screen, "OK")) {
      okText = screen.At(ok->first, ok->second + 1);
      // One row above the caption is the button's top edge; two rows above is the plain background
      // of the box.
      boxCell = screen.At(ok->first - 2, ok->second);
    }
    return InputEvent{InputEvent::Kind::kKey, "\r"};
  });
  EXPECT_EQ(MessageBox(message, kMsgOk, "Error"), kResultOk);
  ASSERT_TRUE(title.has_value());
  Strings expected;
  for (int i = 10; i < 40; ++i) expected.push_back("w" + std::to_string(i));
  EXPECT_EQ(words, expected) << "every word whole, in order";
  EXPECT_EQ(okText, (Cell{'K', 0x70})) << "button text in appearance 4 on the box";
  // The high four bits of a text attribute hold the background colour.
  EXPECT_EQ(boxCell.attr >> 4, 7);
  // Centred: the title line is as far from the left as from the right.
  const int left = title->second, right = 79 - (left + 6);
  // The title with its two spaces is seven cells wide. Starting in column 36 it ends in column 42,
  // which leaves 36 cells on the left and 37 on the right.
  EXPECT_LE(std::abs(left - right), 1);
}

TEST_F(FormsTest, NothingBehindAModalBoxReacts) {
  CreateSamplePage();
  ShowPage("Sample");
  // The corner of Next's frame is kept from before the box, to compare with the same cell
  // afterwards.
  const Cell nextCorner = Inner(12, 40);
  // Enter and Escape would reach the page's buttons, a click the check box or Next.
  services_.AddKeys(Click(kInnerRow + 13, kInnerCol + 45) + " " + Click(kInnerRow + 4, kInnerCol + 1) +
                    " Tab Tab Esc");
  // The two clicks and both Tabs are used up by the box, and the Esc answers it. Had the click on
  // the check box got through, Tick would have gone from 1 to 0.
  EXPECT_EQ(MessageBox("Stop here?", kMsgYesNo, "Question"), kResultNo);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(GetValue("Sample", "Tick"), 1);
  EXPECT_EQ(Inner(12, 40), nextCorner) << "the page is drawn again when the box closes";
  Keys("Enter");
  EXPECT_EQ(Calls(), Strings{"next"}) << "and the page reacts again";
}

TEST_F(FormsTest, InputBoxReturnsTheTextAfterOkAndNothingAfterCancel) {
  struct Case {
    const char* defaultText;
    const char* keys;
    const char* result;
  };
  // The cursor starts after the default text, so typing "2" appends and Bksp removes the last
  // character. Cancelling drops what was typed as well: "abc" with "de" added still gives an empty
  // string.
  const Case cases[] = {
      {"C:\\KV", "\"2\" Enter", "C:\\KV2"},    {"C:\\KV", "Esc", ""},
      {"abc", "Bksp Enter", "ab"},             {"abc", "Tab Enter", "abc"},  // OK focused
      {"abc", "Tab Tab Enter", ""},            // Cancel focused answers Enter
      {"abc", "\"de\" A-c", ""},               {"", "\"report.txt\" Enter", "report.txt"},
      {"", "\"no\" C-F4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    services_.AddKeys(c.keys);
    EXPECT_EQ(InputBox("Name of the file:", "Export", c.defaultText), c.result);
  }
  InjectingConsole console;
  // Set up after the table of keys, because a hook that has an event comes ahead of the key
  // script.
  console.SetHook(ClickOn("Cancel"));
  EXPECT_EQ(InputBox("Name of the file:", "Export", "kept?"), "");
  console.SetHook(ClickOn("OK"));
  EXPECT_EQ(InputBox("Name of the file:", "Export", "kept"), "kept");
}

TEST_F(FormsTest, InputBoxShowsPromptAndDefaultWithTheCursorAfterIt) {
  InjectingConsole console;
  std::optional<std::pair<int, int>> prompt, field;
  int cursorRow = 0, cursorCol = 0;
  console.SetHook([&](const TextScreen& screen) -> std::optional<InputEvent> {
    prompt = FindOnScreen(screen, "Name of the file:");
    field = FindOnScreen(screen, "KV.TXT");
    cursorRow = screen.CursorRow();
    cursorCol = screen.CursorCol();
    return InputEvent{InputEvent::Kind::kKey, "\x1b"};
  });
  EXPECT_EQ(InputBox("Name of the file:", "Export", "KV.TXT"), "");
  ASSERT_TRUE(prompt && field);
  EXPECT_GT(field->first, prompt->first);
  // The cursor counts from 1 and the found places from 0, hence the - 1. The 6 is the length of
  // "KV.TXT", so the cursor stands just after its last character.
  EXPECT_EQ(cursorRow - 1, field->first);
  EXPECT_EQ(cursorCol - 1, field->second + 6);
}

TEST_F(FormsTest, ModalBoxOutsideTheFormsDisplayPutsTheScreenBack) {
  LeaveFormsDisplay();
  PrintText("plain text before the box", true);
  // Taken after the printing, so it holds the text that the box must give back.
  const std::vector<std::string> before = services_.ScreenRows();
  services_.AddKeys("Enter");
  EXPECT_EQ(MessageBox("Careful", kMsgOk, "Note"), kResultOk);
  EXPECT_EQ(services_.ScreenRows(), before);
  // The rows say nothing about the cursor, so it is checked on its own: one printed line has moved
  // it to row 2.
  EXPECT_EQ(services_.text().CursorRow(), 2);
}

TEST_F(FormsTest, SeveralPagesTheLastShownGetsTheKeys) {
  CreateSamplePage();
  constexpr ControlDef small[] = {
      {"Close", ControlKind::kButton, 0, 0, 3, 10, kPageColor, kPageColor, 0, ButtonRole::kCancel, "&Close"},
  };
  CreatePage(PageDef{"Small", "Small", 0, 0, 5, 20, 7, 0, FrameKind::kFixed, true, small});
  // The handler leaves the page open, so Small is still in front when the second key arrives.
  OnClick("Small", "Close", [] { Calls().push_back("small"); });
  ShowPage("Sample");
  ShowPage("Small");
  Keys("Esc Enter " + Click(kInnerRow + 13, kInnerCol + 45));  // Next of the page behind: nothing
  // Esc reaches Close as the cancel button and Enter reaches it as the focused one, which makes
  // two entries; the click adds none.
  EXPECT_EQ(Calls(), (Strings{"small", "small"}));
  HidePage("Small");
  Keys("Enter");
  EXPECT_EQ(Calls(), (Strings{"small", "small", "next"}));
  ShowPage("Small");
  ShowPage("Sample");  // shown again: in front, active
  Keys("Esc");
  EXPECT_EQ(Calls().back(), "cancel");
}

TEST_F(FormsTest, EventLoopRunsHandlersOneAtATimeUntilOneEndsTheProgram) {
  CreateSamplePage();
  // Takes the place of the handler that CreateSamplePage set, so plain "next" does not appear in
  // the list.
  OnClick("Sample", "ButtonNext", [] {
    Calls().push_back("next in");
    // The handler is still running while this box waits, so the box must take the next key itself;
    // the page gets keys again only after "next out".
    Calls().push_back("box " + std::to_string(MessageBox("Go on?", kMsgYesNo, "Question")));
    Calls().push_back("next out");
  });
  OnClick("Sample", "ButtonCancel", [] {
    Calls().push_back("cancel");
    // Leaves the event loop by way of a ProgramExit exception that carries the status.
    EndProgram(5);
  });
  ShowPage("Sample");
  services_.AddKeys("Enter Esc Esc Tab");  // the first Esc answers the box, the second the page
  try {
    RunEventLoop();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 5);
  }
  // The 7 is the value of kResultNo, given by the first Esc. "next out" before "cancel" shows that
  // the second Esc waited until the first handler had finished.
  EXPECT_EQ(Calls(), (Strings{"next in", "box 7", "next out", "cancel"}));
  EXPECT_TRUE(DispatchPendingEvents()) << "the key after the end is left";
}

TEST_F(FormsTest, EventLoopWaitsForKeysAndEndsWhenTheScriptDoes) {
  CreateSamplePage();
  ShowPage("Sample");
  // The wait comes before the key, so Enter can arrive only after the loop has waited through it.
  services_.AddKeys("wait:5 Enter");
  const double start = services_.clock().Peek();
  try {
    RunEventLoop();
    FAIL() << "the loop returned";
  } catch (const ProgramExit& exit) {
    // With the script used up and no handler ending the program, the loop still leaves by the
    // exception, here with status 3.
    EXPECT_EQ(exit.status, 3);
  }
  EXPECT_EQ(Calls(), Strings{"next"});
  // Measured on the test services' clock, which must have moved on by at least the 5 of the wait
  // token.
  EXPECT_GE(services_.clock().Peek() - start, 5.0);
}

}  // namespace
}  // namespace kv::forms::test
