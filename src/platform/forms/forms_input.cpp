// Focus and input: Tab order, the keys of the focused control, the page's default
// and cancel buttons, access keys, and mouse clicks and the wheel. Only the active
// page (the innermost modal box, else the last page shown) reacts; a click outside it
// does nothing. A control acts when the button comes up over the control it went
// down on; the scroll bar and the wheel act at once, as scroll bars do.
#include <algorithm>
#include <cctype>

#include "platform/console/key_codes.h"
#include "platform/forms/forms_state.h"
#include "platform/sorted_order.h"

namespace kv::forms::detail {

namespace {

constexpr int kWheelStep = 3;

struct Key {
  bool extended = false;
  int scan = 0;  // extended keys
  char ch = 0;   // plain keys
};

Key Decode(const std::string& key) {
  if (key.size() >= 2 && key[0] == '\0') return Key{true, static_cast<unsigned char>(key[1]), 0};
  return Key{false, 0, key[0]};
}

bool IsPrintable(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  return code >= 32 && code != 127;
}

// A character typed into a text box at its cursor.
void TypeInto(Control& box, char ch) {
  if (box.overwrite && box.cursor < static_cast<int>(box.text.size())) {
    box.text[box.cursor] = ch;
  } else {
    box.text.insert(box.text.begin() + box.cursor, ch);
  }
  ++box.cursor;
}

void SetFocus(Page& page, int index) {
  page.focus = index;
  if (index >= 0 && page.controls[index].kind == ControlKind::kTextBox) KeepCursorVisible(page.controls[index]);
}

void MoveFocus(Page& page, int step) {
  const std::vector<int> order = TabOrder(page);
  if (order.empty()) return;
  const auto at = std::find(order.begin(), order.end(), page.focus);
  const int n = static_cast<int>(order.size());
  int next = 0;
  if (at == order.end()) {
    next = step > 0 ? 0 : n - 1;
  } else {
    next = (static_cast<int>(at - order.begin()) + step + n) % n;
  }
  SetFocus(page, order[next]);
}

int FindRole(const Page& page, ButtonRole role) {
  for (std::size_t i = 0; i < page.controls.size(); ++i) {
    const Control& control = page.controls[i];
    if (control.kind == ControlKind::kButton && control.role == role) return static_cast<int>(i);
  }
  return -1;
}

// Runs a control's Click handler; in a modal box, ends the box instead. The page may
// be replaced by the handler, so nothing of it is touched afterwards.
void Press(Page& page, int index) {
  if (page.modal) {
    page.pressed = index;
    return;
  }
  const Handler handler = page.controls[index].onClick;
  Redraw();
  if (handler) handler();
}

void Toggle(Page& page, int index) {
  Control& box = page.controls[index];
  box.value ^= 1;
  const Handler handler = box.onClick;
  Redraw();
  if (handler) handler();
}

// Escape: the cancel button; a modal box without one (the OK box) ends on its OK.
void PressCancel(Page& page) {
  int cancel = FindRole(page, ButtonRole::kCancel);
  if (cancel < 0 && page.modal) cancel = FindRole(page, ButtonRole::kDefault);
  if (cancel >= 0) Press(page, cancel);
}

void Close(Page& page) {
  if (!page.closeBox) return;
  if (page.modal) {
    PressCancel(page);
    return;
  }
  if (page.onClose) page.onClose();
}

// A key that only one control carries acts on it. A key that several share only moves
// the focus to the next of them, so that a shared letter (Custom and Cancel on one
// page) never acts on a control the user did not mean; Enter or Space then acts.
void AccessKey(Page& page, char letter) {
  const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (wanted == 0 || wanted == ' ') return;
  const std::vector<int> order = TabOrder(page);
  std::vector<int> carriers;  // positions in the tab order
  for (std::size_t at = 0; at < order.size(); ++at) {
    if (ParseCaption(page.controls[order[at]].caption).accessKey == wanted) carriers.push_back(static_cast<int>(at));
  }
  if (carriers.empty()) return;
  if (carriers.size() > 1) {
    const int focusAt = static_cast<int>(std::find(order.begin(), order.end(), page.focus) - order.begin());
    const auto next = std::find_if(carriers.begin(), carriers.end(), [&](int at) { return at > focusAt; });
    SetFocus(page, order[next != carriers.end() ? *next : carriers.front()]);
    return Redraw();
  }
  const int index = order[carriers.front()];
  SetFocus(page, index);
  switch (page.controls[index].kind) {
    case ControlKind::kButton: return Press(page, index);
    case ControlKind::kCheckBox: return Toggle(page, index);
    default: return Redraw();
  }
}

void ScrollList(Control& list, int step) {
  const int maxTop = std::max(0, static_cast<int>(list.items.size()) - list.height);
  list.top = std::clamp(list.top + step, 0, maxTop);
}

void MoveSelection(Control& list, int to) {
  const int count = static_cast<int>(list.items.size());
  if (count == 0) return;
  list.selected = std::clamp(to, 0, count - 1);
  KeepSelectionVisible(list);
}

// The keys a focused control answers itself; false leaves the key to the page.
bool ControlKey(Page& page, const Key& key) {
  const int index = page.focus;
  Control& control = page.controls[index];
  switch (control.kind) {
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
      if (!key.extended && (key.ch == ' ' || (key.ch == key::kEnter && control.kind == ControlKind::kButton))) {
        if (control.kind == ControlKind::kButton) {
          Press(page, index);
        } else {
          Toggle(page, index);
        }
        return true;
      }
      if (key.extended && (key.scan == key::kRight || key.scan == key::kDown)) {
        MoveFocus(page, 1);
        return true;
      }
      if (key.extended && (key.scan == key::kLeft || key.scan == key::kUp)) {
        MoveFocus(page, -1);
        return true;
      }
      return false;

    case ControlKind::kTextBox: {
      std::string& text = control.text;
      const int len = static_cast<int>(text.size());
      if (key.extended) {
        switch (key.scan) {
          case key::kLeft: control.cursor = std::max(0, control.cursor - 1); break;
          case key::kRight: control.cursor = std::min(len, control.cursor + 1); break;
          case key::kHome: control.cursor = 0; break;
          case key::kEnd: control.cursor = len; break;
          case key::kDel:
            if (control.cursor < len) text.erase(static_cast<std::size_t>(control.cursor), 1);
            break;
          case key::kIns: control.overwrite = !control.overwrite; break;
          default: return false;
        }
      } else if (key.ch == key::kBackspace) {
        if (control.cursor > 0) text.erase(static_cast<std::size_t>(--control.cursor), 1);
      } else if (IsPrintable(key.ch)) {
        TypeInto(control, key.ch);
      } else {
        return false;
      }
      KeepCursorVisible(control);
      Redraw();
      return true;
    }

    case ControlKind::kListBox: {
      if (!key.extended) return false;
      const int pageStep = PageStep(control);
      const int count = static_cast<int>(control.items.size());
      switch (key.scan) {
        case key::kUp: MoveSelection(control, control.selected - 1); break;
        case key::kDown: MoveSelection(control, control.selected + 1); break;
        case key::kPgUp: MoveSelection(control, control.selected - pageStep); break;
        case key::kPgDn: MoveSelection(control, control.selected + pageStep); break;
        case key::kHome: MoveSelection(control, 0); break;
        case key::kEnd: MoveSelection(control, count - 1); break;
        default: return false;
      }
      Redraw();
      return true;
    }

    case ControlKind::kLabel: return false;
  }
  return false;
}

void HandleKey(Page& page, const std::string& raw) {
  if (raw.empty()) return;
  const Key key = Decode(raw);
  if (key.extended && key.scan == key::kCtrlF4) return Close(page);
  if (!key.extended && key.ch == key::kTab) {
    MoveFocus(page, 1);
    return Redraw();
  }
  if (key.extended && key.scan == key::kShiftTab) {
    MoveFocus(page, -1);
    return Redraw();
  }
  if (page.focus >= 0 && ControlKey(page, key)) return;
  if (!key.extended && key.ch == key::kEnter) {
    if (const int button = FindRole(page, ButtonRole::kDefault); button >= 0) Press(page, button);
    return;
  }
  if (!key.extended && key.ch == key::kEsc) return PressCancel(page);
  if (key.extended) {
    if (const char letter = key::LetterOfAltScanCode(key.scan); letter != 0) AccessKey(page, letter);
    return;
  }
  const bool typing = page.focus >= 0 && page.controls[page.focus].kind == ControlKind::kTextBox;
  if (!typing && IsPrintable(key.ch)) AccessKey(page, key.ch);
}

// Pasted text, as if typed into the focused text box, until the field is full; line
// ends and other control characters are no keys here.
void HandlePaste(Page& page, const std::string& pasted) {
  if (page.focus < 0 || page.controls[page.focus].kind != ControlKind::kTextBox) return;
  Control& box = page.controls[page.focus];
  for (const char ch : pasted) {
    if (!IsPrintable(ch)) continue;
    const bool grows = !box.overwrite || box.cursor >= static_cast<int>(box.text.size());
    if (grows && static_cast<int>(box.text.size()) >= kPastedTextLimit) break;
    TypeInto(box, ch);
  }
  KeepCursorVisible(box);
  Redraw();
}

bool Inside(int row, int col, int top, int left, int height, int width) {
  return row >= top && row < top + height && col >= left && col < left + width;
}

// The control under a screen cell, the last drawn first; -1 for none.
int ControlAt(const Page& page, int row, int col) {
  if (!Inside(row, col, InnerRow(page), InnerCol(page), page.height - 2, page.width - 2)) return -1;
  for (int i = static_cast<int>(page.controls.size()) - 1; i >= 0; --i) {
    const Control& c = page.controls[i];
    if (Inside(row, col, InnerRow(page) + c.row, InnerCol(page) + c.col, c.height, c.width)) return i;
  }
  return -1;
}

bool OnCloseBox(const Page& page, int row, int col) {
  return page.closeBox && Inside(row, col, page.row, page.col + kCloseBoxOffset, 1, kCloseBoxWidth);
}

// The row of the scroll bar under a cell of the list box, -1 off the bar.
int ScrollBarRow(const Page& page, const Control& list, int row, int col) {
  if (!HasScrollBar(list) || col != InnerCol(page) + list.col + list.width - 1) return -1;
  return row - (InnerRow(page) + list.row);
}

// The arrows scroll by a row; the track pages as PgUp and PgDn do, towards the side
// of the thumb that was hit; the thumb itself stays where it is.
void ClickScrollBar(Control& list, int barRow) {
  if (barRow == 0) return ScrollList(list, -1);
  if (barRow == list.height - 1) return ScrollList(list, 1);
  const int thumb = ThumbOffset(list), at = barRow - 1;
  if (at < thumb) ScrollList(list, -PageStep(list));
  if (at > thumb) ScrollList(list, PageStep(list));
}

// What a press at a cell would act on when released there: the close box, a control,
// or nothing (-1).
int PressTarget(const Page& page, int row, int col) {
  if (!Inside(row, col, page.row, page.col, page.height, page.width)) return -1;
  if (row == page.row) return OnCloseBox(page, row, col) ? kOnCloseBox : -1;
  const int index = ControlAt(page, row, col);
  if (index >= 0 && page.controls[index].kind == ControlKind::kListBox &&
      ScrollBarRow(page, page.controls[index], row, col) >= 0) {
    return -1;  // the scroll bar has acted on the press already
  }
  return index;
}

void HandlePress(Page& page, int row, int col) {
  State& state = Forms();
  state.press.reset();
  const int index = ControlAt(page, row, col);
  if (index >= 0 && page.controls[index].kind == ControlKind::kListBox) {
    Control& list = page.controls[index];
    if (const int barRow = ScrollBarRow(page, list, row, col); barRow >= 0) {
      SetFocus(page, index);
      ClickScrollBar(list, barRow);
      return Redraw();
    }
  }
  if (const int target = PressTarget(page, row, col); target != -1) state.press = MousePress{&page, target};
}

void ReleaseOnControl(Page& page, int index, int row, int col) {
  Control& control = page.controls[index];
  if (control.kind == ControlKind::kLabel) {
    if (control.onClick) control.onClick();
    return;
  }
  if (control.TakesFocus()) SetFocus(page, index);
  switch (control.kind) {
    case ControlKind::kButton: return Press(page, index);
    case ControlKind::kCheckBox: return Toggle(page, index);
    case ControlKind::kTextBox: {
      const int offset = col - (InnerCol(page) + control.col);
      control.cursor = std::min(static_cast<int>(control.text.size()), control.scroll + offset);
      KeepCursorVisible(control);
      break;
    }
    case ControlKind::kListBox: {
      const int item = control.top + row - (InnerRow(page) + control.row);
      if (item < static_cast<int>(control.items.size())) control.selected = item;
      break;
    }
    case ControlKind::kLabel: break;
  }
  Redraw();
}

void HandleRelease(Page& page, int row, int col) {
  State& state = Forms();
  const std::optional<MousePress> press = state.press;
  state.press.reset();
  if (!press || press->page != &page || PressTarget(page, row, col) != press->control) return;
  if (press->control == kOnCloseBox) return Close(page);
  ReleaseOnControl(page, press->control, row, col);
}

void HandleWheel(Page& page, int row, int col, int step) {
  int index = ControlAt(page, row, col);
  if (index < 0 || page.controls[index].kind != ControlKind::kListBox) index = page.focus;
  if (index < 0 || page.controls[index].kind != ControlKind::kListBox) return;
  ScrollList(page.controls[index], step);
  Redraw();
}

}  // namespace

std::vector<int> TabOrder(const Page& page) {
  std::vector<int> order;
  for (std::size_t i = 0; i < page.controls.size(); ++i) {
    if (page.controls[i].TakesFocus()) order.push_back(static_cast<int>(i));
  }
  SortStably(order, [&](int a, int b) { return page.controls[a].tab < page.controls[b].tab; });
  return order;
}

void FocusFirst(Page& page) {
  const std::vector<int> order = TabOrder(page);
  SetFocus(page, order.empty() ? -1 : order.front());
}

void KeepCursorVisible(Control& box) {
  const int len = static_cast<int>(box.text.size());
  box.cursor = std::clamp(box.cursor, 0, len);
  if (box.cursor < box.scroll) box.scroll = box.cursor;
  if (box.cursor >= box.scroll + box.width) box.scroll = box.cursor - box.width + 1;
  // No blank run at the end while text before it is hidden.
  box.scroll = std::clamp(box.scroll, 0, std::max(0, len - box.width + 1));
}

void KeepSelectionVisible(Control& list) {
  if (list.selected < list.top) list.top = list.selected;
  if (list.selected >= list.top + list.height) list.top = list.selected - list.height + 1;
  ScrollList(list, 0);
}

bool HasScrollBar(const Control& list) { return static_cast<int>(list.items.size()) > list.height; }

int ThumbOffset(const Control& list) {
  const int track = list.height - 2, maxTop = static_cast<int>(list.items.size()) - list.height;
  if (track <= 0 || maxTop <= 0) return 0;
  return (list.top * (track - 1) + maxTop / 2) / maxTop;
}

void ForgetPress(const Page& page) {
  State& state = Forms();
  if (state.press && state.press->page == &page) state.press.reset();
}

void Dispatch(const InputEvent& event) {
  Page* page = ActivePage();
  if (!page) {
    Forms().press.reset();
    return;
  }
  switch (event.kind) {
    case InputEvent::Kind::kKey: HandleKey(*page, event.key); break;
    case InputEvent::Kind::kClick: HandlePress(*page, event.row, event.col); break;
    case InputEvent::Kind::kRelease: HandleRelease(*page, event.row, event.col); break;
    case InputEvent::Kind::kWheelUp: HandleWheel(*page, event.row, event.col, -kWheelStep); break;
    case InputEvent::Kind::kWheelDown: HandleWheel(*page, event.row, event.col, kWheelStep); break;
    case InputEvent::Kind::kPaste: HandlePaste(*page, event.key); break;
    case InputEvent::Kind::kNone: break;
  }
}

}  // namespace kv::forms::detail
