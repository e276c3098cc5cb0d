#include "platform/key_sequence.h"

#include <cstdlib>

#include "platform/pc_keys.h"

namespace plat {
namespace {

// ESC [ n ~ as VT220 terminals, PuTTY, rxvt and telnet clients send it.
int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionKeyScan(n - 10);  // F1..F5
    case 17: case 18: case 19: case 20: case 21: return FunctionKeyScan(n - 11);  // F6..F10
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// The final letter of ESC [ x and ESC O x (xterm, VT100, ANSI-BBS).
int LetterKey(uint8_t final, bool ss3) {
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return FunctionKeyScan(1);
    case 'Q': return FunctionKeyScan(2);
    case 'R': return FunctionKeyScan(3);
    case 'S': return FunctionKeyScan(4);
    // The BBS terminals' page keys; only after ESC [.
    case 'V': return ss3 ? 0 : kScanPgUp;
    case 'U': return ss3 ? 0 : kScanPgDn;
    default: return 0;
  }
}

}  // namespace

KeySequence::Step KeySequence::Feed(uint8_t b) {
  switch (state_) {
    case State::kStart:
      if (b == '[') {
        state_ = State::kCsi;
        return Step::kMore;
      }
      if (b == 'O') {
        state_ = State::kSs3;
        ss3_ = true;
        return Step::kMore;
      }
      state_ = State::kDone;
      return Step::kNotASequence;
    case State::kCsi:
      // Parameter and intermediate bytes run to the final byte.
      if (b >= 0x20 && b <= 0x3F) {
        if (params_.size() < kParamBound) params_ += static_cast<char>(b);
        return Step::kMore;
      }
      // A final byte ends it; anything else (a control) ends it too, as
      // nothing a terminal sends for a key.
      final_ = b >= 0x40 && b <= 0x7E ? b : 0;
      state_ = State::kDone;
      return Step::kDone;
    case State::kSs3:
      final_ = b;
      state_ = State::kDone;
      return Step::kDone;
    case State::kDone:
      return Step::kDone;
  }
  return Step::kDone;
}

int KeySequence::Key() const {
  if (state_ != State::kDone || final_ == 0) return 0;
  // Modifiers (ESC [ 1 ; 5 A, ESC [ 5 ; 2 ~) are dropped: the key counts.
  std::string first = params_.substr(0, params_.find(';'));
  if (final_ == '~') return ss3_ ? 0 : TildeKey(std::atoi(first.c_str()));
  if (!params_.empty() && (params_[0] < '0' || params_[0] > '9')) return 0;  // ESC [ ? ..., ESC [ < ...
  return LetterKey(final_, ss3_);
}

}  // namespace plat
