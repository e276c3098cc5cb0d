// The key decoders. The local one: whatever a terminal sends, every code is
// a byte, every 0 is followed by a scan code, and a half-read sequence is
// decided by its timeout. The caller's: whatever follows an ESC, a sequence
// ends at the first byte that is no parameter, and stands for one of the PC
// keys or for none. Both: a whole sequence is the same key (or none) from
// the sysop's terminal as from a caller's.
#include <string>
#include <vector>

#include "kit/caller_keys.h"
#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_check.h"

std::vector<std::string> FuzzSeeds() {
  return {"\x1b[A\x1b[5~\x1bOP\x1b" "d", "\x1b[1;5C\x1b[[A", "\xe2\x96\x88\xc3\xa9", "\x1b\x1b\x1b[", "ab\x7f"};
}

// ESC and the bytes of one whole sequence, from the sysop's terminal at once:
// the caller's key (scan, of the cursor block), or no cursor-block key. The
// Linux console's ESC [ [ is the sysop's console's own and is left out.
namespace {

void SameFromTheSysopsTerminal(const uint8_t* bytes, size_t n, int scan) {
  if (n >= 2 && bytes[0] == '[' && bytes[1] == '[') return;
  plat::KeyDecoder d;
  d.Feed(27, 0);
  for (size_t i = 0; i < n; ++i) d.Feed(bytes[i], 0);
  std::vector<int> codes;
  while (d.HasKey()) codes.push_back(d.Next());
  if (scan != 0) {
    FUZZ_CHECK(codes == (std::vector<int>{0, scan}));
  } else {
    // A function key, or nothing at all.
    FUZZ_CHECK(codes.empty() || (codes.size() == 2 && codes[0] == 0 && plat::IsFunctionKeyScan(codes[1])));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::KeyDecoder d;
  int64_t now = 0;
  std::vector<int> codes;
  for (size_t i = 0; i < size; ++i) {
    // Bytes 0x00..0x07 stand for pauses of a few milliseconds in between.
    if (data[i] < 8 && i + 1 < size) now += data[i] * 10;
    d.Feed(data[i], now);
    while (d.HasKey()) codes.push_back(d.Next());
  }
  now += plat::KeyDecoder::kEscTimeoutMs + 1;
  d.Timeout(now);
  while (d.HasKey()) codes.push_back(d.Next());
  FUZZ_CHECK(d.PendingMs(now) == -1 || d.PendingMs(now) >= 0);
  for (size_t i = 0; i < codes.size(); ++i) {
    FUZZ_CHECK(codes[i] >= 0 && codes[i] <= 255);
    if (codes[i] == 0) {
      FUZZ_CHECK(i + 1 < codes.size());
      FUZZ_CHECK(codes[i + 1] > 0);
      ++i;
    }
  }

  CallerKeySequence seq;
  size_t fed = 0;  // bytes of the sequence so far
  bool csi = false;
  for (size_t i = 0; i < size; ++i) {
    bool parameter = data[i] >= 0x20 && data[i] <= 0x3F;
    CallerKeySequence::Step step = seq.Feed(data[i]);
    // Inside ESC [ a parameter byte never ends the sequence, however long.
    if (csi && parameter) FUZZ_CHECK(step == CallerKeySequence::Step::kMore);
    if (fed == 0 && data[i] == '[') csi = true;
    ++fed;
    if (step == CallerKeySequence::Step::kMore) continue;
    int scan = seq.Scan();
    if (step == CallerKeySequence::Step::kDone) SameFromTheSysopsTerminal(data + i + 1 - fed, fed, scan);
    FUZZ_CHECK(scan == 0 || scan == plat::kScanHome || scan == plat::kScanUp || scan == plat::kScanPgUp ||
               scan == plat::kScanLeft || scan == plat::kScanRight || scan == plat::kScanEnd || scan == plat::kScanDown ||
               scan == plat::kScanPgDn || scan == plat::kScanInsert || scan == plat::kScanDelete);
    seq = CallerKeySequence();
    fed = 0;
    csi = false;
  }
  return 0;
}
