/*
 * Converts between calendar dates and day counts, reads the host's clock, and steps a virtual
 * clock. Date arithmetic goes through std::chrono day counts, so month ends and leap years need no
 * code here. Reads and idle polls of the virtual clock both go through Advance, which keeps its
 * time of day and its date together.
 */
#include "platform/console/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace kv {

namespace {

std::chrono::sys_days DaysOf(CalendarDate date) {
  using namespace std::chrono;
  return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} /
                  day{static_cast<unsigned>(date.day)}};
}

CalendarDate DateOf(std::chrono::sys_days days) {
  const std::chrono::year_month_day ymd{days};
  return CalendarDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                      static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

CalendarDate NextDay(CalendarDate date) { return DateOf(DaysOf(date) + std::chrono::days{1}); }

CalendarDate HostToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

double RealClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

CalendarDate RealClock::Today() { return HostToday(); }

void RealClock::IdlePoll() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

double VirtualClock::Now() {
  // The time before the tick is returned, so the first read of a fresh clock gives its start time
  // itself.
  const double now = now_;
  Advance(kBiosTick);
  return now;
}

void VirtualClock::IdlePoll() { Advance(kBiosTick); }

void VirtualClock::Advance(double seconds) {
  // Every pass through midnight is a day on the calendar.
  const double total = now_ + seconds;
  // From 86399.99 a tick of about 0.055 gives 86400.045: one day, and 0.045 seconds into it.
  double days = std::floor(total / kSecondsPerDay);
  now_ = total - days * kSecondsPerDay;
  if (now_ >= kSecondsPerDay) {  // a hair below midnight that rounds up to it
    now_ = 0.0;
    days += 1;
  }
  if (days != 0) date_ = DateOf(DaysOf(date_) + std::chrono::days{static_cast<int>(days)});
}

double SecondsBetween(double from, double to) {
  const double seconds = to - from;
  // From 86390 to 5 is -86385, so 15 seconds; a whole day reads as 0.
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

}  // namespace kv
