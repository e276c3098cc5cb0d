// The sequences callers' terminals send for cursor and page keys, read as the
// PC keys they stand for: ESC [ A and ESC O A (Up), ESC [ 1 ~ and ESC [ H
// (Home), ESC [ 5 ~ and ESC [ V (PgUp) ... whatever the terminal.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc_keys.h"

// Fed the bytes that follow an ESC, one at a time, until it is done.
class CallerKeySequence {
 public:
  enum class Step {
    kMore,           // the sequence goes on
    kDone,           // the sequence is whole: Scan() and Final() say what it was
    kNotASequence,   // the byte after ESC starts none; it is a key of its own
  };
  Step Feed(uint8_t byte);

  // The key's PC scan code, or 0 for a sequence that stands for none of them
  // (a function key, a mouse report): such a sequence is read whole and
  // dropped, so none of its bytes is taken for a key.
  int Scan() const;
  // The sequence's last byte ("A" of ESC [ A, "~" of ESC [ 5 ~).
  uint8_t Final() const { return final_; }

 private:
  enum class State { kStart, kCsi, kSs3, kDone };
  State state_ = State::kStart;
  bool ss3_ = false;
  std::string params_;
  uint8_t final_ = 0;
};
