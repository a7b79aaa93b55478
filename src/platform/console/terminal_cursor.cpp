/*
 * Turns cursor shapes into DECSCUSR numbers and remembers the shape last sent, so that repeating a
 * request yields nothing.
 */
#include "platform/console/terminal_cursor.h"

namespace kv::terminal {

int CursorStyleOf(TextScreen::CursorShape shape) {
  return shape == TextScreen::CursorShape::kBlock ? kSteadyBlock : kSteadyUnderline;
}

std::optional<int> CursorShapeTracker::Show(TextScreen::CursorShape shape) {
  if (!canShape_ || shown_ == shape) return std::nullopt;
  shown_ = shape;
  return CursorStyleOf(shape);
}

}  // namespace kv::terminal
