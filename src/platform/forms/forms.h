#pragma once
// The text-mode forms layer: pages with labels, command buttons, check boxes, a text
// box and a list box, modal message and input boxes, and the event loop that runs the
// Click and close handlers one at a time. Pages are data (PageDef); every page is
// created once and only shown and hidden, so its controls keep their values.
// Pages and controls are named without regard to case.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kv::forms {

enum class ControlKind { kLabel, kButton, kCheckBox, kTextBox, kListBox };
enum class ButtonRole { kNone, kDefault, kCancel };
enum class FrameKind { kFixed, kResizable };

inline constexpr int kNoTab = -1;     // a control that never takes the focus
inline constexpr int kPageColor = -1;  // the page's own colour

// One control of a page. Places are relative to the page's inner area (the first
// cell inside the frame is 0, 0).
struct ControlDef {
  const char* name;
  ControlKind kind;
  int row, col;
  int height, width;
  int foreground = kPageColor;  // labels, check boxes, text and list boxes
  int background = kPageColor;
  int tab = kNoTab;             // focus order, 0 first
  ButtonRole role = ButtonRole::kNone;
  const char* caption = "";     // CP437; & marks the access key, && shows one &
  int value = 0;                // check boxes: 0 clear, 1 ticked
};

// One page: a framed rectangle of the screen (row and column of its outer corner,
// counted from 0) with its title in the top line of the frame.
struct PageDef {
  const char* name;
  const char* title;
  int row, col;
  int height, width;
  int foreground;  // the page's text colour
  int background;
  FrameKind frame;
  bool closeBox;   // a window close command (mouse on the box, or Ctrl-F4)
  std::span<const ControlDef> controls;
};

using Handler = std::function<void()>;

// --- Setting up ------------------------------------------------------------------
// Creates the page's controls from its data; the page starts hidden. Creating a page
// of a name that exists already replaces it (tests start afresh this way).
void CreatePage(const PageDef& page);
void OnClick(std::string_view page, std::string_view control, Handler handler);
void OnClose(std::string_view page, Handler handler);
// Forgets every page, handler and appearance setting (for tests and tools).
void ResetForms();

// --- The operations the program uses ------------------------------------------------
// The screen must be in 80-column text mode; from here on the layer owns it.
void EnterFormsDisplay();
// Every shown page is hidden; plain console output works again.
void LeaveFormsDisplay();
void ShowPage(std::string_view page);  // modeless; returns at once
void HidePage(std::string_view page);
// The name of the page shown last and not hidden since (the one the user works on),
// "" when none is shown.
std::string TopPage();
void SetCaption(std::string_view page, std::string_view control, std::string_view text);
std::string GetCaption(std::string_view page, std::string_view control);
void SetText(std::string_view page, std::string_view textBox, std::string_view text);
std::string GetText(std::string_view page, std::string_view textBox);
void SetValue(std::string_view page, std::string_view checkBox, int value);
int GetValue(std::string_view page, std::string_view checkBox);
int ListCount(std::string_view page, std::string_view listBox);
void AddItem(std::string_view page, std::string_view listBox, std::string_view text);
void RemoveItem(std::string_view page, std::string_view listBox, int index);  // 0 = first
std::string ReadItem(std::string_view page, std::string_view listBox, int index);  // "" past the end

inline constexpr int kMsgOk = 0;     // type 0: one OK button
inline constexpr int kMsgYesNo = 4;  // type 4: Yes and No
inline constexpr int kResultOk = 1;
inline constexpr int kResultYes = 6;
inline constexpr int kResultNo = 7;
// Modal; returns 1 for OK, 6 for Yes, 7 for No.
int MessageBox(std::string_view message, int type, std::string_view title);
// Modal; the field's text after OK, "" after Cancel.
std::string InputBox(std::string_view prompt, std::string_view title, std::string_view defaultText);

// Appearance settings 0 to 17: 3 and 15 are switches (non-zero is on), 7 a character
// code, the rest colours. A change redraws the screen.
void SetAppearance(int index, int value);
int Appearance(int index);

// Dispatches key and mouse events to the shown pages until a handler ends the
// program. Never returns. Only the active page (the open modal box, else the page shown
// last) reacts. Tab and Shift-Tab move the focus in tab order; a focused button answers
// Enter and Space itself, and elsewhere Enter clicks the default button; Escape clicks
// the cancel button; Ctrl-F4 and the close box run the close handler; Alt and a letter
// (or the bare letter, outside the text box) act on the one control whose caption has
// that access key, or only move the focus when several share it; Space turns a check
// box over. Pasted text is typed into the focused text box (and dropped anywhere
// else) up to kPastedTextLimit characters in the field.
[[noreturn]] void RunEventLoop();

// The longest field a paste fills: the longest directory the directory page takes, a
// drive, its colon and a path of 49 characters (its deepest subdirectory,
// \QUEUE\AFIXCTRL, then fills DOS's 64), with the backslash a field may end in. The
// wizard holds this against its directory check.
inline constexpr int kPastedTextLimit = 52;
// Handles the events that are pending now, without waiting (for tests and tools);
// returns false when none was pending.
bool DispatchPendingEvents();

// Unknown page or control names are programming errors: they throw std::logic_error
// naming them.

}  // namespace kv::forms
