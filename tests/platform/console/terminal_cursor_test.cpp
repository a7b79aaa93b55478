// When the terminal is told the cursor's shape, and when its own must be put back.
// (tmux 3.3 does not report the cursor's shape; the tmux tests see the sequences sent.)
#include "platform/console/terminal_cursor.h"

#include <gtest/gtest.h>

namespace kv::terminal {
namespace {

using Shape = TextScreen::CursorShape;

TEST(TerminalCursorTest, ATerminalThatCanShapeItsCursorIsToldEachChangeOnce) {
  CursorShapeTracker tracker(true);
  EXPECT_FALSE(tracker.MustRestore());
  // The first shape always goes out: the terminal's own may be a block.
  EXPECT_EQ(tracker.Show(Shape::kUnderline), kSteadyUnderline);
  EXPECT_TRUE(tracker.MustRestore());
  EXPECT_EQ(tracker.Show(Shape::kUnderline), std::nullopt);
  EXPECT_EQ(tracker.Show(Shape::kBlock), kSteadyBlock);
  EXPECT_EQ(tracker.Show(Shape::kBlock), std::nullopt);
  EXPECT_EQ(tracker.Show(Shape::kUnderline), kSteadyUnderline);
  tracker.Restored();
  EXPECT_FALSE(tracker.MustRestore());
  // Once the terminal's own shape is back, ours must be sent afresh.
  EXPECT_EQ(tracker.Show(Shape::kUnderline), kSteadyUnderline);
}

TEST(TerminalCursorTest, ATerminalWithoutCursorShapesIsNeverToldAndNeverRestored) {
  CursorShapeTracker tracker(false);
  for (const Shape shape : {Shape::kUnderline, Shape::kBlock, Shape::kUnderline}) {
    EXPECT_EQ(tracker.Show(shape), std::nullopt);
    EXPECT_FALSE(tracker.MustRestore());
  }
}

}  // namespace
}  // namespace kv::terminal
