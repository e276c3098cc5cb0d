// What a terminal sends after ESC for a key, and the PC key it stands for:
// ESC [ A and ESC O A (Up), ESC [ 5 ~ and ESC [ V (PgUp), ESC [ 1 5 ~ and
// ESC O P (F5, F1) ... The one reading of these sequences: the sysop's
// terminal (KeyDecoder) and the callers' (the kit's key wait and browser)
// both go through it, so a key is the same key from either side.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Fed the bytes that follow an ESC, one at a time, until it is done. A
// sequence is read whole, to its final byte, however long its parameters:
// none of its bytes is left over to be taken for a key.
class KeySequence {
 public:
  enum class Step {
    kMore,          // the sequence goes on
    kDone,          // the sequence is whole: Key() and Final() say what it was
    kNotASequence,  // the byte after ESC starts none; it is a key of its own
  };
  Step Feed(uint8_t byte);

  // The PC scan code of the key the sequence stands for (cursor block,
  // F1..F12), or 0 for one that stands for none (a mouse report, a private
  // or unfinished sequence, a control inside it).
  int Key() const;
  // The sequence's last byte ("A" of ESC [ A, "~" of ESC [ 5 ~); 0 when a
  // control ended it.
  uint8_t Final() const { return final_; }

  // Half read: ESC [ or ESC O has come, the final byte not yet.
  bool InCsi() const { return state_ == State::kCsi; }
  bool InSs3() const { return state_ == State::kSs3; }
  // The parameter bytes kept so far (at most kParamBound).
  const std::string& Parameters() const { return params_; }

  static constexpr size_t kParamBound = 16;

 private:
  enum class State { kStart, kCsi, kSs3, kDone };
  State state_ = State::kStart;
  bool ss3_ = false;
  std::string params_;
  uint8_t final_ = 0;
};

}  // namespace plat
