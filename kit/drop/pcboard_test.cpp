#include "kit/drop/pcboard.h"
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/drop/test_fixture.h"

namespace {

using droptest::DropTest;
using droptest::Record;
using Mbf = std::array<uint8_t, 4>;

// Singles in Microsoft binary format, byte 0 first.
constexpr Mbf kZero = {0x00, 0x00, 0x00, 0x00};
constexpr Mbf kHalf = {0x00, 0x00, 0x00, 0x80};      // 0.5
constexpr Mbf k29_5 = {0x00, 0x00, 0x6C, 0x85};      // 29.5
constexpr Mbf k600 = {0x00, 0x00, 0x16, 0x8A};       // 600
constexpr Mbf kMinus600 = {0x00, 0x00, 0x96, 0x8A};  // -600
constexpr Mbf k2700 = {0x00, 0xC0, 0x28, 0x8C};      // 2700
constexpr Mbf k2700_5 = {0x00, 0xC8, 0x28, 0x8C};    // 2700.5
constexpr Mbf k2730 = {0x00, 0xA0, 0x2A, 0x8C};      // 2730
constexpr Mbf k18000 = {0x00, 0xA0, 0x0C, 0x8F};     // 18000

std::string Bytes(const Mbf& m) { return std::string(m.begin(), m.end()); }

TEST(MbfSingle, Values) {
  struct {
    Mbf bytes;
    double value;
  } cases[] = {
      {kZero, 0},   {{0x12, 0x34, 0x56, 0x00}, 0}, {kHalf, 0.5},     {k29_5, 29.5},   {k600, 600},
      {kMinus600, -600}, {k2700, 2700},             {k2700_5, 2700.5}, {k2730, 2730}, {k18000, 18000},
      {{0x00, 0x00, 0x00, 0x81}, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MbfSingle(Bytes(c.bytes)), c.value) << c.value;
}

Record Pcb12(char rate, std::string_view name, char graphics, Mbf a, Mbf b = kZero, Mbf c = kZero) {
  Record r(128);
  r.Field(0, "-1", 2).Byte(10, rate).Field(14, name, 25).Byte(57, graphics);
  r.Bytes(72, {a[0], a[1], a[2], a[3]}).Bytes(76, {b[0], b[1], b[2], b[3]}).Bytes(80, {c[0], c[1], c[2], c[3]});
  return r;
}

class PcbSys12Test : public DropTest {};

TEST_F(PcbSys12Test, Layout) {
  struct {
    const char* name;
    Record record;
    int32_t baud;
    bool local;
    const char* first;
    const char* last;
    int16_t graphics;
    int16_t minutes;
  } cases[] = {
      {"name run together", Pcb12('2', "JOHN VAN DYKE", '1', k2700), 2400, false, "JOHN", "VANDYKE", 3, 45},
      {"local", Pcb12('L', "sysop", '0', k2700), 300, true, "SYSOP", "", 1, 45},
      {"9600", Pcb12('9', "ann  other", 'Y', k2700), 9600, false, "ANN", "OTHER", 3, 45},
      {"1200", Pcb12('1', "A B", '0', k2700), 1200, false, "A", "B", 1, 45},
      {"4800", Pcb12('4', "A B", '0', k2700), 4800, false, "A", "B", 1, 45},
      {"other rate characters", Pcb12('3', "A B", '0', k2700), 300, false, "A", "B", 1, 45},
      {"zero byte ends the first name", Pcb12('2', std::string("JOHN\0SMITH", 10), '0', k2700), 2400, false,
       "JOHN", "SMITH", 1, 45},
      {"A + B - C", Pcb12('2', "A", '0', k2700, k600, k600), 2400, false, "A", "", 1, 45},
      {"nearest minute", Pcb12('2', "A", '0', k2730), 2400, false, "A", "", 1, 46},
      {"each value truncated first", Pcb12('2', "A", '0', k29_5, kHalf), 2400, false, "A", "", 1, 0},
      {"fractions", Pcb12('2', "A", '0', k2700_5, k2700_5), 2400, false, "A", "", 1, 90},
      {"negative result gives 0", Pcb12('2', "A", '0', kZero, kZero, k600), 2400, false, "A", "", 1, 0},
      {"negative value", Pcb12('2', "A", '0', k2700, kMinus600), 2400, false, "A", "", 1, 35},
      {"300 minutes give 255", Pcb12('2', "A", '0', k18000), 2400, false, "A", "", 1, 255},
  };
  for (const auto& c : cases) {
    Session.AccessLevel = 99;
    Session.LocalMode = true;
    Session.ComPort = 3;  // from COMPORT
    Write("PCBOARD.SYS", c.record.bytes);
    DoorReadCallerDataOf(kBbsPcb12);
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
    EXPECT_EQ(Session.AccessLevel, 0) << c.name;
    EXPECT_EQ(Session.ComPort, 3) << c.name;
  }
}

TEST_F(PcbSys12Test, MissingAndShortFiles) {
  Session.BbsPath = "PCB/";
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsPcb12); }), 0);
  EXPECT_TRUE(Shows("Can't read system file PCB/PCBOARD.SYS\n")) << Screen();
  EXPECT_EQ(display.beeps, 6);

  Write("pcb/pcboard.sys", std::string(127, ' '));
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsPcb12); }), 100);
  EXPECT_NE(droptest::Reports().find("Runtime error 100"), std::string::npos);
}

Record Pcb14(char graphics, std::string_view rate, std::string_view first, std::string_view full,
             int16_t minutes, char port) {
  Record r(128);
  r.Field(0, "-1", 2).Byte(11, graphics).Field(18, rate, 4).Field(25, first, 15).Field(84, full, 25);
  r.Word(109, static_cast<uint16_t>(minutes)).Byte(125, port);
  return r;
}

class PcbSys14Test : public DropTest {};

TEST_F(PcbSys14Test, Layout) {
  struct {
    const char* name;
    Record record;
    int32_t baud;
    bool local;
    const char* first;
    const char* last;
    int16_t graphics;
    int16_t minutes;
    uint8_t port;
  } cases[] = {
      {"1920 is 19200", Pcb14('Y', "1920", "john", "john smith", 45, '2'), 19200, false, "JOHN", "SMITH", 3, 45, 2},
      {"3840 is 38400", Pcb14('N', "3840", "A", "A B", 45, '1'), 38400, false, "A", "B", 1, 45, 1},
      {"2400", Pcb14('y', "2400", "A", "A B", 45, '1'), 2400, false, "A", "B", 1, 45, 1},
      {"a padded rate", Pcb14('Y', "300", "A", "A B", 45, '1'), 300, false, "A", "B", 3, 45, 1},
      {"local, one-word name", Pcb14('Y', "Local", "SYSOP", "SYSOP", 45, '1'), 0, true, "SYSOP", "", 3, 45, 1},
      {"a name that fills the field", Pcb14('Y', "2400", "A", std::string(25, 'Q'), 45, '1'), 2400, false, "A",
       "QQQQQQQQQQQQQQQQQQQQ", 3, 45, 1},
      {"port 0 is local", Pcb14('Y', "2400", "A", "A B", 45, '0'), 2400, true, "A", "B", 3, 45, 0},
      {"last name after the first blank", Pcb14('Y', "2400", "JOHN", "JOHN VAN DYKE", -3, '1'), 2400, false,
       "JOHN", "VAN DYKE", 3, -3, 1},
      {"last name cut to 20", Pcb14('Y', "2400", "A", "A BCDEFGHIJKLMNOPQRSTUVWXYZ", 45, '1'), 2400, false,
       "A", "BCDEFGHIJKLMNOPQRSTU", 3, 45, 1},
  };
  for (const auto& c : cases) {
    Session.AccessLevel = 0;
    Write("PCBOARD.SYS", c.record.bytes);
    DoorReadCallerDataOf(kBbsPcb14);
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
    EXPECT_EQ(Session.ComPort, c.port) << c.name;
    EXPECT_EQ(Session.AccessLevel, 50) << c.name;
  }
}

TEST_F(PcbSys14Test, MissingAndShortFilesAreRunTimeErrors) {
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsPcb14); }), 2);
  EXPECT_NE(droptest::Reports().find("Runtime error 2: File not found (pcboard.sys)"), std::string::npos)
      << droptest::Reports();
  Write("pcboard.sys", std::string(100, ' '));
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsPcb14); }), 100);
}

}  // namespace
