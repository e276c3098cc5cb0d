// The caller's line: what the FOSSIL driver gave the PC program. A backend
// carries bytes to and from the caller and reports the carrier.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

struct TelnetClientInfo;

class Line {
 public:
  virtual ~Line() = default;
  // Reads what has arrived without waiting; returns the count (0: nothing).
  virtual size_t Read(uint8_t* buf, size_t max) = 0;
  // A byte can be read now without waiting.
  virtual bool DataWaiting() = 0;
  // Queues bytes for the caller (buffered like a FOSSIL's transmit buffer).
  virtual void Write(const uint8_t* data, size_t n) = 0;
  // Sends everything queued; returns when it is out or the carrier is gone.
  virtual void Flush() = 0;
  // Nothing written reaches the caller before ms milliseconds from now:
  // bytes are queued meanwhile, and whatever must send them first (Flush,
  // a full buffer, a key read) sleeps out the rest of the time. False on a
  // line that cannot hold its output (the door then waits the time itself).
  virtual bool HoldOutput(int ms) { return false; }
  virtual bool Carrier() = 0;
  // Sets rate and framing from a FOSSIL line-parameter byte (bits 7..5 the
  // rate, 4..0 parity, stop and word bits); lines without a rate ignore it.
  virtual void SetLineParameters(uint8_t code) {}
  // The most bytes the line holds for the caller before a Write waits: a
  // modem line holds about a second of characters at its rate, so a key
  // still acts within a second or so of its pressing.
  static constexpr size_t kTransmitBuffer = 65536;  // a socket's, a pty's
  virtual size_t TransmitBuffer() const { return kTransmitBuffer; }
  // A caller who takes nothing of what is sent for this long is treated
  // as gone: the carrier drops. 0 (the start) waits for ever.
  virtual void SetStallLimitMs(int64_t ms) {}
  // Descriptor to sleep on in poll(), or -1.
  virtual int PollFd() { return -1; }
  // Before a child program runs: flush, make the descriptor close-on-exec
  // and blocking as it was handed over; Resume takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Gives the line back: flushed, never shut down if it was inherited.
  virtual void Close() {}
  // What the caller's client has told of itself so far (a telnet client's
  // terminal type and window size); nullptr on a line that cannot ask.
  virtual const TelnetClientInfo* Client() { return nullptr; }
};

}  // namespace plat
