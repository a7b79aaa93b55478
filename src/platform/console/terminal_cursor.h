#pragma once
// The cursor's shape on a terminal: the underline of typing, the block of overwrite
// mode, as DECSCUSR styles (the parameter of terminfo's Ss). What is decided here is
// when to tell the terminal, and whether its own shape must be put back on the way
// out; the terminal console sends the sequences.
#include <optional>

#include "platform/console/text_screen.h"

namespace kv::terminal {

inline constexpr int kTerminalsOwnCursor = 0;  // DECSCUSR 0: the terminal's default
inline constexpr int kSteadyBlock = 2;
inline constexpr int kSteadyUnderline = 4;

int CursorStyleOf(TextScreen::CursorShape shape);

class CursorShapeTracker {
 public:
  // `terminalCanShape`: the terminal has Ss. Without it nothing is ever sent.
  explicit CursorShapeTracker(bool terminalCanShape) : canShape_(terminalCanShape) {}

  // The style to send so that the terminal shows `shape`, or nothing when it shows it
  // already (or cannot shape its cursor). The first shape is always sent: the
  // terminal's own may be either.
  std::optional<int> Show(TextScreen::CursorShape shape);
  // True once a style was sent and not yet taken back: the terminal's own shape must
  // be put back before the terminal is handed back.
  bool MustRestore() const { return shown_.has_value(); }
  // The terminal's own shape is back; a later Show sends again.
  void Restored() { shown_.reset(); }

 private:
  bool canShape_;
  std::optional<TextScreen::CursorShape> shown_;
};

}  // namespace kv::terminal
