#include "platform/console/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace kv {

double RealClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

void RealClock::IdlePoll() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

double VirtualClock::Now() {
  const double now = now_;
  Advance(kBiosTick);
  return now;
}

void VirtualClock::IdlePoll() { Advance(kBiosTick); }

void VirtualClock::Advance(double seconds) {
  now_ = std::fmod(now_ + seconds, kSecondsPerDay);
  if (now_ < 0) now_ += kSecondsPerDay;
}

double SecondsBetween(double from, double to) {
  const double seconds = to - from;
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

}  // namespace kv
