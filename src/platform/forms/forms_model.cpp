// Pages and controls made from their data, looked up by name without regard to case,
// and the operations that read and change their values.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/ascii_case.h"
#include "platform/forms/forms_state.h"

namespace kv::forms {
namespace detail {

namespace {

// Every lookup goes through this: CreatePage stores a page under the lowered name and FindPage
// lowers what it is asked for, so "Main" and "MAIN" are the same page.
std::string Lower(std::string_view name) { return AsciiLower(name); }

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel: return "label";
    case ControlKind::kButton: return "command button";
    case ControlKind::kCheckBox: return "check box";
    case ControlKind::kTextBox: return "text box";
    case ControlKind::kListBox: return "list box";
  }
  return "control";
}

// Turns the plain data into a control the rest can rely on: null strings become empty, height and
// width are at least 1, and a check box value is 0 or 1. Handler, text and list items keep their
// defaults until OnClick, SetText and AddItem fill them.
Control MakeControl(const ControlDef& def) {
  Control control;
  control.name = def.name ? def.name : "";
  control.kind = def.kind;
  control.row = def.row;
  control.col = def.col;
  control.height = std::max(1, def.height);
  control.width = std::max(1, def.width);
  control.foreground = def.foreground;
  control.background = def.background;
  control.tab = def.tab;
  control.role = def.role;
  control.caption = def.caption ? def.caption : "";
  control.value = def.value != 0 ? 1 : 0;
  return control;
}

}  // namespace

namespace {
// The layer's own look until the program sets its own.
std::array<int, kAppearanceCount> DefaultAppearance() {
  // The position in this list is the setting's index, so a value put in or taken out shifts the
  // meaning of all that follow.
  return {
      0,    // 0  text colour of shadow cells: black on black reads as a solid band over
            //    any backdrop, the start-up's dark grey shade included
      0,    // 1  frame background of an active page without a title
      3,    // 2  frame text of the same
      0,    // 3  shadow under the active page: off
      0,    // 4  command button text
      1,    // 5  background of the screen behind the pages
      7,    // 6  foreground of the same
      176,  // 7  fill character of the same
      7,    // 8  message and input box background
      0,    // 9  message and input box text
      14,   // 10 access key colour on dark backgrounds
      0,    // 11 reserved
      0,    // 12 reserved
      0,    // 13 reserved
      0,    // 14 reserved
      0,    // 15 three-dimensional controls: off
      7,    // 16 background of the active page's title line
      0,    // 17 text of the same
  };
}
}  // namespace

State& Forms() {
  // Built on the first call, so the default look is in place before any caller sees the state,
  // whatever the order in which other statics start up.
  static State state = [] {
    State fresh;
    fresh.appearance = DefaultAppearance();
    return fresh;
  }();
  return state;
}

// The reference stays good until CreatePage makes a page of the same name anew or ResetForms
// empties the map; the map owns the pages through pointers, so adding others does not move it.
Page& FindPage(std::string_view name) {
  auto& pages = Forms().pages;
  auto found = pages.find(Lower(name));
  if (found == pages.end()) throw std::logic_error("forms: no page named \"" + std::string(name) + "\"");
  return *found->second;
}

// Scans in the order of the page data, so of two controls with the same name only the first can be
// reached.
Control& FindControl(Page& page, std::string_view name) {
  const std::string wanted = Lower(name);
  for (Control& control : page.controls) {
    if (Lower(control.name) == wanted) return control;
  }
  throw std::logic_error("forms: no control \"" + std::string(name) + "\" on page \"" + page.name + "\"");
}

Control& FindControl(std::string_view page, std::string_view name, ControlKind kind) {
  Control& control = FindControl(FindPage(page), name);
  if (control.kind != kind) {
    throw std::logic_error("forms: control \"" + std::string(name) + "\" on page \"" + std::string(page) +
                           "\" is a " + KindName(control.kind) + ", not a " + KindName(kind));
  }
  return control;
}

// One pass that drops each marking ampersand: "Save &As" gives the text "Save As", index 5 and key
// 'a'. "&&" gives a plain "&" and no key. After the first access key, later single ampersands are
// dropped without marking anything.
Caption ParseCaption(std::string_view raw) {
  Caption caption;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // An ampersand at the very end has nothing to mark, so it takes the other branch and shows as
    // itself.
    if (c == '&' && i + 1 < raw.size()) {
      ++i;
      if (raw[i] != '&' && caption.accessIndex < 0) {
        // Taken before the character is appended, so it counts in the shown text and not in the
        // raw caption.
        caption.accessIndex = static_cast<int>(caption.text.size());
        // The cast matters for CP437 characters above 127: where char is signed they are negative,
        // and tolower is undefined for those.
        caption.accessKey = static_cast<char>(std::tolower(static_cast<unsigned char>(raw[i])));
      }
      caption.text += raw[i];
    } else {
      caption.text += c;
    }
  }
  return caption;
}

// Lines are stretches of the input, not copies, so they mean something only together with the same
// text. "hello big world" at width 8 gives {0,5}, {6,3} and {10,5}. An empty text gives no line,
// and a line end at the very end adds no empty line after it.
std::vector<Line> WrapText(std::string_view text, int width, int maxLines) {
  std::vector<Line> lines;
  const int n = static_cast<int>(text.size());
  if (width <= 0) return lines;
  auto isBreak = [&](int i) { return text[i] == '\r' || text[i] == '\n'; };
  int pos = 0;
  while (pos < n && static_cast<int>(lines.size()) < maxLines) {
    const int limit = std::min(n, pos + width);
    int lineEnd = pos;
    while (lineEnd < limit && !isBreak(lineEnd)) ++lineEnd;
    // The character just past a full line counts too: "abc\nde" at width 3 gives "abc" and "de",
    // with no empty line between them.
    if (lineEnd < n && isBreak(lineEnd)) {  // an explicit line end within reach
      lines.push_back({pos, lineEnd - pos});
      pos = lineEnd + ((text[lineEnd] == '\r' && lineEnd + 1 < n && text[lineEnd + 1] == '\n') ? 2 : 1);
      continue;
    }
    // The rest holds no line end, or the branch above would have taken it. Past this point more
    // than `width` characters are left, so text[cut] below is within the text.
    if (n - pos <= width) {
      lines.push_back({pos, n - pos});
      break;
    }
    int cut = pos + width;
    if (text[cut] != ' ') {
      int blank = cut - 1;
      while (blank > pos && text[blank] != ' ') --blank;
      if (blank > pos) cut = blank;  // otherwise the word is longer than the line: cut it
    }
    // Trims the line when several blanks stand before the cut. The next line starts from the cut
    // itself, which is always beyond pos, so the loop moves on even if nothing is left to show.
    int shownEnd = cut;
    while (shownEnd > pos && text[shownEnd - 1] == ' ') --shownEnd;
    lines.push_back({pos, shownEnd - pos});
    pos = cut;
    while (pos < n && text[pos] == ' ') ++pos;
  }
  return lines;
}

void ResetAppearance() { Forms().appearance = DefaultAppearance(); }

// An open modal box wins even while the forms display is off; shown pages count only while it is
// on. Callers must expect null.
Page* ActivePage() {
  State& state = Forms();
  if (!state.modals.empty()) return state.modals.back();
  if (!state.display || state.shown.empty()) return nullptr;
  return state.shown.back();
}

}  // namespace detail

using namespace detail;

void CreatePage(const PageDef& def) {
  State& state = Forms();
  auto page = std::make_unique<Page>();
  page->name = def.name ? def.name : "";
  page->title = def.title ? def.title : "";
  page->row = def.row;
  page->col = def.col;
  // The frame takes a row at the top and one at the bottom, so 3 leaves one inner row; the width
  // likewise.
  page->height = std::max(3, def.height);
  page->width = std::max(3, def.width);
  page->foreground = def.foreground;
  page->background = def.background;
  page->frame = def.frame;
  page->closeBox = def.closeBox;
  for (const ControlDef& control : def.controls) page->controls.push_back(MakeControl(control));
  for (Control& control : page->controls) control.cursor = static_cast<int>(control.text.size());

  const std::string key = Lower(page->name);
  // The press and the shown list hold bare pointers to the old page, so both must let go before
  // the erase destroys it. The erase in turn must come before the emplace, which would leave an
  // existing key as it is. The new page is not shown until ShowPage.
  if (auto old = state.pages.find(key); old != state.pages.end()) {
    ForgetPress(*old->second);
    std::erase(state.shown, old->second.get());
    state.pages.erase(old);
  }
  state.pages.emplace(key, std::move(page));
  Redraw();
}

// The page must exist already, and a page made anew starts without handlers, so they have to be
// set again after CreatePage.
void OnClick(std::string_view page, std::string_view control, Handler handler) {
  FindControl(FindPage(page), control).onClick = handler;
}

void OnClose(std::string_view page, Handler handler) { FindPage(page).onClose = handler; }

void ResetForms() {
  State& state = Forms();
  // The bare pointers go before the pages they point to. Nothing is redrawn here.
  state.shown.clear();
  state.modals.clear();
  state.pages.clear();
  state.display = false;
  state.press.reset();
  state.underlay.reset();
  ResetAppearance();
}

void ShowPage(std::string_view name) {
  State& state = Forms();
  Page& page = FindPage(name);
  // Removing it first keeps a page in the list once; showing a page that is already up raises it
  // to the top and puts its focus back to the first control.
  std::erase(state.shown, &page);
  state.shown.push_back(&page);
  FocusFirst(page);
  Redraw();
}

void HidePage(std::string_view name) {
  Page& page = FindPage(name);
  std::erase(Forms().shown, &page);
  Redraw();
}

void SetCaption(std::string_view page, std::string_view control, std::string_view text) {
  Page& owner = FindPage(page);
  Control& found = FindControl(owner, control);
  if (found.kind == ControlKind::kTextBox || found.kind == ControlKind::kListBox) {
    throw std::logic_error("forms: control \"" + std::string(control) + "\" on page \"" + std::string(page) +
                           "\" has no caption");
  }
  found.caption = std::string(text);
  RedrawCaption(owner, found);
}

// Unlike ActivePage this passes over modal boxes and the display flag, and gives the name as
// written in the page data, not the lowered key.
std::string TopPage() {
  const State& state = Forms();
  return state.shown.empty() ? std::string() : state.shown.back()->name;
}

// The raw caption, ampersands included.
std::string GetCaption(std::string_view page, std::string_view control) {
  return FindControl(FindPage(page), control).caption;
}

void SetText(std::string_view page, std::string_view textBox, std::string_view text) {
  Control& box = FindControl(page, textBox, ControlKind::kTextBox);
  box.text = std::string(text);
  // The cursor goes to the end and the scroll starts from 0 before KeepCursorVisible adjusts it,
  // so no offset from the old text remains.
  box.cursor = static_cast<int>(box.text.size());
  box.scroll = 0;
  KeepCursorVisible(box);
  Redraw();
}

std::string GetText(std::string_view page, std::string_view textBox) {
  return FindControl(page, textBox, ControlKind::kTextBox).text;
}

void SetValue(std::string_view page, std::string_view checkBox, int value) {
  FindControl(page, checkBox, ControlKind::kCheckBox).value = value != 0 ? 1 : 0;
  Redraw();
}

int GetValue(std::string_view page, std::string_view checkBox) {
  return FindControl(page, checkBox, ControlKind::kCheckBox).value;
}

int ListCount(std::string_view page, std::string_view listBox) {
  return static_cast<int>(FindControl(page, listBox, ControlKind::kListBox).items.size());
}

void AddItem(std::string_view page, std::string_view listBox, std::string_view text) {
  Control& list = FindControl(page, listBox, ControlKind::kListBox);
  list.items.emplace_back(text);
  // The first item added becomes the selected one; -1 stands for an empty list.
  if (list.selected < 0) list.selected = 0;
  Redraw();
}

void RemoveItem(std::string_view page, std::string_view listBox, int index) {
  Control& list = FindControl(page, listBox, ControlKind::kListBox);
  const int count = static_cast<int>(list.items.size());
  if (index < 0 || index >= count) {
    throw std::out_of_range("forms: list box \"" + std::string(listBox) + "\" on page \"" + std::string(page) +
                            "\" has no item " + std::to_string(index));
  }
  list.items.erase(list.items.begin() + index);
  const int left = count - 1;
  // Keeps the selection on the same item, or on a neighbour if that item went. With three items
  // and 2 selected, removing 0 gives 1, the same item; removing 2 also gives 1, the new last.
  // Removing the only item gives -1.
  if (list.selected > index || list.selected >= left) --list.selected;
  if (left > 0 && list.selected < 0) list.selected = 0;
  // Pulls the view up when the list gets too short for it: height 3, top 2 and four items left
  // give top 1, so no row at the bottom stays empty.
  list.top = std::clamp(list.top, 0, std::max(0, left - list.height));
  Redraw();
}

// An index out of range gives an empty string, where RemoveItem throws, so the result alone does
// not tell a missing item from an empty one.
std::string ReadItem(std::string_view page, std::string_view listBox, int index) {
  const Control& list = FindControl(page, listBox, ControlKind::kListBox);
  if (index < 0 || index >= static_cast<int>(list.items.size())) return "";
  return list.items[index];
}

// Only the index is checked; the value is stored as given.
void SetAppearance(int index, int value) {
  if (index < 0 || index >= kAppearanceCount) {
    throw std::logic_error("forms: no appearance setting " + std::to_string(index));
  }
  Forms().appearance[index] = value;
  Redraw();
}

int Appearance(int index) {
  if (index < 0 || index >= kAppearanceCount) {
    throw std::logic_error("forms: no appearance setting " + std::to_string(index));
  }
  return Forms().appearance[index];
}

}  // namespace kv::forms
