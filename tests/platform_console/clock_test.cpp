#include "platform/console/clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

TEST(VirtualClockTest, EveryReadAndEveryIdlePollIsOneTick) {
  // Now returns the time before its own tick, so the first read still gives 100. Two reads and two
  // polls make the four ticks.
  VirtualClock clock(100.0);
  EXPECT_DOUBLE_EQ(clock.Now(), 100.0);
  EXPECT_DOUBLE_EQ(clock.Now(), 100.0 + kBiosTick);
  clock.IdlePoll();
  clock.IdlePoll();
  EXPECT_DOUBLE_EQ(clock.Peek(), 100.0 + 4 * kBiosTick);
  EXPECT_DOUBLE_EQ(clock.Peek(), 100.0 + 4 * kBiosTick);  // peeking does not move it
}

TEST(VirtualClockTest, WrapsAtMidnight) {
  VirtualClock clock(kSecondsPerDay - 0.1);
  clock.IdlePoll();
  clock.IdlePoll();
  EXPECT_GE(clock.Peek(), 0.0);
  EXPECT_NEAR(clock.Peek(), 2 * kBiosTick - 0.1, 1e-9);
  // One call may pass several midnights: the two whole days cancel out and 5 seconds remain.
  clock.Advance(kSecondsPerDay * 2 + 5);
  EXPECT_NEAR(clock.Peek(), 2 * kBiosTick - 0.1 + 5, 1e-6);
}

// A one-second busy wait that starts just before midnight must still end after about
// a second, not run for a day.
TEST(VirtualClockTest, OneSecondWaitAcrossMidnightEnds) {
  VirtualClock clock(kSecondsPerDay - 0.5);
  const double start = clock.Now();
  int polls = 0;
  // The condition reads the clock too, so a round costs two ticks and the wait ends after about
  // nine rounds.
  while (SecondsBetween(start, clock.Now()) < 1.0) {
    clock.IdlePoll();
    // Without this bound, a wrong result at the wrap would keep the loop going for a very long
    // time.
    ASSERT_LT(++polls, 100);
  }
  EXPECT_GE(polls, 8);  // about 18 ticks, two a round
  EXPECT_LT(clock.Peek(), 1.0);
}

TEST(SecondsBetweenTest, SameDayAndAcrossMidnight) {
  // A smaller end time means midnight was passed: 0.5 - 86399.5 + 86400 = 1. Equal times give 0,
  // not a whole day.
  struct Case {
    double from, to, seconds;
  } const cases[] = {{10, 12.5, 2.5}, {86399.5, 0.5, 1.0}, {86000, 100, 500}, {5, 5, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SecondsBetween(c.from, c.to), c.seconds) << c.from << " " << c.to;
}

TEST(RealClockTest, GivesTimeOfDay) {
  RealClock clock;
  const double now = clock.Now();
  EXPECT_GE(now, 0.0);
  EXPECT_LT(now, kSecondsPerDay);
  clock.IdlePoll();
  // SecondsBetween keeps this valid if midnight falls between the two reads.
  EXPECT_LT(SecondsBetween(now, clock.Now()), 5.0);
}

}  // namespace
}  // namespace kv
