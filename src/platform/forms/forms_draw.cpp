// Drawing: the backdrop, the pages in their order (the active one last, with its
// title colours and shadow), their controls, and the modal boxes on top.
#include <algorithm>

#include "platform/console/screen_calls.h"
#include "platform/forms/forms_state.h"

namespace kv::forms::detail {

namespace {

constexpr std::uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
constexpr std::uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr std::uint8_t kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
constexpr std::uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
constexpr std::uint8_t kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;
constexpr std::uint8_t kResizeGrip = 0xFE;
constexpr std::uint8_t kCloseMark = 0xFE;
constexpr std::uint8_t kTick = 0xFB;
// Above 127, so that plain-text screen logs show them as the terminal does.
constexpr std::uint8_t kFocusLeft = 0xAF, kFocusRight = 0xAE;
constexpr std::uint8_t kArrowUp = 0x18, kArrowDown = 0x19;
constexpr std::uint8_t kTrack = 0xB0, kThumb = 0xDB;
constexpr int kWhite = 15, kDarkGrey = 8, kBlack = 0;

// Writes cells clipped to a rectangle of the screen (the screen itself clips too).
struct Painter {
  // The defaults cover the whole screen, so a plain Painter clips only at the screen edges. Rows
  // and columns count from 0, and bottom and right name the first row and column that may not be
  // written.
  int top = 0, left = 0, bottom = TextScreen::kRows, right = TextScreen::kCols;  // end exclusive

  // Fill and Text write through here cell by cell, so a shape that lies partly outside the
  // rectangle loses just the cells outside it.
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr) const {
    if (row < top || row >= bottom || col < left || col >= right) return;
    Sys().text->Put(row, col, Cell{ch, attr});
  }
  // A zero or negative height or width writes nothing, which lets callers pass sizes such as
  // height - 2 without a check.
  void Fill(int row, int col, int height, int width, std::uint8_t ch, std::uint8_t attr) const {
    for (int r = row; r < row + height; ++r)
      for (int c = col; c < col + width; ++c) Put(r, c, ch, attr);
  }
  void Text(int row, int col, std::string_view text, std::uint8_t attr) const {
    for (std::size_t i = 0; i < text.size(); ++i) Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
  }
};

// The bounds leave out the frame's bottom line and right side: a page at row 2 with height 10 has
// its bottom line on row 11, and bottom = 11 is exclusive. Controls that are too large therefore
// cannot overwrite the frame there.
Painter InnerPainter(const Page& page) {
  return Painter{InnerRow(page), InnerCol(page), page.row + page.height - 1, page.col + page.width - 1};
}

// Compares addresses, so the control must be the element inside page.controls and not a copy. A
// negative focus means no control has it, and is tested before it is used as an index.
bool IsFocused(const Page& page, const Control& control, bool active) {
  return active && page.focus >= 0 && &page.controls[page.focus] == &control;
}

// Covers every cell, so it has to run before the pages; it also wipes what an earlier redraw left
// where a page no longer stands.
void DrawBackdrop() {
  const std::uint8_t attr = Attr(ColorSetting(6), ColorSetting(5));
  const auto fill = static_cast<std::uint8_t>(Forms().appearance[7] & 0xFF);
  Painter{}.Fill(0, 0, TextScreen::kRows, TextScreen::kCols, fill, attr);
}

// Keeps the characters already on the screen and changes only their colours, so whatever lies
// beneath must be drawn first. The shadow is two columns wide on the right and one row high below:
// a page at row 5, column 10, 4 high and 20 wide shades columns 30 and 31 on rows 6 to 9, and
// columns 12 to 29 on row 9.
void DrawShadow(const Page& page) {
  const Painter screen;
  TextScreen& text = *Sys().text;
  const std::uint8_t attr = Attr(ColorSetting(0), kBlack);
  auto shade = [&](int row, int col) { screen.Put(row, col, text.At(row, col).ch, attr); };
  for (int row = page.row + 1; row <= page.row + page.height; ++row) {
    shade(row, page.col + page.width);
    shade(row, page.col + page.width + 1);
  }
  for (int col = page.col + 2; col < page.col + page.width; ++col) shade(page.row + page.height, col);
}

// Later steps overwrite earlier ones: the interior is blanked first, then come the sides and
// bottom, the top line, and last the close box and title, which replace cells of the top line.
void DrawFrame(const Page& page, bool active) {
  const Painter screen;
  const std::uint8_t body = Attr(page.foreground, page.background);
  const int bottom = page.row + page.height - 1, right = page.col + page.width - 1;
  screen.Fill(page.row + 1, page.col + 1, page.height - 2, page.width - 2, ' ', body);
  for (int row = page.row + 1; row < bottom; ++row) {
    screen.Put(row, page.col, kVertical, body);
    screen.Put(row, right, kVertical, body);
  }
  for (int col = page.col + 1; col < right; ++col) screen.Put(bottom, col, kHorizontal, body);
  screen.Put(bottom, page.col, kBottomLeft, body);
  screen.Put(bottom, right, page.frame == FrameKind::kResizable ? kResizeGrip : kBottomRight, body);

  // The title line: the whole top line of the frame, in the active page's colours.
  std::uint8_t titleAttr = body;
  // An active page without a title takes its own pair of settings, 2 on 1 instead of 17 on 16. An
  // inactive page keeps the body colours.
  if (active) titleAttr = page.title.empty() ? Attr(ColorSetting(2), ColorSetting(1)) : Attr(ColorSetting(17), ColorSetting(16));
  screen.Put(page.row, page.col, kTopLeft, titleAttr);
  for (int col = page.col + 1; col < right; ++col) screen.Put(page.row, col, kHorizontal, titleAttr);
  screen.Put(page.row, right, kTopRight, titleAttr);
  if (page.closeBox) {
    // OnCloseBox tests mouse clicks from the same kCloseBoxOffset on the same row, so the drawn
    // mark and the cells that react must move together.
    const int at = page.col + kCloseBoxOffset;
    screen.Put(page.row, at, '[', titleAttr);
    screen.Put(page.row, at + 1, kCloseMark, titleAttr);
    screen.Put(page.row, at + 2, ']', titleAttr);
  }
  if (!page.title.empty()) {
    // The close box's space is kept free on both sides, even on a page without one, so that a
    // centred title cannot run into it. The final 2 is for the blanks around the title.
    const int room = page.width - 2 * (kCloseBoxOffset + kCloseBoxWidth) - 2;
    std::string title = " " + page.title.substr(0, static_cast<std::size_t>(std::max(0, room))) + " ";
    // A five-letter title is seven cells with its blanks; on a page 40 wide it starts (40 - 7) / 2
    // = 16 columns in, with the odd cell left over on the right.
    const int at = page.col + (page.width - static_cast<int>(title.size())) / 2;
    screen.Text(page.row, at, title, titleAttr);
  }
}

// Caption text with its access key in the access colour, clipped to `width`.
void DrawCaption(const Painter& painter, int row, int col, int width, const Caption& caption, int fg, int bg) {
  const std::uint8_t attr = Attr(fg, bg);
  const std::uint8_t accent = Attr(AccessKeyColor(fg, bg), bg);
  // A negative width makes this negative and the loop draws nothing; DrawCheckBox relies on that
  // when the box is too narrow for a caption.
  const int shown = std::min(width, static_cast<int>(caption.text.size()));
  for (int i = 0; i < shown; ++i) {
    painter.Put(row, col + i, static_cast<std::uint8_t>(caption.text[i]), i == caption.accessIndex ? accent : attr);
  }
}

void DrawLabel(const Painter& painter, int row, int col, const Page& page, const Control& label) {
  const int fg = ForegroundOf(page, label), bg = BackgroundOf(page, label);
  // Blanking the whole rectangle first removes the rest of a longer old caption. RedrawCaption
  // depends on it, as it draws no backdrop or frame beforehand.
  painter.Fill(row, col, label.height, label.width, ' ', Attr(fg, bg));
  const Caption caption = ParseCaption(label.caption);
  const std::uint8_t attr = Attr(fg, bg), accent = Attr(AccessKeyColor(fg, bg), bg);
  int lineRow = row;
  for (const Line& line : WrapText(caption.text, label.width, label.height)) {
    for (int i = 0; i < line.length; ++i) {
      // Wrapped lines are ranges of the whole caption, so the access key is matched by its place
      // in the caption, not by column: on a line starting at 12, the cell with i = 3 shows
      // character 15.
      const int at = line.start + i;
      painter.Put(lineRow, col + i, static_cast<std::uint8_t>(caption.text[at]), at == caption.accessIndex ? accent : attr);
    }
    ++lineRow;
  }
}

void DrawButton(const Painter& painter, int row, int col, const Page& page, const Control& button, bool focused) {
  const int bg = BackgroundOf(page, button);
  // The text colour comes from the settings, not from the button's own foreground; only the
  // background follows the control or its page.
  const int fg = ColorSetting(4);
  const bool raised = Forms().appearance[15] != 0;
  const Caption caption = ParseCaption(button.caption);
  const int w = button.width;
  const std::uint8_t face = Attr(fg, bg);
  // The focus marks take black on a light face and white on a dark one, so they stay readable
  // whatever the caption colour is.
  const int mark = IsLightColor(bg) ? kBlack : kWhite;

  if (button.height < 3) {  // no room for a frame: brackets around the caption
    painter.Fill(row, col, button.height, w, ' ', face);
    painter.Put(row, col, focused ? kFocusLeft : '[', Attr(focused ? mark : fg, bg));
    painter.Put(row, col + w - 1, focused ? kFocusRight : ']', Attr(focused ? mark : fg, bg));
    const int room = std::max(0, w - 2);
    const int len = std::min(room, static_cast<int>(caption.text.size()));
    // The caption is centred between the brackets: for a width of 12 and the caption OK, room is
    // 10 and len is 2, so it starts at col + 5. A longer caption starts at col + 1 and is cut at
    // room.
    DrawCaption(painter, row, col + 1 + (room - len) / 2, room, caption, fg, bg);
    return;
  }

  // Light top and left edges with dark right and bottom ones make the button look raised. With the
  // setting off, both are the plain text colour and the frame looks flat.
  const std::uint8_t light = Attr(raised ? kWhite : fg, bg);
  const std::uint8_t dark = Attr(raised ? kDarkGrey : fg, bg);
  const int bottom = row + button.height - 1, right = col + w - 1;
  painter.Fill(row + 1, col + 1, button.height - 2, w - 2, ' ', face);
  const std::uint8_t h = focused ? kDoubleHorizontal : kHorizontal, v = focused ? kDoubleVertical : kVertical;
  painter.Put(row, col, focused ? kDoubleTopLeft : kTopLeft, light);
  for (int c = col + 1; c < right; ++c) painter.Put(row, c, h, light);
  painter.Put(row, right, focused ? kDoubleTopRight : kTopRight, light);
  for (int r = row + 1; r < bottom; ++r) {
    painter.Put(r, col, v, light);
    painter.Put(r, right, v, dark);
  }
  painter.Put(bottom, col, focused ? kDoubleBottomLeft : kBottomLeft, dark);
  for (int c = col + 1; c < right; ++c) painter.Put(bottom, c, h, dark);
  painter.Put(bottom, right, focused ? kDoubleBottomRight : kBottomRight, dark);

  // The focused button points at its caption from both sides of its frame.
  const int textRow = row + (button.height - 1) / 2;
  // These marks replace the side lines on the caption's row, so they must be drawn after the
  // frame.
  if (focused) {
    painter.Put(textRow, col, kFocusLeft, Attr(mark, bg));
    painter.Put(textRow, right, kFocusRight, Attr(mark, bg));
  }
  const int room = std::max(0, w - 2);
  const int len = std::min(room, static_cast<int>(caption.text.size()));
  DrawCaption(painter, textRow, col + 1 + (room - len) / 2, room, caption, fg, bg);
}

// The columns are fixed: the box takes the first three, the fourth is a gap and the caption starts
// at the fifth, which is why the room for it is the width less 4.
void DrawCheckBox(const Painter& painter, int row, int col, const Page& page, const Control& box, bool focused) {
  const int fg = ForegroundOf(page, box), bg = BackgroundOf(page, box);
  const bool raised = Forms().appearance[15] != 0;
  painter.Fill(row, col, box.height, box.width, ' ', Attr(fg, bg));
  painter.Put(row, col, '[', Attr(raised ? kWhite : fg, bg));
  painter.Put(row, col + 1, box.value ? kTick : ' ', Attr(fg, bg));
  painter.Put(row, col + 2, ']', Attr(raised ? kDarkGrey : fg, bg));
  const Caption caption = ParseCaption(box.caption);
  // The focused box shows its caption in reverse, so it stands out on any page.
  const int capFg = focused ? bg : fg, capBg = focused ? fg : bg;
  const int room = box.width - 4;
  if (focused && room > 0) {
    painter.Put(row, col + 3, ' ', Attr(capFg, capBg));
    const int len = std::min(room, static_cast<int>(caption.text.size()));
    // The closing blank is drawn only if it still fits in the control. With width 14, room is 10:
    // a caption of 6 gets its blank at col + 10, while one of 10 gets none, since col + 14 is
    // already outside.
    if (len < room) painter.Put(row, col + 4 + len, ' ', Attr(capFg, capBg));
  }
  DrawCaption(painter, row, col + 4, room, caption, capFg, capBg);
}

// Takes no focus flag, because PlaceCursor shows the focus with the hardware cursor. The text is
// one line on the first row, starting at box.scroll: with scroll 5 and 12 characters, a box 10
// wide shows seven characters and three blanks.
void DrawTextBox(const Painter& painter, int row, int col, const Page& page, const Control& box) {
  const std::uint8_t attr = Attr(ForegroundOf(page, box), BackgroundOf(page, box));
  painter.Fill(row, col, box.height, box.width, ' ', attr);
  const int len = static_cast<int>(box.text.size());
  for (int i = 0; i < box.width && box.scroll + i < len; ++i) {
    painter.Put(row, col + i, static_cast<std::uint8_t>(box.text[box.scroll + i]), attr);
  }
}

void DrawListBox(const Painter& painter, int row, int col, const Page& page, const Control& list, bool focused) {
  const int fg = ForegroundOf(page, list), bg = BackgroundOf(page, list);
  const std::uint8_t attr = Attr(fg, bg);
  painter.Fill(row, col, list.height, list.width, ' ', attr);
  const int count = static_cast<int>(list.items.size());
  const bool bar = HasScrollBar(list);
  // The scroll bar takes the last column, so text and selection stop one cell earlier and do not
  // run under it.
  const int textWidth = bar ? list.width - 1 : list.width;
  // An empty list has no selection to show the focus with: its first row does.
  if (focused && count == 0) painter.Fill(row, col, 1, textWidth, ' ', Attr(bg, fg));
  for (int i = 0; i < list.height && list.top + i < count; ++i) {
    const int index = list.top + i;
    std::uint8_t itemAttr = attr;
    // Without the focus the selection stays visible as a dark grey bar, or a black one where the
    // list is dark grey itself and the bar would vanish.
    if (index == list.selected) itemAttr = focused ? Attr(bg, fg) : Attr(fg, kDarkGrey == bg ? kBlack : kDarkGrey);
    // The colour fills the whole text width before the item is written, so the bar does not end
    // with a short item.
    if (index == list.selected) painter.Fill(row + i, col, 1, textWidth, ' ', itemAttr);
    const std::string& item = list.items[index];
    const int shown = std::min(textWidth, static_cast<int>(item.size()));
    painter.Text(row + i, col, std::string_view(item).substr(0, shown), itemAttr);
  }
  if (!bar) return;
  const int barCol = col + list.width - 1;
  painter.Put(row, barCol, kArrowUp, attr);
  painter.Put(row + list.height - 1, barCol, kArrowDown, attr);
  const int track = list.height - 2;
  // ClickScrollBar uses the same function, so a click is judged against the thumb as drawn. For 20
  // items in 10 rows with top 5, the track is 8 and the offset is (5 * 7 + 5) / 10 = 4, the fifth
  // track cell.
  const int thumb = ThumbOffset(list);
  for (int i = 0; i < track; ++i) painter.Put(row + 1 + i, barCol, i == thumb ? kThumb : kTrack, attr);
}

void DrawPage(const Page& page, bool active) {
  if (active && Forms().appearance[3] != 0) DrawShadow(page);
  DrawFrame(page, active);
  const Painter inner = InnerPainter(page);
  // Controls are drawn in the order they are stored, so a later one covers an earlier one where
  // they overlap. ControlAt searches from the end for the same reason; changing one order alone
  // would send clicks to a hidden control.
  for (const Control& control : page.controls) {
    const int row = InnerRow(page) + control.row, col = InnerCol(page) + control.col;
    const bool focused = IsFocused(page, control, active);
    switch (control.kind) {
      case ControlKind::kLabel: DrawLabel(inner, row, col, page, control); break;
      case ControlKind::kButton: DrawButton(inner, row, col, page, control, focused); break;
      case ControlKind::kCheckBox: DrawCheckBox(inner, row, col, page, control, focused); break;
      case ControlKind::kTextBox: DrawTextBox(inner, row, col, page, control); break;
      case ControlKind::kListBox: DrawListBox(inner, row, col, page, control, focused); break;
    }
  }
}

// The hardware cursor shows only in a focused text box, at the insertion point, as a
// block while that box overwrites.
void PlaceCursor() {
  TextScreen& text = *Sys().text;
  const Page* page = ActivePage();
  if (page && page->focus >= 0) {
    const Control& focused = page->controls[page->focus];
    if (focused.kind == ControlKind::kTextBox) {
      // The scrolled-off part is subtracted to get the screen column. The result is then held to
      // the last column inside the frame, for a box that reaches past the page: at column 10 and
      // width 30 the frame is at 39 and the limit is 38.
      const int col = InnerCol(*page) + focused.col + (focused.cursor - focused.scroll);
      const int maxCol = page->col + page->width - 2;
      // Locate is given positions counted from 1, while cells count from 0, hence the + 1 on both.
      text.Locate(InnerRow(*page) + focused.row + 1, std::min(col, maxCol) + 1);
      text.SetCursorShape(focused.overwrite ? TextScreen::CursorShape::kBlock : TextScreen::CursorShape::kUnderline);
      text.SetCursorVisible(true);
      return;
    }
  }
  text.SetCursorShape(TextScreen::CursorShape::kUnderline);
  text.SetCursorVisible(false);
}

}  // namespace

// Only the low four bits count, so a result is always one of the 16 colours; the index itself is
// not checked.
int ColorSetting(int index) { return Forms().appearance[index] & 15; }

// A control set to kPageColor follows its page, so changing the page's colour changes it at the
// next draw. The mask comes after that choice, because the marker must be compared unmasked.
int ForegroundOf(const Page& page, const Control& control) {
  return (control.foreground == kPageColor ? page.foreground : control.foreground) & 15;
}

int BackgroundOf(const Page& page, const Control& control) {
  return (control.background == kPageColor ? page.background : control.background) & 15;
}

// The background goes in the high four bits and the foreground in the low four: white 15 on blue 1
// gives 0x1F. Swapping the arguments gives the reverse colours used for focus and selection.
std::uint8_t Attr(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 15) << 4) | (foreground & 15));
}

// Dark grey, 8, counts as dark although it lies between 7 and 9.
bool IsLightColor(int color) { return color == 7 || color >= 9; }

int AccessKeyColor(int foreground, int background) {
  // A caption drawn in its background's colour is hidden on purpose (the buttons of a
  // page behind a message box): its access key hides with it.
  if (foreground == background) return foreground;
  // The first candidate that differs from both text and background wins. Each list has three
  // distinct fixed colours and only two can be ruled out, so one remains: on background 7, text
  // colour 0 gets 4, and text colour 4 gets 1.
  const int dark[] = {ColorSetting(10), 14, 15, 11};
  const int light[] = {4, 1, 0};
  if (IsLightColor(background)) {
    for (int c : light)
      if (c != foreground && c != background) return c;
  } else {
    for (int c : dark)
      if (c != foreground && c != background) return c;
  }
  return foreground;
}

namespace {

// Strict comparisons let neighbours touch: a control on rows 0 and 1 does not overlap one that
// starts on row 2.
bool Overlap(const Control& a, const Control& b) {
  return a.row < b.row + b.height && b.row < a.row + a.height && a.col < b.col + b.width && b.col < a.col + a.width;
}

// A label writes every cell of its rectangle inside the page and none outside, so on
// the page drawn last, with no box open and no other control over it, drawing the
// label alone leaves the screen a whole redraw would.
bool DrawsAlone(const Page& page, const Control& control) {
  const State& state = Forms();
  if (!state.display || !state.modals.empty() || state.shown.empty() || state.shown.back() != &page) return false;
  if (control.kind != ControlKind::kLabel) return false;
  // Drawing order is ignored here, so a control beneath the label also leads to a full redraw. The
  // label is skipped by address and must therefore be the element in page.controls.
  for (const Control& other : page.controls) {
    if (&other != &control && Overlap(other, control)) return false;
  }
  return true;
}

}  // namespace

// Takes the short way for a label that stands free and falls back to a full redraw for everything
// else. Both ways end with the cursor and the refresh.
void RedrawCaption(const Page& page, const Control& control) {
  if (!Sys().text || !DrawsAlone(page, control)) {
    Redraw();
    return;
  }
  DrawLabel(InnerPainter(page), InnerRow(page) + control.row, InnerCol(page) + control.col, page, control);
  PlaceCursor();
  RefreshScreen();
}

void Redraw() {
  State& state = Forms();
  TextScreen* text = Sys().text;
  // With the display off there is still work while a modal box is open, as boxes can stand over
  // the underlay without any page.
  if (!text || (!state.display && state.modals.empty())) return;
  if (state.display) {
    DrawBackdrop();
    // An open modal box makes every page inactive, so none of them shows a focus or casts a
    // shadow.
    for (const Page* page : state.shown) DrawPage(*page, state.modals.empty() && page == state.shown.back());
  } else if (state.underlay) {
    // The saved cells are stored row by row. They go back before the boxes are drawn, so that
    // nothing of an earlier box drawing remains around them.
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int col = 0; col < TextScreen::kCols; ++col) text->Put(row, col, (*state.underlay)[row * TextScreen::kCols + col]);
  }
  // Boxes are drawn from the outermost to the innermost, and only the last is active, the same one
  // that receives the input.
  for (const Page* box : state.modals) DrawPage(*box, box == state.modals.back());
  PlaceCursor();
  RefreshScreen();
}

}  // namespace kv::forms::detail
