// Taking over and handing back the screen, the event loop, and the modal message and
// input boxes with their own loop, during which nothing behind them reacts.
#include <algorithm>

#include "platform/console/screen_calls.h"
#include "platform/forms/forms_state.h"

namespace kv::forms {
namespace detail {

namespace {

constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr int kMaxTextWidth = 60;
constexpr int kButtonHeight = 3;
// A box leaves one row of the screen free, so that a terminal of 24 rows, which shows
// the screen without a row that shows nothing, still has such a row while it is up.
constexpr int kMaxBoxRows = TextScreen::kRows - 1;
constexpr std::string_view kCutMark = "...";

int LongestLine(std::string_view text) {
  int longest = 0, run = 0;
  for (char c : text) {
    run = (c == '\r' || c == '\n') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// The text as it shows in `width` columns and at most `maxLines` lines: as given when
// it fits; otherwise the lines that fit, the last one ending in "..." so the cut shows.
std::string FitText(std::string_view text, int width, int maxLines) {
  const std::vector<Line> lines = WrapText(text, width, maxLines + 1);
  if (static_cast<int>(lines.size()) <= maxLines) return std::string(text);
  std::string shown;
  for (int i = 0; i < maxLines; ++i) {
    std::string_view line =
        text.substr(static_cast<std::size_t>(lines[i].start), static_cast<std::size_t>(lines[i].length));
    if (i + 1 == maxLines) {
      const auto room = static_cast<std::size_t>(std::max(0, width - static_cast<int>(kCutMark.size())));
      shown += std::string(line.substr(0, std::min(line.size(), room))) + std::string(kCutMark);
      break;
    }
    // Each line fits the width, so an explicit line end between them wraps them
    // exactly as before.
    shown += std::string(line) + '\n';
  }
  return shown;
}

// A modal box: the layer's own colours, centred on the screen, its buttons in a row
// at the bottom (the first is focused first unless a field comes before them).
struct BoxLayout {
  std::string title;
  std::string text;
  std::vector<std::pair<std::string, ButtonRole>> buttons;
  bool field = false;
  std::string fieldText;
};

std::unique_ptr<Page> BuildBox(const BoxLayout& layout) {
  const int buttonsWidth = static_cast<int>(layout.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  int textWidth = std::clamp(LongestLine(layout.text), 1, kMaxTextWidth);
  textWidth = std::max({textWidth, buttonsWidth, static_cast<int>(layout.title.size()) + 12});
  if (layout.field) textWidth = std::max(textWidth, 40);
  textWidth = std::min(textWidth, TextScreen::kCols - 6);
  // Inner rows: blank, text, blank, [field, blank,] buttons; the box may take all but
  // one row of the screen.
  const int otherRows = 2 + (layout.field ? 2 : 0) + kButtonHeight;
  const int maxLines = kMaxBoxRows - 2 - otherRows;
  const std::string shownText = FitText(layout.text, textWidth, maxLines);
  const auto lines = static_cast<int>(WrapText(shownText, textWidth, maxLines).size());
  const int textLines = std::max(1, lines);

  auto box = std::make_unique<Page>();
  box->modal = true;
  box->title = layout.title;
  box->closeBox = true;
  box->foreground = ColorSetting(9);
  box->background = ColorSetting(8);
  box->width = textWidth + 4;
  box->height = textLines + otherRows + 2;
  box->row = (TextScreen::kRows - box->height) / 2;
  box->col = (TextScreen::kCols - box->width) / 2;

  Control text;
  text.name = "Message";
  text.kind = ControlKind::kLabel;
  text.row = 1;
  text.col = 1;
  text.height = textLines;
  text.width = textWidth;
  // Message texts are shown as written: an ampersand marks nothing there.
  for (char c : shownText) text.caption += c == '&' ? std::string("&&") : std::string(1, c);
  box->controls.push_back(text);

  int tab = 0;
  int row = 2 + textLines;
  if (layout.field) {
    Control field;
    field.name = "Field";
    field.kind = ControlKind::kTextBox;
    field.row = row;
    field.col = 1;
    field.width = textWidth;
    field.foreground = 15;
    field.background = 1;
    field.tab = tab++;
    field.text = layout.fieldText;
    field.cursor = static_cast<int>(field.text.size());
    KeepCursorVisible(field);
    box->controls.push_back(field);
    row += 2;
  }
  // Centred in the inner area, which is the text's width and a margin either side.
  int col = (textWidth + 2 - buttonsWidth) / 2;
  for (const auto& [caption, role] : layout.buttons) {
    Control button;
    button.name = caption;
    button.kind = ControlKind::kButton;
    button.row = row;
    button.col = col;
    button.height = kButtonHeight;
    button.width = kButtonWidth;
    button.tab = tab++;
    button.role = role;
    button.caption = caption;
    box->controls.push_back(button);
    col += kButtonWidth + kButtonGap;
  }
  FocusFirst(*box);
  return box;
}

// Runs a box until one of its buttons is pressed; the index of that button.
int RunModal(Page& box) {
  State& state = Forms();
  TextScreen& screen = *Sys().text;
  const bool ownUnderlay = !state.display && state.modals.empty();
  const bool cursorWasVisible = screen.CursorVisible();
  const TextScreen::CursorShape cursorShape = screen.Shape();
  const int cursorRow = screen.CursorRow(), cursorCol = screen.CursorCol();
  if (ownUnderlay) {
    state.underlay.emplace();
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int col = 0; col < TextScreen::kCols; ++col) (*state.underlay)[row * TextScreen::kCols + col] = screen.At(row, col);
  }
  state.modals.push_back(&box);
  // Closes the box on every way out, a handler ending the program included.
  struct Closer {
    State& state;
    Page& box;
    bool ownUnderlay;
    ~Closer() {
      std::erase(state.modals, &box);
      ForgetPress(box);
      Redraw();
      if (ownUnderlay && state.underlay) {
        TextScreen& text = *Sys().text;
        for (int row = 0; row < TextScreen::kRows; ++row)
          for (int col = 0; col < TextScreen::kCols; ++col) text.Put(row, col, (*state.underlay)[row * TextScreen::kCols + col]);
        state.underlay.reset();
      }
    }
  } closer{state, box, ownUnderlay};

  Redraw();
  while (box.pressed < 0) Dispatch(Sys().console->Wait());
  if (ownUnderlay) {
    screen.Locate(cursorRow, cursorCol);
    screen.SetCursorVisible(cursorWasVisible);
    screen.SetCursorShape(cursorShape);
  }
  return box.pressed;
}

}  // namespace

}  // namespace detail

using namespace detail;

void EnterFormsDisplay() {
  TextScreen& text = *Sys().text;
  if (!text.ModeSet()) text.SetMode();
  Forms().display = true;
  Redraw();
}

void LeaveFormsDisplay() {
  State& state = Forms();
  state.shown.clear();
  const bool wasOn = state.display;
  state.display = false;
  if (!wasOn) return;
  TextScreen& text = *Sys().text;
  text.SetColor(7, 0);
  text.Clear();
  text.SetCursorShape(TextScreen::CursorShape::kUnderline);
  text.SetCursorVisible(true);
  RefreshScreen();
}

int MessageBox(std::string_view message, int type, std::string_view title) {
  BoxLayout layout;
  layout.title = std::string(title);
  layout.text = std::string(message);
  if (type == kMsgYesNo) {
    layout.buttons = {{"&Yes", ButtonRole::kDefault}, {"&No", ButtonRole::kCancel}};
  } else {
    layout.buttons = {{"&OK", ButtonRole::kDefault}};
  }
  const std::unique_ptr<Page> box = BuildBox(layout);
  const int pressed = RunModal(*box);
  if (type != kMsgYesNo) return kResultOk;
  return box->controls[pressed].role == ButtonRole::kDefault ? kResultYes : kResultNo;
}

std::string InputBox(std::string_view prompt, std::string_view title, std::string_view defaultText) {
  BoxLayout layout;
  layout.title = std::string(title);
  layout.text = std::string(prompt);
  layout.field = true;
  layout.fieldText = std::string(defaultText);
  layout.buttons = {{"&OK", ButtonRole::kDefault}, {"&Cancel", ButtonRole::kCancel}};
  const std::unique_ptr<Page> box = BuildBox(layout);
  const int pressed = RunModal(*box);
  if (box->controls[pressed].role != ButtonRole::kDefault) return "";
  for (const Control& control : box->controls) {
    if (control.kind == ControlKind::kTextBox) return control.text;
  }
  return "";
}

void RunEventLoop() {
  for (;;) {
    Redraw();
    Dispatch(Sys().console->Wait());
  }
}

bool DispatchPendingEvents() {
  bool any = false;
  for (;;) {
    const InputEvent event = Sys().console->Poll();
    if (event.kind == InputEvent::Kind::kNone) return any;
    any = true;
    Dispatch(event);
  }
}

}  // namespace kv::forms
