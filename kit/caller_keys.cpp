#include "kit/caller_keys.h"

#include <cstdlib>

namespace {

using namespace plat;

// Longest parameter text kept; the rest of a longer one is read and dropped.
constexpr size_t kParamBound = 16;

// ESC [ n ~ as VT220 terminals, PuTTY and telnet clients send it.
int TildeScan(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    default: return 0;
  }
}

// The final letter of ESC [ x and ESC O x (xterm, VT100, ANSI-BBS).
int LetterScan(uint8_t final, bool ss3) {
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    // The BBS terminals' page keys; only after ESC [.
    case 'V': return ss3 ? 0 : kScanPgUp;
    case 'U': return ss3 ? 0 : kScanPgDn;
    default: return 0;
  }
}

}  // namespace

CallerKeySequence::Step CallerKeySequence::Feed(uint8_t b) {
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

int CallerKeySequence::Scan() const {
  if (state_ != State::kDone || final_ == 0) return 0;
  // Modifiers (ESC [ 1 ; 5 A, ESC [ 5 ; 2 ~) are dropped: the key counts.
  std::string first = params_.substr(0, params_.find(';'));
  if (final_ == '~') return ss3_ ? 0 : TildeScan(std::atoi(first.c_str()));
  if (!params_.empty() && (params_[0] < '0' || params_[0] > '9')) return 0;  // ESC [ ? ..., ESC [ > ...
  return LetterScan(final_, ss3_);
}

AfterEscape ReadAfterEscape(EscapeSide& side, plat::Clock& clock) {
  AfterEscape after;
  if (!side.Waiting()) return after;
  uint8_t first = side.Next(clock.MonotonicMs());
  CallerKeySequence sequence;
  CallerKeySequence::Step step = first == 0 ? CallerKeySequence::Step::kNotASequence : sequence.Feed(first);
  if (step == CallerKeySequence::Step::kNotASequence) {
    after.kind = AfterEscape::Kind::kKey;
    after.key = first;
    return after;
  }
  // Read whole, so that no byte of it (the "~" of ESC [ 5 ~) is taken for a
  // key of its own.
  int64_t deadline = clock.MonotonicMs() + kSequenceRestMs;
  while (step == CallerKeySequence::Step::kMore) {
    uint8_t next = side.Next(deadline);
    if (next == 0) {
      after.kind = AfterEscape::Kind::kUnfinished;
      return after;
    }
    step = sequence.Feed(next);
  }
  after.kind = AfterEscape::Kind::kSequence;
  after.scan = sequence.Scan();
  after.final = sequence.Final();
  return after;
}
