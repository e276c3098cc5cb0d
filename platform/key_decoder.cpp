#include "platform/key_decoder.h"

#include "platform/files/cp437.h"
#include "platform/pc_keys.h"

namespace plat {

int KeyDecoder::Next() {
  if (out_.empty()) return 0;
  int k = out_.front();
  out_.pop_front();
  return k;
}

void KeyDecoder::Feed(uint8_t b, int64_t nowMs) {
  if (state_ != State::Ground && state_ != State::Utf8 && nowMs - lastMs_ > kEscTimeoutMs) Timeout(nowMs);
  lastMs_ = nowMs;
  switch (state_) {
    case State::Ground:
      if (b == 27) {
        state_ = State::Esc;
      } else if (b == 127) {
        Emit(8);
      } else if (b == 0) {
        EmitScan(kScanCtrl2);  // Ctrl-@: on the PC too an extended key, never a lone 0
      } else if (b >= 0xC0 && b < 0xF8) {
        state_ = State::Utf8;
        utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        cp_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
      } else if (b < 0x80) {
        Emit(b);
      }
      return;
    case State::Esc:
      if (b == '[' || b == 'O') {
        sequence_.Feed(b);
        state_ = State::Sequence;
      } else if (b >= 'a' && b <= 'z') {
        EmitScan(AltLetterScan(static_cast<char>(b)));
        Reset();
      } else if (b >= 'A' && b <= 'Z') {
        EmitScan(AltLetterScan(static_cast<char>(b - 'A' + 'a')));
        Reset();
      } else if (b >= '1' && b <= '9') {
        EmitScan(kScanAlt1 + (b - '1'));
        Reset();
      } else if (b == '0') {
        EmitScan(kScanAlt0);
        Reset();
      } else if (b == 27) {
        Emit(27);  // the first ESC stood alone; the second may start a key
      } else {
        Emit(27);
        Reset();
        Feed(b, nowMs);
      }
      return;
    case State::Sequence:
      if (b == '[' && sequence_.InCsi() && sequence_.Parameters().empty()) {
        state_ = State::LinuxConsole;
        return;
      }
      if (sequence_.Feed(b) == KeySequence::Step::kMore) return;
      if (int scan = sequence_.Key()) EmitScan(scan);
      Reset();
      return;
    case State::LinuxConsole:
      // ESC [ [ A .. ESC [ [ E are F1..F5; read to the final byte as any
      // sequence is.
      if (b >= 0x20 && b <= 0x3F) {
        if (console_.size() < KeySequence::kParamBound) console_ += static_cast<char>(b);
        return;
      }
      if (b >= 'A' && b <= 'E') EmitScan(FunctionKeyScan(1 + (b - 'A')));
      Reset();
      return;
    case State::Utf8:
      if ((b & 0xC0) != 0x80) {
        Reset();
        Feed(b, nowMs);
        return;
      }
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) {
        int c = UnicodeToCp437(cp_);
        if (c > 0) Emit(c);
        Reset();
      }
      return;
  }
}

void KeyDecoder::Timeout(int64_t nowMs) {
  if (nowMs - lastMs_ < kEscTimeoutMs) return;
  switch (state_) {
    case State::Esc:
      Emit(27);
      break;
    case State::Sequence:
      if (sequence_.InSs3()) {
        EmitScan(AltLetterScan('o'));
        break;
      }
      Emit(27);
      Emit('[');
      for (char c : sequence_.Parameters()) Emit(static_cast<uint8_t>(c));
      break;
    case State::LinuxConsole:
      Emit(27);
      Emit('[');
      Emit('[');
      for (char c : console_) Emit(static_cast<uint8_t>(c));
      break;
    default:
      break;
  }
  Reset();
}

int KeyDecoder::PendingMs(int64_t nowMs) const {
  if (state_ == State::Ground || state_ == State::Utf8) return -1;
  int64_t left = lastMs_ + kEscTimeoutMs + 1 - nowMs;
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace plat
