#include "platform/clock.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <vector>

namespace plat {
namespace {

class RealClock : public Clock {
 public:
  // A delay lasts what it asks: the kernel's default slack (50 us) would
  // add itself to the browser's 10 ms after every key, which the caller
  // waits for. The door sleeps as often either way, so idle costs the same.
  RealClock() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }
  TimeOfDay Now() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(ts.tv_nsec / 10000000)};
  }
  int64_t MonotonicMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  void Delay(int ms) override {
    if (ms <= 0) return;
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
  bool WaitReadable(std::span<const int> fds, int timeoutMs) override {
    std::vector<pollfd> p;
    for (int fd : fds)
      if (fd >= 0) p.push_back(pollfd{fd, POLLIN, 0});
    int n = poll(p.data(), p.size(), timeoutMs < 0 ? 0 : timeoutMs);
    return n > 0;
  }
};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

}  // namespace plat
