#include "platform/telnet_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace {

using namespace telnet;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct Result {
  std::string data, answers;
};

Result FeedAll(TelnetParser& p, const std::string& wire) {
  Result r;
  p.Feed(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), r.data, r.answers);
  return r;
}

struct Case {
  const char* name;
  bool started;  // the door's offer went out first
  std::string wire;
  std::string data;
  std::string answers;
};

const Case kCases[] = {
    {"plain bytes", true, "Hello\x1b[A", "Hello\x1b[A", ""},
    {"IAC IAC is one 255", true, B({'a', kIac, kIac, 'b'}), B({'a', 255, 'b'}), ""},
    {"CR NUL is CR", true, B({'x', '\r', 0, 'y'}), "x\ry", ""},
    {"CR LF is CR", true, "x\r\ny", "x\ry", ""},
    {"CR then other stays", true, "\rq", "\rq", ""},
    {"CR CR LF", true, "\r\r\n", "\r\r", ""},
    {"LF alone stays", true, "\n", "\n", ""},
    {"CR then IAC command", true, B({'\r', kIac, 241, 'z'}), "\rz", ""},
    {"DO ECHO answers our offer: nothing more", true, B({kIac, kDo, kOptEcho, kIac, kDo, kOptSga}), "", ""},
    {"DO ECHO unasked: WILL ECHO", false, B({kIac, kDo, kOptEcho}), "", B({kIac, kWill, kOptEcho})},
    {"DO other: WONT", true, B({kIac, kDo, 24}), "", B({kIac, kWont, 24})},
    {"WILL from client: DONT, but for the asked window size", true, B({kIac, kWill, 31, kIac, kWill, 32}), "",
     B({kIac, kDont, 32})},
    {"WILL TERMINAL-TYPE answers the question: SEND", true, B({kIac, kWill, kOptTtype, 'k'}), "k",
     B({kIac, kSb, kOptTtype, kTtypeSend, kIac, kSe})},
    {"WILL TERMINAL-TYPE unasked: DO, then SEND", false, B({kIac, kWill, kOptTtype}), "",
     B({kIac, kDo, kOptTtype, kIac, kSb, kOptTtype, kTtypeSend, kIac, kSe})},
    {"a second WILL TERMINAL-TYPE: nothing", true, B({kIac, kWill, kOptTtype, kIac, kWill, kOptTtype}), "",
     B({kIac, kSb, kOptTtype, kTtypeSend, kIac, kSe})},
    {"WONT TERMINAL-TYPE after the question: nothing", true, B({kIac, kWont, kOptTtype}), "", ""},
    {"WONT NAWS once on: DONT", true, B({kIac, kWill, kOptNaws, kIac, kWont, kOptNaws}), "",
     B({kIac, kDont, kOptNaws})},
    {"WONT from client: nothing", true, B({kIac, kWont, 1}), "", ""},
    {"DONT of an option never on: nothing", true, B({kIac, kDont, 24}), "", ""},
    {"DONT ECHO once on: WONT ECHO", true, B({kIac, kDo, kOptEcho, kIac, kDont, kOptEcho}), "",
     B({kIac, kWont, kOptEcho})},
    {"refused offer: nothing", true, B({kIac, kDont, kOptSga}), "", ""},
    {"subnegotiation skipped", true, B({'a', kIac, kSb, 24, 0, 'v', 't', kIac, kSe, 'b'}), "ab", ""},
    {"IAC IAC inside subnegotiation", true, B({kIac, kSb, 31, kIac, kIac, 5, kIac, kSe, 'k'}), "k", ""},
    {"NOP, GA, AYT give nothing", true, B({kIac, 241, kIac, 249, kIac, 246, '!'}), "!", ""},
};

TEST(TelnetParserTest, Table) {
  for (const Case& c : kCases) {
    TelnetParser p;
    if (c.started) p.Start();
    Result r = FeedAll(p, c.wire);
    EXPECT_EQ(c.data, r.data) << c.name;
    EXPECT_EQ(c.answers, r.answers) << c.name;
  }
}

// Every case split at every position, and byte by byte, gives the same.
TEST(TelnetParserTest, SplitAcrossReads) {
  for (const Case& c : kCases) {
    for (size_t cut = 0; cut <= c.wire.size(); ++cut) {
      TelnetParser p;
      if (c.started) p.Start();
      Result a = FeedAll(p, c.wire.substr(0, cut));
      Result b = FeedAll(p, c.wire.substr(cut));
      EXPECT_EQ(c.data, a.data + b.data) << c.name << " cut at " << cut;
      EXPECT_EQ(c.answers, a.answers + b.answers) << c.name << " cut at " << cut;
    }
    TelnetParser p;
    if (c.started) p.Start();
    Result all;
    for (char ch : c.wire) {
      Result r = FeedAll(p, std::string(1, ch));
      all.data += r.data;
      all.answers += r.answers;
    }
    EXPECT_EQ(c.data, all.data) << c.name << " byte by byte";
    EXPECT_EQ(c.answers, all.answers) << c.name << " byte by byte";
  }
}

// What the client tells of itself, split anywhere.
TEST(TelnetParserTest, TerminalTypeAndWindowSize) {
  struct {
    const char* name;
    std::string wire;
    bool settled;
    const char* type;
    int columns, rows;
  } cases[] = {
      {"nothing yet", B({kIac, kWill, kOptTtype}), false, "", 0, 0},
      {"a type", B({kIac, kWill, kOptTtype, kIac, kSb, kOptTtype, kTtypeIs, 'X', 'T', 'E', 'R', 'M', kIac, kSe}), true,
       "XTERM", 0, 0},
      {"the first type counts",
       B({kIac, kSb, kOptTtype, kTtypeIs, 'a', 'n', 's', 'i', kIac, kSe, kIac, kSb, kOptTtype, kTtypeIs, 'v', 't',
          kIac, kSe}),
       true, "ansi", 0, 0},
      {"refused", B({kIac, kWont, kOptTtype}), true, "", 0, 0},
      {"a window of 132 x 50", B({kIac, kSb, kOptNaws, 0, 132, 0, 50, kIac, kSe}), false, "", 132, 50},
      {"a window with 255 doubled", B({kIac, kSb, kOptNaws, 0, kIac, kIac, 1, 0, kIac, kSe}), false, "", 255, 256},
      {"a short size is no size", B({kIac, kSb, kOptNaws, 0, 80, kIac, kSe}), false, "", 0, 0},
      {"SEND from the client is no type", B({kIac, kSb, kOptTtype, kTtypeSend, kIac, kSe}), false, "", 0, 0},
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.wire.size(); ++cut) {
      TelnetParser p;
      p.Start();
      Result r = FeedAll(p, c.wire.substr(0, cut));
      Result rest = FeedAll(p, c.wire.substr(cut));
      EXPECT_EQ(r.data + rest.data, "") << c.name;
      EXPECT_EQ(p.Client().typeSettled, c.settled) << c.name << " cut at " << cut;
      EXPECT_EQ(p.Client().type, c.type) << c.name << " cut at " << cut;
      EXPECT_EQ(p.Client().columns, c.columns) << c.name;
      EXPECT_EQ(p.Client().rows, c.rows) << c.name;
    }
  }
}

TEST(TelnetParserTest, OfferAndOptionState) {
  TelnetParser p;
  EXPECT_EQ(B({kIac, kWill, kOptEcho, kIac, kWill, kOptSga, kIac, kDo, kOptTtype, kIac, kDo, kOptNaws}), p.Start());
  EXPECT_EQ("", p.Start()) << "an offer is made once";
  EXPECT_FALSE(p.Enabled(kOptEcho));
  FeedAll(p, B({kIac, kDo, kOptEcho, kIac, kDo, kOptSga}));
  EXPECT_TRUE(p.Enabled(kOptEcho));
  EXPECT_TRUE(p.Enabled(kOptSga));
  // A repeated DO changes nothing and is not answered (no loop).
  EXPECT_EQ("", FeedAll(p, B({kIac, kDo, kOptEcho})).answers);
  FeedAll(p, B({kIac, kDont, kOptSga}));
  EXPECT_FALSE(p.Enabled(kOptSga));
}

// A connection a BBS hands over has been negotiated on: the client may
// have TERMINAL-TYPE on already and not answer the DO again, so the type
// is asked for at once, and once only.
TEST(TelnetParserTest, MidCallTheTerminalTypeIsAskedAtOnce) {
  TelnetParser p;
  EXPECT_EQ(B({kIac, kWill, kOptEcho, kIac, kWill, kOptSga, kIac, kDo, kOptTtype, kIac, kDo, kOptNaws, kIac, kSb,
               kOptTtype, kTtypeSend, kIac, kSe}),
            p.Start(true));
  EXPECT_EQ("", FeedAll(p, B({kIac, kWill, kOptTtype})).answers) << "not asked a second time";
  FeedAll(p, B({kIac, kSb, kOptTtype, kTtypeIs, 'v', 't', '1', '0', '0', kIac, kSe}));
  EXPECT_EQ(p.Client().type, "vt100");
}

TEST(TelnetParserTest, EscapeDoubles255) {
  const uint8_t out[] = {'a', 255, 'b', 255, 255};
  std::string wire;
  TelnetParser::Escape(out, sizeof out, wire);
  EXPECT_EQ(B({'a', 255, 255, 'b', 255, 255, 255, 255}), wire);
}

}  // namespace
}  // namespace plat
