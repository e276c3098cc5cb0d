#include "kit/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes every event as a token: T<char>, C<code>, S<sequence>, X.
class Log : public AnsiEvents {
 public:
  void Text(uint8_t ch) override { out += "T" + Show(std::string(1, static_cast<char>(ch))) + " "; }
  void Control(uint8_t ch) override { out += "C" + std::to_string(ch) + " "; }
  void Sequence(std::string_view seq) override { out += "S" + Show(std::string(seq)) + " "; }
  void Abandoned() override { out += "X "; }

  static std::string Show(const std::string& s) {
    std::string r;
    for (char c : s) {
      if (c == 27) r += "^[";
      else if (c == 14) r += "^N";
      else if (c == 13) r += "^M";
      else r += c;
    }
    return r;
  }
  std::string out;
};

std::string Parse(std::string_view bytes, AnsiParser& p) {
  Log log;
  for (unsigned char c : bytes) p.Feed(c, log);
  return log.out;
}

std::string Parse(std::string_view bytes) {
  AnsiParser p;
  return Parse(bytes, p);
}

struct Case {
  const char* name;
  std::string in;
  std::string events;
};

TEST(AnsiParser, SplitsTheStreamIntoEvents) {
  const Case cases[] = {
      {"colour between text", "a\x1b[1;33mb", "Ta S^[[1;33m Tb "},
      {"every final ends a sequence", "\x1b[2A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[J\x1b[f\x1b[m\x1b[s\x1b[u",
       "S^[[2A S^[[B S^[[C S^[[D S^[[H S^[[J S^[[f S^[[m S^[[s S^[[u "},
      {"other letters are collected", "\x1b[1K\x1b[2;5H", "S^[[1K^[[2;5H "},
      {"ESC and not [ drops it, the character shows", "\x1bXy", "X TX Ty "},
      {"ESC ESC [ starts afresh", "\x1b\x1b[m", "X S^[[m "},
      {"ESC inside a sequence is kept", "\x1b[1\x1b[m", "S^[[1^[[m "},
      {"ESC then CR: CR is text", "\x1b\rz", "X T^M Tz "},
      {"CR inside a sequence drops it silently", "\x1b[12\rab", "Ta Tb "},
      {"form feed and tab act inside a sequence", "\x1b[1\t\x0c" "2m", "C9 C12 S^[[12m "},
      {"tune up to Ctrl-N", "\x1b[MFT120O4C\x0e!", "S^[[MFT120O4C^N T! "},
      {"letters that end a sequence do not end a tune", "\x1b[MFL8ABCDm\x0e", "S^[[MFL8ABCDm^N "},
      {"M after parameters makes a tune", "\x1b[2MC\x0e", "S^[[2MC^N "},
      {"ESC [ inside a tune goes on with the tune", "\x1b[MC\x1b[D\x0e", "S^[[MC^[[D^N "},
      {"ESC other inside a tune drops it", "\x1b[MC\x1bQD", "X TQ TD "},
      {"Ctrl-N alone is text", "\x0e", "T^N "},
      {"ESC [ Ctrl-N is an empty tune", "\x1b[\x0e", "S^[[^N "},
      {"ESC M is not a tune", "\x1bM", "X TM "},
      // A line end inside a tune ends the tune as well: the next colour
      // sequence is a sequence, not the rest of a tune.
      {"tune cut by CR", "\x1b[MFC\r\n\x1b[31mX", "T\n S^[[31m TX "},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.in), c.events) << c.name;
}

TEST(AnsiParser, ResumesOnTheNextWrite) {
  AnsiParser p;
  std::string first = Parse("ab\x1b[1;3", p);
  EXPECT_EQ(first, "Ta Tb ");
  EXPECT_TRUE(p.InSequence());
  EXPECT_EQ(p.CurrentState(), AnsiParser::State::kCsi);
  EXPECT_EQ(Parse("3mc", p), "S^[[1;33m Tc ");
  EXPECT_FALSE(p.InSequence());

  EXPECT_EQ(Parse("\x1b", p), "");
  EXPECT_EQ(p.CurrentState(), AnsiParser::State::kEscape);
  EXPECT_EQ(Parse("[MC", p), "");
  EXPECT_EQ(p.CurrentState(), AnsiParser::State::kTune);
  EXPECT_EQ(Parse("D\x0e", p), "S^[[MCD^N ");
}

TEST(AnsiParser, LongSequenceKeepsItsBoundAndItsFinal) {
  std::string tune = "\x1b[M" + std::string(400, 'C') + "\x0e";
  AnsiParser p;
  struct Catch : AnsiEvents {
    void Text(uint8_t) override { ++texts; }
    void Control(uint8_t) override {}
    void Sequence(std::string_view s) override { seq = std::string(s); }
    void Abandoned() override {}
    std::string seq;
    int texts = 0;
  } out;
  for (unsigned char c : tune) p.Feed(c, out);
  ASSERT_EQ(out.seq.size(), AnsiParser::kBound);
  EXPECT_EQ(out.seq.substr(0, 3), "\x1b[M");
  EXPECT_EQ(out.seq.back(), '\x0e');
  EXPECT_EQ(out.texts, 0);
}

TEST(AnsiParser, ResetDropsAPendingSequence) {
  AnsiParser p;
  Parse("\x1b[MC", p);
  p.Reset();
  EXPECT_FALSE(p.InSequence());
  EXPECT_EQ(Parse("m", p), "Tm ");
}

}  // namespace
