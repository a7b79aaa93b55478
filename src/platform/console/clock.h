#pragma once
// The time-of-day clock, seconds since midnight with a fraction, as BASIC TIMER gives
// it: from 0 up to 86,400 and back to 0 at midnight.
namespace kv {

inline constexpr double kBiosTick = 1.0 / 18.2;
inline constexpr double kSecondsPerDay = 86400.0;

class Clock {
 public:
  virtual ~Clock() = default;
  // The time of day now. The virtual clock moves on one BIOS tick with every read.
  virtual double Now() = 0;
  // Told by the keyboard that a poll found no key: the virtual clock moves on one
  // tick; the real one yields the processor for a moment so busy waits do not spin.
  virtual void IdlePoll() = 0;
};

// Wall-clock time of day.
class RealClock final : public Clock {
 public:
  double Now() override;
  void IdlePoll() override;
};

// A clock that moves only when read or polled, so waits of seconds cost microseconds.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startSeconds = 36000.0) : now_(startSeconds) {}
  double Now() override;
  void IdlePoll() override;
  // Without moving the clock, for handing the time on to a started program.
  double Peek() const { return now_; }
  void Advance(double seconds);

 private:
  double now_;
};

// Seconds from `from` to `to` on the time-of-day clock, taking a pass through
// midnight into account (to < from means the next day).
double SecondsBetween(double from, double to);

}  // namespace kv
