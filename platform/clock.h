// Time of day, a monotonic millisecond count, delays and the one place the
// program sleeps while it waits for input.
#pragma once
#include <cstdint>
#include <span>

namespace plat {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  // Milliseconds from an arbitrary start; never goes back.
  virtual int64_t MonotonicMs() = 0;
  // Sleeps for ms milliseconds (0 or less returns at once).
  virtual void Delay(int ms) = 0;
  // Sleeps until one of fds is readable (or hung up) or timeoutMs passed.
  // Negative fds are ignored. Returns true when an fd became ready.
  virtual bool WaitReadable(std::span<const int> fds, int timeoutMs) = 0;
  // Milliseconds until the next second of the time of day begins (1..1000).
  int MsToNextSecond() {
    TimeOfDay t = Now();
    int ms = 1000 - t.hundredths * 10;
    return ms < 1 ? 1 : ms;
  }
};

// The system clock: local time of day, CLOCK_MONOTONIC, nanosleep, poll.
Clock& SystemClock();

}  // namespace plat
