#include "kit/charset.h"

#include <gtest/gtest.h>

namespace {

TEST(CharsetTest, DoorOutputToUtf8) {
  struct {
    const char* name;
    std::string cp437;
    std::string utf8;
  } table[] = {
      {"ASCII unchanged", "Hello, world!", "Hello, world!"},
      {"box drawing", "\xC9\xCD\xBB\xB3\xC8\xBC", "╔═╗│╚╝"},
      {"shades and blocks", "\xB0\xB1\xB2\xDB\xDC\xDF", "░▒▓█▄▀"},
      {"accents", "\x82\x81\xA4", "éüñ"},
      {"controls pass", "\r\n\a\b\x0c\x0e", "\r\n\a\b\x0c\x0e"},
      {"colour sequence untouched", "\x1b[1;33m\xDB\x1b[0m", "\x1b[1;33m█\x1b[0m"},
      {"cursor and music sequences", "\x1b[5;10f\x1b[MFT120O3C\x0e", "\x1b[5;10f\x1b[MFT120O3C\x0e"},
      {"charset escape with intermediate", "\x1b(B\xC4", "\x1b(B─"},
      {"house", "\x7f", "⌂"},
      {"255 is a no-break space", "\xff", "\u00a0"},
  };
  for (auto& t : table) EXPECT_EQ(t.utf8, Cp437ToCaller(t.cp437)) << t.name;
}

TEST(CharsetTest, EscapeSequenceSplitAcrossWrites) {
  CallerEncoder e;
  std::string out;
  e.Encode("\x1b", out);
  e.Encode("[1;3", out);
  e.Encode("1m\xB3", out);
  EXPECT_EQ("\x1b[1;31m│", out);
}

TEST(CharsetTest, CallerUtf8ToCp437) {
  struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } table[] = {
      {"ASCII unchanged", "dir *.ans\r", "dir *.ans\r"},
      {"letters", "éüñÄ", "\x82\x81\xA4\x8E"},
      {"box drawing", "╔═╗", "\xC9\xCD\xBB"},
      {"cursor key untouched", "\x1b[A", "\x1b[A"},
      {"no CP437 glyph", "€x", "?x"},
      {"four-byte character", "\xF0\x9F\x98\x80!", "?!"},
      {"broken sequence", "\xC3x", "?x"},
      {"stray continuation", "\x80y", "?y"},
      {"overlong form", "\xC0\xAF", "?"},
      {"cut off at the end", "ab\xE2\x94", "ab?"},
  };
  for (auto& t : table) EXPECT_EQ(t.cp437, CallerToCp437(t.utf8)) << t.name;
}

TEST(CharsetTest, CharacterSplitAcrossReads) {
  CallerDecoder d;
  std::string out;
  d.Feed(0xE2, out);
  d.Feed(0x94, out);
  EXPECT_TRUE(d.Partial());
  EXPECT_EQ("", out);
  d.Feed(0x80, out);  // U+2500
  EXPECT_FALSE(d.Partial());
  EXPECT_EQ("\xC4", out);
}

// Every CP437 glyph from 128 up comes back as itself.
TEST(CharsetTest, RoundTripOfTheUpperHalf) {
  std::string all;
  for (int b = 128; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(all, CallerToCp437(Cp437ToCaller(all)));
}

}  // namespace
