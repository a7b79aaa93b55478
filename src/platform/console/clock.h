#pragma once
// The time-of-day clock, seconds since midnight with a fraction, as BASIC TIMER gives
// it: from 0 up to 86,400 and back to 0 at midnight; and the date, as DOS keeps it
// beside the time.
#include <compare>
#include <optional>

namespace kv {

inline constexpr double kBiosTick = 1.0 / 18.2;
inline constexpr double kSecondsPerDay = 86400.0;

// A day of the Gregorian calendar: month 1 to 12, day 1 to 31.
struct CalendarDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The day after `date` (month and year ends, leap years).
CalendarDate NextDay(CalendarDate date);
// The host's local date today.
CalendarDate HostToday();

class Clock {
 public:
  virtual ~Clock() = default;
  // The time of day now. The virtual clock moves on one BIOS tick with every read.
  virtual double Now() = 0;
  // The date now. Reading it moves no clock.
  virtual CalendarDate Today() = 0;
  // Told by the keyboard that a poll found no key: the virtual clock moves on one
  // tick; the real one yields the processor for a moment so busy waits do not spin.
  virtual void IdlePoll() = 0;
};

// Wall-clock time of day and the host's local date.
class RealClock final : public Clock {
 public:
  double Now() override;
  CalendarDate Today() override;
  void IdlePoll() override;
};

// A clock that moves only when read or polled, so waits of seconds cost microseconds.
// Its date starts at the host's date (or the one given) and turns over to the next
// day whenever its time of day passes midnight.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startSeconds = 36000.0, std::optional<CalendarDate> startDate = {})
      : now_(startSeconds), date_(startDate ? *startDate : HostToday()) {}
  double Now() override;
  CalendarDate Today() override { return date_; }
  void IdlePoll() override;
  // Without moving the clock, for handing the time on to a started program.
  double Peek() const { return now_; }
  void Advance(double seconds);
  void SetDate(CalendarDate date) { date_ = date; }

 private:
  double now_;
  CalendarDate date_;
};

// Seconds from `from` to `to` on the time-of-day clock, taking a pass through
// midnight into account (to < from means the next day).
double SecondsBetween(double from, double to);

}  // namespace kv
