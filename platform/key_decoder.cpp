#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/files/cp437.h"
#include "platform/pc_keys.h"

namespace plat {
namespace {

// Scan code for ESC [ n ~.
int TildeScan(int n) {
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

// Scan code for a cursor-style final letter (ESC [ A, ESC O A ...).
int LetterScan(uint8_t final) {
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
    default: return 0;
  }
}

}  // namespace

int KeyDecoder::Next() {
  if (out_.empty()) return 0;
  int k = out_.front();
  out_.pop_front();
  return k;
}

void KeyDecoder::CsiFinal(uint8_t final) {
  int scan = 0;
  if (final == '~') {
    scan = TildeScan(std::atoi(params_.c_str()));
  } else if (!params_.empty() && params_[0] == '[') {
    // Linux console: ESC [ [ A .. ESC [ [ E are F1..F5.
    if (final >= 'A' && final <= 'E') scan = FunctionKeyScan(1 + (final - 'A'));
  } else {
    scan = LetterScan(final);
  }
  if (scan) EmitScan(scan);
  Reset();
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
      if (b == '[') {
        state_ = State::Csi;
      } else if (b == 'O') {
        state_ = State::Ss3;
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
    case State::Csi:
      if ((b >= '0' && b <= '9') || b == ';' || (b == '[' && params_.empty())) {
        if (params_.size() < 16) params_ += static_cast<char>(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        // Modifier parameters (ESC [ 1 ; 5 A) are dropped: the key counts.
        size_t semi = params_.find(';');
        if (semi != std::string::npos) params_.resize(semi);
        CsiFinal(b);
      } else {
        Reset();
      }
      return;
    case State::Ss3:
      if (int scan = LetterScan(b)) EmitScan(scan);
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
    case State::Csi:
      Emit(27);
      Emit('[');
      for (char c : params_) Emit(static_cast<uint8_t>(c));
      break;
    case State::Ss3:
      EmitScan(AltLetterScan('o'));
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
