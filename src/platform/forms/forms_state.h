#pragma once
// The forms layer's inner model, shared by its sources: pages and their controls as
// created from the page data, the pages shown (last = active), the modal boxes open,
// and the appearance settings. Nothing outside src/platform/forms/ includes this.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/console/text_screen.h"
#include "platform/forms/forms.h"

namespace kv::forms::detail {

// A caption as shown: the ampersands taken out, the access key remembered.
struct Caption {
  std::string text;      // CP437, as it shows
  int accessIndex = -1;  // position in `text` of the access key, -1 for none
  char accessKey = 0;    // lower case; 0 for none
};
Caption ParseCaption(std::string_view raw);

// One line of a wrapped text: a stretch of the text it was cut from.
struct Line {
  int start = 0;
  int length = 0;
};
// Cuts `text` into at most `maxLines` lines of at most `width` characters, breaking
// at blanks (the blanks at a break are dropped, leading blanks of the text kept); a
// word longer than the width is cut at the width. Line ends (CR, LF, CR LF) break too.
std::vector<Line> WrapText(std::string_view text, int width, int maxLines);

struct Control {
  std::string name;
  ControlKind kind = ControlKind::kLabel;
  int row = 0, col = 0, height = 1, width = 1;
  int foreground = kPageColor;
  int background = kPageColor;
  int tab = kNoTab;
  ButtonRole role = ButtonRole::kNone;
  std::string caption;  // raw, with its ampersands
  int value = 0;        // check box
  Handler onClick = nullptr;
  // Text box.
  std::string text;
  int cursor = 0;  // 0..text.size()
  int scroll = 0;  // first character shown
  bool overwrite = false;
  // List box.
  std::vector<std::string> items;
  int selected = -1;  // -1 while empty
  int top = 0;        // first item shown

  bool TakesFocus() const { return kind != ControlKind::kLabel && tab != kNoTab; }
};

struct Page {
  std::string name;
  std::string title;
  int row = 0, col = 0, height = 3, width = 3;
  int foreground = 7, background = 0;
  FrameKind frame = FrameKind::kFixed;
  bool closeBox = false;
  std::vector<Control> controls;
  Handler onClose = nullptr;
  int focus = -1;  // index into controls, -1 for none
  // Modal boxes: a pressed button ends the box instead of running a handler.
  bool modal = false;
  int pressed = -1;
};

inline constexpr int kAppearanceCount = 18;

// Where the left button went down: a control acts only when the button comes up
// again over the same control, so a press can be taken back by sliding off.
inline constexpr int kOnCloseBox = -2;  // `control` of a press on the close box
struct MousePress {
  const Page* page = nullptr;
  int control = -1;  // index into the page's controls, or kOnCloseBox
};

struct State {
  std::map<std::string, std::unique_ptr<Page>> pages;  // by lower-case name
  std::vector<Page*> shown;                             // bottom to top
  std::vector<Page*> modals;                            // open modal boxes, innermost last
  std::array<int, kAppearanceCount> appearance{};
  bool display = false;
  std::optional<MousePress> press;  // the left button is down
  // What a modal box opened outside the forms display covers, put back when it closes.
  std::optional<std::array<Cell, TextScreen::kRows * TextScreen::kCols>> underlay;
};
State& Forms();
void ResetAppearance();

Page& FindPage(std::string_view name);
Control& FindControl(Page& page, std::string_view name);
Control& FindControl(std::string_view page, std::string_view name, ControlKind kind);

// The page that gets keys: the innermost modal box, else the last page shown.
Page* ActivePage();

// Colours and look.
int ColorSetting(int index);  // 0..15
int ForegroundOf(const Page& page, const Control& control);
int BackgroundOf(const Page& page, const Control& control);
std::uint8_t Attr(int foreground, int background);
bool IsLightColor(int color);
int AccessKeyColor(int foreground, int background);

// Screen places of a page's inner area.
inline int InnerRow(const Page& page) { return page.row + 1; }
inline int InnerCol(const Page& page) { return page.col + 1; }
// The close box: three cells in the top frame line.
inline constexpr int kCloseBoxOffset = 2;
inline constexpr int kCloseBoxWidth = 3;

// Redraws the whole screen when the layer owns it (or a modal box is open) and
// presents it.
void Redraw();
// After a control's caption changed: draws that control alone where that gives the
// very screen Redraw would, else redraws the whole screen.
void RedrawCaption(const Page& page, const Control& control);

// Focus and input.
std::vector<int> TabOrder(const Page& page);
void FocusFirst(Page& page);
void KeepCursorVisible(Control& box);
void KeepSelectionVisible(Control& list);
void Dispatch(const InputEvent& event);
// A press on a page that goes away (a closed box, a page made anew) is no press.
void ForgetPress(const Page& page);

// The list box's scroll bar, in its last column while the items do not fit: an
// arrow at either end and the track between them, with the thumb on it.
bool HasScrollBar(const Control& list);
int ThumbOffset(const Control& list);  // in the track, from 0
// The rows PgUp and PgDn (and a click on the track) move by: one less than the view,
// so the row at the edge stays in sight.
inline int PageStep(const Control& list) { return list.height > 1 ? list.height - 1 : 1; }

}  // namespace kv::forms::detail
