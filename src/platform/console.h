#pragma once
// A console presents the text and graphics screens and delivers keys and mouse
// clicks. Two exist: the terminal one (ncursesw, chafa) and the headless one
// (KV_KEYS, KV_SCREEN_LOG); tests use the headless one with a script of their own.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class TextScreen;
class GraphicsScreen;

struct InputEvent {
  // kClick is the left button going down, kRelease it coming up again; a control
  // acts on the release over the cell it was pressed on.
  // kPaste is text the user pasted (a terminal's bracketed paste): typed into the
  // text box that has the focus, as far as it takes it, and dropped elsewhere.
  enum class Kind { kNone, kKey, kClick, kRelease, kWheelUp, kWheelDown, kPaste };
  Kind kind = Kind::kNone;
  std::string key;  // kKey: as INKEY$ gives it (see key_codes.h); kPaste: the CP437 text
  // kClick, kRelease and the wheel: the screen cell, both from 0. A release may lie
  // beside the screen (the button let go off it), where there is no control.
  int row = 0;
  int col = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // A plain line of console output before any screen mode is set (UTF-8, no line end).
  virtual void WritePlainLine(std::string_view utf8) = 0;
  // A line for standard error (UTF-8, no line end): what a run without a person to
  // read the screen says there, whatever the screen shows.
  virtual void WriteErrorLine(std::string_view utf8);
  // CLS before any screen mode is set: what the shell printed before goes, so plain
  // lines after it start on a cleared screen. A console with nothing of its own to
  // clear leaves it at this; a console that wraps another passes it on.
  virtual void ClearPlainScreen() {}
  // Shows the text screen (or the graphics screen while it is active) as it is now.
  virtual void Present(const TextScreen& text, const GraphicsScreen& graphics) = 0;
  // False when the 320 x 200 graphics mode cannot be entered on this console.
  virtual bool GraphicsAvailable() = 0;

  // The next key or click without waiting; kNone when none is pending.
  virtual InputEvent Poll() = 0;
  // The next key or click, waiting for it. Headless with the key script used up, this
  // writes a snapshot, says "key script ended" on standard error and ends the program
  // with exit status 3.
  virtual InputEvent Wait() = 0;

  // Appends the screen as it is now to the snapshot log (headless; the terminal
  // console ignores it).
  virtual void Snapshot(const TextScreen& text, const GraphicsScreen& graphics) = 0;
  // Hands the terminal back with the last text screen readable: on every way out,
  // and before another program starts in our place (headless: writes the last
  // snapshot). Safe to call twice.
  virtual void Shutdown(const TextScreen& text) = 0;
  // Environment settings a program started in our place inherits (headless: the
  // rest of the key script as KV_KEYS).
  virtual std::vector<std::pair<std::string, std::string>> InheritedSettings() = 0;
};

}  // namespace kv
