#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace plat {
namespace {

std::vector<int> Decode(std::string_view bytes, bool timeout = true) {
  KeyDecoder d;
  for (unsigned char c : bytes) d.Feed(c, 0);
  if (timeout) d.Timeout(1000);
  std::vector<int> out;
  while (d.HasKey()) out.push_back(d.Next());
  return out;
}

TEST(KeyDecoder, TerminalSequencesBecomePcCodes) {
  struct {
    const char* bytes;
    std::vector<int> codes;
  } cases[] = {
      {"a", {'a'}},
      {"\x1b[A", {0, 72}},      {"\x1b[B", {0, 80}},      {"\x1b[C", {0, 77}},
      {"\x1b[D", {0, 75}},      {"\x1bOA", {0, 72}},      {"\x1b[H", {0, 71}},
      {"\x1b[F", {0, 79}},      {"\x1b[1~", {0, 71}},     {"\x1b[4~", {0, 79}},
      {"\x1b[5~", {0, 73}},     {"\x1b[6~", {0, 81}},     {"\x1bOP", {0, 59}},
      {"\x1bOS", {0, 62}},      {"\x1b[11~", {0, 59}},    {"\x1b[15~", {0, 63}},
      {"\x1b[17~", {0, 64}},    {"\x1b[21~", {0, 68}},    {"\x1b[[A", {0, 59}},
      {"\x1b[1;5A", {0, 72}},   {"\x1b" "d", {0, 32}},      {"\x1b" "c", {0, 46}},
      {"\x1bI", {0, 23}},       {"\x1bh", {0, 35}},       {"\x1b" "f", {0, 33}},
      {"\x7f", {8}},           {"\x1b", {27}},           {"\x1b\x1b[A", {27, 0, 72}},
      {"\xe2\x96\x88", {0xDB}},  // full block typed as UTF-8
      {"\xc3\xa9", {0x82}},      // e acute
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.bytes + 1;
  // A NUL (Ctrl-@) is the PC's extended Ctrl-2, never a lone 0 that would
  // swallow the next key as its scan code.
  EXPECT_EQ(Decode(std::string_view("\0x", 2)), (std::vector<int>{0, 3, 'x'}));
}

// The sysop's terminal reads a sequence whole, as a caller's is read: a
// mouse report, a reply to a query or a key with an intermediate byte gives
// no key at all, and none of its bytes turns up as typed; the BBS
// terminals' page keys are the page keys here too.
TEST(KeyDecoder, ASequenceIsReadWholeAsACallersIs) {
  struct {
    const char* bytes;
    std::vector<int> codes;
  } cases[] = {
      {"\x1b[<0;12;5Mx", {'x'}},    // a mouse report
      {"\x1b[?1;2cx", {'x'}},       // the terminal's attributes
      {"\x1b[>0;95;0cx", {'x'}},    // its second attributes
      {"\x1b[2 qx", {'x'}},         // an intermediate byte
      {"\x1b[V", {0, 73}},          // PgUp
      {"\x1b[U", {0, 81}},          // PgDn
      {"\x1bOVx", {'x'}},          // ESC O V is no page key
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.bytes + 1;
}

TEST(KeyDecoder, LoneEscapeWaitsForItsTimeout) {
  KeyDecoder d;
  d.Feed(27, 100);
  EXPECT_FALSE(d.HasKey());
  EXPECT_GT(d.PendingMs(100), 0);
  d.Timeout(110);
  EXPECT_FALSE(d.HasKey());
  d.Timeout(100 + KeyDecoder::kEscTimeoutMs + 1);
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.Next(), 27);
  EXPECT_EQ(d.PendingMs(200), -1);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder d;
  d.Feed(27, 0);
  d.Feed('[', 5);
  d.Feed('B', 10);
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.Next(), 0);
  EXPECT_EQ(d.Next(), 80);
}

}  // namespace
}  // namespace plat
