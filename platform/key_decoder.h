// Turns the bytes the sysop's terminal sends for keys into PC key codes:
// ASCII (CP437 for UTF-8 letters), or 0 followed by the scan code for
// cursor, function and Alt keys. The sequences after ESC [ and ESC O are
// read by KeySequence, as the callers' are; what is the local terminal's
// own is here: ESC + letter for Alt, the Linux console's ESC [ [ A..E, and
// the time-out that decides a lone ESC. Time is passed in, so "ESC alone or
// the start of ESC [ A?" is decided without a clock.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/key_sequence.h"

namespace plat {

class KeyDecoder {
 public:
  // Feeds one byte that arrived at nowMs.
  void Feed(uint8_t byte, int64_t nowMs);
  // Decides a half-read sequence when timeoutMs have passed since its
  // last byte (a lone ESC becomes 27, ESC + letter was already Alt).
  void Timeout(int64_t nowMs);
  // Milliseconds from nowMs until Timeout would decide something; -1: none.
  int PendingMs(int64_t nowMs) const;

  bool HasKey() const { return !out_.empty(); }
  // Codes decoded and not taken yet.
  size_t Pending() const { return out_.size(); }
  int Next();  // 0 when none

  static constexpr int kEscTimeoutMs = 30;

 private:
  // Sequence: after ESC [ or ESC O, in sequence_. LinuxConsole: after
  // ESC [ [, the bytes since in console_.
  enum class State { Ground, Esc, Sequence, LinuxConsole, Utf8 };
  void Emit(int code) { out_.push_back(code); }
  void EmitScan(int scan) { out_.push_back(0), out_.push_back(scan); }
  void Reset() { state_ = State::Ground, sequence_ = KeySequence(), console_.clear(); }

  State state_ = State::Ground;
  KeySequence sequence_;
  std::string console_;
  char32_t cp_ = 0;
  int utf8Left_ = 0;
  int64_t lastMs_ = 0;
  std::deque<int> out_;
};

}  // namespace plat
