#include "kit/caller_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fakes/fakes.h"

namespace {

// Feeds what follows the ESC; the step after the last byte, and the key.
struct Outcome {
  CallerKeySequence::Step step;
  int scan;
  size_t used;  // bytes taken before the sequence was done
};

Outcome Decode(const std::string& afterEsc) {
  CallerKeySequence s;
  CallerKeySequence::Step step = CallerKeySequence::Step::kMore;
  size_t used = 0;
  while (used < afterEsc.size() && step == CallerKeySequence::Step::kMore)
    step = s.Feed(static_cast<uint8_t>(afterEsc[used++]));
  return {step, s.Scan(), used};
}

TEST(CallerKeySequence, WhatTerminalsSend) {
  using Step = CallerKeySequence::Step;
  struct {
    const char* who;
    std::string afterEsc;  // one sequence, then bytes that are not part of it
    Step step;
    int scan;
    size_t used;
  } cases[] = {
      {"ANSI up", "[Ax", Step::kDone, plat::kScanUp, 2},
      {"ANSI down", "[B", Step::kDone, plat::kScanDown, 2},
      {"ANSI right", "[C", Step::kDone, plat::kScanRight, 2},
      {"ANSI left", "[D", Step::kDone, plat::kScanLeft, 2},
      {"application up", "OA", Step::kDone, plat::kScanUp, 2},
      {"VT220 home", "[1~x", Step::kDone, plat::kScanHome, 3},
      {"VT220 insert", "[2~", Step::kDone, plat::kScanInsert, 3},
      {"VT220 delete", "[3~", Step::kDone, plat::kScanDelete, 3},
      {"VT220 end", "[4~", Step::kDone, plat::kScanEnd, 3},
      {"VT220 page up", "[5~", Step::kDone, plat::kScanPgUp, 3},
      {"VT220 page down", "[6~", Step::kDone, plat::kScanPgDn, 3},
      {"rxvt home", "[7~", Step::kDone, plat::kScanHome, 3},
      {"rxvt end", "[8~", Step::kDone, plat::kScanEnd, 3},
      {"xterm home", "[H", Step::kDone, plat::kScanHome, 2},
      {"xterm end", "[F", Step::kDone, plat::kScanEnd, 2},
      {"xterm application home", "OH", Step::kDone, plat::kScanHome, 2},
      {"xterm application end", "OF", Step::kDone, plat::kScanEnd, 2},
      {"BBS terminal page up", "[V", Step::kDone, plat::kScanPgUp, 2},
      {"BBS terminal page down", "[U", Step::kDone, plat::kScanPgDn, 2},
      {"ctrl up", "[1;5A", Step::kDone, plat::kScanUp, 5},
      {"shift page down", "[6;2~", Step::kDone, plat::kScanPgDn, 5},
      {"F5 is no key here", "[15~x", Step::kDone, 0, 4},
      {"F1 (application)", "OP", Step::kDone, 0, 2},
      {"a private sequence", "[?1;2cx", Step::kDone, 0, 6},
      {"ESC O V is no page key", "OV", Step::kDone, 0, 2},
      {"a control ends it", "[1\rx", Step::kDone, 0, 3},
      {"a long parameter", "[111111111111111111111111111111~x", Step::kDone, 0, 32},
      {"ESC x is no sequence", "x[A", Step::kNotASequence, 0, 1},
      {"ESC ESC is no sequence", "\x1b[A", Step::kNotASequence, 0, 1},
      {"unfinished", "[5", Step::kMore, 0, 2},
  };
  for (const auto& c : cases) {
    Outcome o = Decode(c.afterEsc);
    EXPECT_EQ(o.step, c.step) << c.who;
    EXPECT_EQ(o.scan, c.scan) << c.who;
    EXPECT_EQ(o.used, c.used) << c.who;
  }
}

// A side whose bytes come one after another, each a little later than the
// last, as a caller who never stops sending would give them.
class StreamingSide : public EscapeSide {
 public:
  StreamingSide(std::string bytes, fakes::FakeClock& clock, int msPerByte)
      : bytes_(std::move(bytes)), clock_(clock), msPerByte_(msPerByte) {}
  bool Waiting() override { return taken < bytes_.size(); }
  uint8_t Next(int64_t) override {
    if (taken >= bytes_.size()) return 0;
    clock_.Advance(msPerByte_);
    return static_cast<uint8_t>(bytes_[taken++]);
  }
  size_t taken = 0;

 private:
  std::string bytes_;
  fakes::FakeClock& clock_;
  int msPerByte_;
};

// A sequence whose parameters never end is given up when its second is
// over, however fast its bytes come: the reader hands the keys back to
// both sides (a caller cannot hold the sysop's keys back by sending).
TEST(ReadAfterEscape, EndlessParametersGivenUpAfterASecond) {
  struct {
    const char* who;
    int msPerByte;
  } cases[] = {{"a byte every 10 ms", 10}, {"a byte every millisecond", 1}};
  for (const auto& c : cases) {
    fakes::FakeClock clock;
    // Ten minutes of parameters at 10 ms a byte, then the end of the sequence.
    StreamingSide side("[" + std::string(60000, '1') + "~", clock, c.msPerByte);
    int64_t start = clock.MonotonicMs();
    AfterEscape after = ReadAfterEscape(side, clock);
    EXPECT_EQ(after.kind, AfterEscape::Kind::kUnfinished) << c.who;
    EXPECT_LE(clock.MonotonicMs() - start, kSequenceRestMs + c.msPerByte) << c.who;
    EXPECT_LT(side.taken, 60000u) << c.who;
  }
}

}  // namespace
