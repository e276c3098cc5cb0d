#include "platform/line_fd.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/line_signals.h"

namespace plat {
namespace {

// Output older than this goes out at the next Write or key poll, so paced
// output (a picture drawn slowly) reaches the caller at its own pace.
constexpr int64_t kPushAfterMs = 10;
// A transmit buffer this full (or half full, when it holds less) is sent
// at once (a send costs the kernel as much as copying many kilobytes, so a
// fast line takes big pieces); a full one (TransmitBuffer) makes Write
// wait, as the driver's transmit-with-wait did.
constexpr size_t kPushAt = 32768;
// How often a carrier test and a key poll look at the descriptor itself.
constexpr int64_t kCarrierPumpMs = 50;
constexpr int64_t kKeyPumpMs = 1;

}  // namespace

int64_t LineNowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t LineNowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

FdLine::FdLine(Setup setup) : setup_(setup) {}

FdLine::~FdLine() {
  if (closed_ || !setup_.owned) return;
  ::close(setup_.in);
  if (setup_.out != setup_.in) ::close(setup_.out);
}

void FdLine::Received(const uint8_t* data, size_t n) {
  if (!setup_.telnetEndOfLine) {
    in_.append(reinterpret_cast<const char*>(data), n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = data[i];
    bool pairsTheCr = afterCr_ && (b == 0 || b == '\n');
    afterCr_ = b == '\r';
    if (!pairsTheCr) in_ += static_cast<char>(b);
  }
}

void FdLine::Queue(const uint8_t* data, size_t n) { out_.append(reinterpret_cast<const char*>(data), n); }

void FdLine::Drop() {
  lost_ = true;
  out_.clear();
  // Keys typed before the hang-up are not acted on: nobody is there.
  in_.clear();
  inPos_ = 0;
}

void FdLine::Pump() {
  lastPumpMs_ = LineNowMs();
  if (lost_ || closed_) return;
  if (inPos_ > 0) {
    in_.erase(0, inPos_);
    inPos_ = 0;
  }
  // A full buffer reads nothing more, but a hang-up is still seen: a
  // socket's peer closing (POLLRDHUP) and a hang-up (POLLHUP) need no read.
  bool full = in_.size() >= kReceiveLimit;
  pollfd p{setup_.in, static_cast<short>((full ? 0 : POLLIN) | POLLRDHUP), 0};
  if (::poll(&p, 1, 0) <= 0) return;
  if (p.revents & (POLLNVAL | POLLRDHUP | POLLHUP | POLLERR)) return Drop();
  if (p.revents & POLLIN) {
    uint8_t buf[4096];
    ssize_t n = setup_.socket ? ::recv(setup_.in, buf, sizeof buf, MSG_DONTWAIT) : ::read(setup_.in, buf, sizeof buf);
    if (n > 0) {
      Received(buf, static_cast<size_t>(n));
      // Negotiation answers (telnet) go out at once.
      if (!out_.empty()) Push(false);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      Drop();  // end of file, reset
    }
  }
}

bool FdLine::WaitWritable() {
  int64_t start = LineNowMs();
  for (;;) {
    if (HangupRequested()) {
      Drop();
      return false;
    }
    int timeout = 1000;
    if (stallLimitMs_ > 0) {
      int64_t left = start + stallLimitMs_ - LineNowMs();
      if (left <= 0) {
        Drop();  // the caller has taken nothing for the whole limit
        return false;
      }
      if (left < timeout) timeout = static_cast<int>(left);
    }
    pollfd p{setup_.out, POLLOUT, 0};
    int r = ::poll(&p, 1, timeout);
    if (r < 0 && errno != EINTR) {
      Drop();
      return false;
    }
    if (r <= 0) continue;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      Drop();
      return false;
    }
    if (p.revents & POLLOUT) return true;
  }
}

bool FdLine::HoldOutput(int ms) {
  if (lost_ || closed_ || ms <= 0) return !lost_ && !closed_;
  holdUntilNs_ = LineNowNs() + static_cast<int64_t>(ms) * 1000000;
  return true;
}

bool FdLine::HoldOver() const { return holdUntilNs_ != 0 && !out_.empty() && LineNowNs() >= holdUntilNs_; }

void FdLine::Push(bool wait) {
  if (holdUntilNs_ != 0) {
    if (LineNowNs() < holdUntilNs_) {
      if (!wait || out_.empty()) return;
      // What must go out now waits for the hold's end, and no longer.
      timespec end{static_cast<time_t>(holdUntilNs_ / 1000000000), static_cast<long>(holdUntilNs_ % 1000000000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
        if (HangupRequested()) return Drop();
      }
    }
    holdUntilNs_ = 0;
  }
  lastPushMs_ = LineNowMs();
  while (!out_.empty() && !lost_ && !closed_) {
    ssize_t n;
    if (setup_.socket) {
      n = ::send(setup_.out, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } else {
      pollfd p{setup_.out, POLLOUT, 0};
      if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) {
        n = ::write(setup_.out, out_.data(), out_.size());
      } else if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        return Drop();
      } else {
        n = -1;
        errno = EAGAIN;
      }
    }
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (HangupRequested()) return Drop();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait || !WaitWritable()) return;
      continue;
    }
    return Drop();  // EPIPE, ECONNRESET, EIO ...
  }
}

size_t FdLine::Read(uint8_t* buf, size_t max) {
  if (inPos_ >= in_.size()) {
    in_.clear();
    inPos_ = 0;
    // The door waits for a key: everything it said goes out first.
    if (!out_.empty()) Push(true);
    Pump();
  }
  size_t n = in_.size() - inPos_;
  if (n > max) n = max;
  for (size_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(in_[inPos_ + i]);
  inPos_ += n;
  return n;
}

bool FdLine::DataWaiting() {
  if (inPos_ < in_.size()) return true;
  if (lost_ || closed_) return false;
  int64_t now = LineNowMs();
  if (!out_.empty() && (now - lastPushMs_ >= kPushAfterMs || HoldOver())) Push(false);
  if (now - lastPumpMs_ >= kKeyPumpMs) Pump();
  return inPos_ < in_.size();
}

void FdLine::Write(const uint8_t* data, size_t n) {
  if (lost_ || closed_ || n == 0) return;
  if (out_.empty()) lastPushMs_ = LineNowMs();
  Queue(data, n);
  if (out_.size() >= capacity_) {
    Push(true);
  } else if (out_.size() >= std::min(kPushAt, capacity_ / 2) || LineNowMs() - lastPushMs_ >= kPushAfterMs ||
             HoldOver()) {
    Push(false);
  }
}

void FdLine::Flush() { Push(true); }

bool FdLine::Carrier() {
  if (lost_ || closed_) return false;
  if (HangupRequested()) {
    Drop();
    return false;
  }
  if (LineNowMs() - lastPumpMs_ >= kCarrierPumpMs) Pump();
  if (!lost_ && !LineCarrier()) Drop();
  return !lost_;
}

void FdLine::Suspend() { Push(true); }

void FdLine::Resume() {}

void FdLine::Close() {
  if (closed_) return;
  Push(true);
  closed_ = true;
  if (!setup_.owned) return;  // a handed-over descriptor stays as it was
  ::close(setup_.in);
  if (setup_.out != setup_.in) ::close(setup_.out);
}

}  // namespace plat
