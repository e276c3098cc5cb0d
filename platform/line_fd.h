// A caller's line over file descriptors (a socket, a tty, a pipe pair):
// the part every backend shares. Input is read ahead into a receive buffer;
// output waits in a transmit buffer the way a FOSSIL driver's does and goes
// out when it fills, when it is older than a few milliseconds, before the
// door reads, and on Flush; during a hold (HoldOutput) nothing goes out, and
// the first of these that must send sleeps out the rest of the hold. The carrier is lost on end of file, a hang-up,
// a reset, a broken pipe, a caller who takes nothing for the stall limit,
// and on SIGHUP/SIGTERM; what the caller typed and the door had not read
// yet is dropped with it. The receive buffer holds a bounded amount: while
// it is full nothing more is read (the kernel and then the caller wait).
#pragma once
#include <cstdint>
#include <string>

#include "platform/line.h"

namespace plat {

class FdLine : public Line {
 public:
  struct Setup {
    int in = -1;             // read from here
    int out = -1;            // write here (may equal in)
    bool socket = false;     // send/recv with MSG_NOSIGNAL and MSG_DONTWAIT
    bool owned = false;      // ours to close; otherwise handed over and kept
    // A NUL or LF right after a CR belongs to that CR: the telnet end of line,
    // which a host that strips telnet commands passes through (CR NUL).
    bool telnetEndOfLine = false;
  };
  explicit FdLine(Setup setup);
  ~FdLine() override;

  size_t Read(uint8_t* buf, size_t max) override;
  bool DataWaiting() override;
  void Write(const uint8_t* data, size_t n) override;
  void Flush() override;
  bool HoldOutput(int ms) override;
  bool Carrier() override;
  int PollFd() override { return lost_ ? -1 : setup_.in; }
  void SetStallLimitMs(int64_t ms) override { stallLimitMs_ = ms; }
  size_t TransmitBuffer() const override { return capacity_; }
  void Suspend() override;
  void Resume() override;
  void Close() override;

  // Bytes waiting in the transmit buffer (for tests and benchmarks).
  size_t Queued() const { return out_.size(); }
  // Bytes received and not read yet (for tests).
  size_t Unread() const { return in_.size() - inPos_; }

  // Unread bytes at which the line stops reading from its descriptor.
  static constexpr size_t kReceiveLimit = 4096;

 protected:
  // Wire bytes just read; the default hands them all to the door.
  virtual void Received(const uint8_t* data, size_t n);
  // Door bytes about to be queued; the default queues them unchanged.
  virtual void Queue(const uint8_t* data, size_t n);
  // A backend's own carrier test (a serial port's DCD); true by default.
  virtual bool LineCarrier() { return true; }

  void Deliver(const std::string& bytes) { in_.append(bytes); }
  void QueueRaw(const char* data, size_t n) { out_.append(data, n); }
  // What waits to be sent, for a backend that writes its bytes into it.
  std::string& Outgoing() { return out_; }
  // A line slower than a socket holds less (see TransmitBuffer).
  void SetTransmitBuffer(size_t bytes) { capacity_ = bytes; }
  // Sends what is queued; with wait, until it is all out or the line died.
  void Push(bool wait);
  // The carrier is gone: nothing more is read or sent.
  void Drop();
  bool Lost() const { return lost_; }
  const Setup& setup() const { return setup_; }

 private:
  // Reads what has arrived, without waiting.
  void Pump();
  bool WaitWritable();
  // The hold has ended and bytes it kept wait: they go out at the next
  // chance, not only once they are old.
  bool HoldOver() const;

  Setup setup_;
  std::string in_;
  size_t inPos_ = 0;
  std::string out_;
  bool lost_ = false;
  bool closed_ = false;
  bool afterCr_ = false;  // the last byte received was a CR
  int64_t lastPumpMs_ = -1000;
  int64_t lastPushMs_ = 0;
  int64_t stallLimitMs_ = 0;
  int64_t holdUntilNs_ = 0;  // HoldOutput's end (LineNowNs), 0 for none
  size_t capacity_ = kTransmitBuffer;
};

// Milliseconds of CLOCK_MONOTONIC.
int64_t LineNowMs();
// Nanoseconds of CLOCK_MONOTONIC.
int64_t LineNowNs();

}  // namespace plat
