/*
 * Exercises the simulated clock, the host clock and the date helpers that go with them. The
 * simulated clock carries a time of day in seconds and a calendar date; reading the time or
 * polling costs a tick, while peeking and asking for the date are free. Expected values therefore
 * count the calls made so far, so adding or dropping a read in a test shifts the numbers after it.
 * The host clock can only be held to ranges, because real time runs on between two calls.
 */
#include "platform/console/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "platform/console/screen_calls.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

TEST(VirtualClockTest, EveryReadAndEveryIdlePollIsOneTick) {
  VirtualClock clock(100.0);
  EXPECT_DOUBLE_EQ(clock.Now(), 100.0);
  // Now gives the time first and moves on afterwards, so the first read is exactly the start value
  // and the second is one tick more.
  EXPECT_DOUBLE_EQ(clock.Now(), 100.0 + kBiosTick);
  clock.IdlePoll();
  clock.IdlePoll();
  EXPECT_DOUBLE_EQ(clock.Peek(), 100.0 + 4 * kBiosTick);
  EXPECT_DOUBLE_EQ(clock.Peek(), 100.0 + 4 * kBiosTick);  // peeking does not move it
}

TEST(VirtualClockTest, WrapsAtMidnight) {
  VirtualClock clock(kSecondsPerDay - 0.1);
  // At about 18 ticks a second, one poll adds some 0.055 s, too little to use up the last 0.1 s of
  // the day; the second crosses midnight and leaves about 0.01 s.
  clock.IdlePoll();
  clock.IdlePoll();
  EXPECT_GE(clock.Peek(), 0.0);
  EXPECT_NEAR(clock.Peek(), 2 * kBiosTick - 0.1, 1e-9);
  clock.Advance(kSecondsPerDay * 2 + 5);
  EXPECT_NEAR(clock.Peek(), 2 * kBiosTick - 0.1 + 5, 1e-6);
}

// A one-second busy wait that starts just before midnight must still end after about
// a second, not run for a day.
TEST(VirtualClockTest, OneSecondWaitAcrossMidnightEnds) {
  VirtualClock clock(kSecondsPerDay - 0.5);
  const double start = clock.Now();
  int polls = 0;
  while (SecondsBetween(start, clock.Now()) < 1.0) {
    clock.IdlePoll();
    ASSERT_LT(++polls, 100);
  }
  EXPECT_GE(polls, 8);  // about 18 ticks, two a round
  EXPECT_LT(clock.Peek(), 1.0);
}

TEST(SecondsBetweenTest, SameDayAndAcrossMidnight) {
  // From 86000 to 100 is 400 s up to midnight plus 100 after it; equal times mean that no time
  // passed, not a whole day.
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
  EXPECT_LT(SecondsBetween(now, clock.Now()), 5.0);
}

// --- The date ------------------------------------------------------------------------

std::string Text(CalendarDate date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

TEST(NextDayTest, MonthAndYearEndsAndLeapYears) {
  struct Case {
    CalendarDate date, next;
  } const cases[] = {
      {{2024, 6, 14}, {2024, 6, 15}},  {{2024, 4, 30}, {2024, 5, 1}},  {{2024, 1, 31}, {2024, 2, 1}},
      {{2023, 2, 28}, {2023, 3, 1}},   {{2024, 2, 28}, {2024, 2, 29}}, {{2024, 2, 29}, {2024, 3, 1}},
      {{1900, 2, 28}, {1900, 3, 1}},   {{2000, 2, 28}, {2000, 2, 29}}, {{1999, 12, 31}, {2000, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(NextDay(c.date), c.next) << Text(c.date);
}

TEST(VirtualClockTest, DateTurnsOverEachTimeTheClockPassesMidnight) {
  // From 1.5 ticks before midnight, the one read of the time leaves half a tick to go, and the
  // poll ends half a tick into the new day.
  VirtualClock clock(kSecondsPerDay - 1.5 * kBiosTick, CalendarDate{1999, 12, 31});
  EXPECT_EQ(clock.Today(), (CalendarDate{1999, 12, 31}));
  EXPECT_EQ(clock.Today(), (CalendarDate{1999, 12, 31})) << "reading the date moves nothing";
  EXPECT_NEAR(clock.Peek(), kSecondsPerDay - 1.5 * kBiosTick, 1e-9);
  clock.Now();
  EXPECT_EQ(clock.Today(), (CalendarDate{1999, 12, 31})) << "still before midnight";
  clock.IdlePoll();
  EXPECT_EQ(clock.Today(), (CalendarDate{2000, 1, 1}));
  EXPECT_LT(clock.Peek(), 1.0);
  clock.Advance(kSecondsPerDay * 59 + 10);
  EXPECT_EQ(clock.Today(), (CalendarDate{2000, 2, 29})) << "59 days on, in a leap year";
  // This is less than a day, but the clock stands 10 s and half a tick past midnight, so it
  // crosses the next midnight exactly once.
  clock.Advance(kSecondsPerDay - 10);
  EXPECT_EQ(clock.Today(), (CalendarDate{2000, 3, 1})) << "the same time of day a day later";
  EXPECT_NEAR(clock.Peek(), 0.5 * kBiosTick, 1e-6);
}

TEST(VirtualClockTest, StartsAtTheHostDateUnlessGivenOne) {
  // The host date is read on both sides of the construction, so a midnight falling in between
  // still leaves one of the two to match.
  const CalendarDate before = HostToday();
  VirtualClock clock;
  const CalendarDate after = HostToday();
  EXPECT_TRUE(clock.Today() == before || clock.Today() == after) << Text(clock.Today());
  clock.SetDate(CalendarDate{2031, 7, 4});
  EXPECT_EQ(clock.Today(), (CalendarDate{2031, 7, 4}));
}

TEST(RealClockTest, GivesTheHostDate) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const CalendarDate host{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  RealClock clock;
  const CalendarDate today = clock.Today();
  EXPECT_TRUE(today == host || today == NextDay(host)) << Text(today);  // unless midnight came between
}

TEST(DateTextTest, MonthDayAndYearWithHyphens) {
  test::TestServices services;
  struct Case {
    CalendarDate date;
    const char* text;
  } const cases[] = {{{2024, 3, 7}, "03-07-2024"}, {{1999, 12, 31}, "12-31-1999"}, {{987, 1, 1}, "01-01-0987"}};
  for (const Case& c : cases) {
    services.clock().SetDate(c.date);
    EXPECT_EQ(DateText(), c.text);
  }
}

}  // namespace
}  // namespace kv
