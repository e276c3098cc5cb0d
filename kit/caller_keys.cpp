#include "kit/caller_keys.h"

int CallerKeySequence::Scan() const {
  int key = sequence_.Key();
  switch (key) {
    case plat::kScanHome: case plat::kScanUp: case plat::kScanPgUp: case plat::kScanLeft:
    case plat::kScanRight: case plat::kScanEnd: case plat::kScanDown: case plat::kScanPgDn:
    case plat::kScanInsert: case plat::kScanDelete:
      return key;
    default:
      return 0;
  }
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
  // key of its own; but within its second even while bytes keep coming:
  // parameters that never end would hold the other side's keys back for
  // as long as the sender liked.
  int64_t deadline = clock.MonotonicMs() + kSequenceRestMs;
  while (step == CallerKeySequence::Step::kMore) {
    uint8_t next = clock.MonotonicMs() < deadline ? side.Next(deadline) : 0;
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
