#include "kit/drop/lastus.h"
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/drop/test_fixture.h"

namespace {

using droptest::DropTest;
using droptest::Record;

Record Lastus(std::string_view name, uint8_t level, uint16_t flags, uint16_t rate, uint16_t port,
              int16_t minutes) {
  Record r(1083);
  r.Text(0, name).Byte(138, level).Word(146, flags).Word(1024, rate).Word(1026, port);
  r.Word(1030, static_cast<uint16_t>(minutes));
  return r;
}

TEST(LastusFileName, NodeToFileNumber) {
  EXPECT_EQ(LastusFileName(0), "LASTUS00.DAT");
  EXPECT_EQ(LastusFileName(1), "LASTUS00.DAT");
  EXPECT_EQ(LastusFileName(3), "LASTUS02.DAT");
  EXPECT_EQ(LastusFileName(9), "LASTUS08.DAT");
  EXPECT_EQ(LastusFileName(12), "LASTUS11.DAT");
}

class LastusTest : public DropTest {};

TEST_F(LastusTest, Layout) {
  struct {
    const char* name;
    Record record;
    const char* first;
    const char* last;
    uint16_t level;
    int16_t graphics;
    int32_t baud;
    uint8_t port;
    bool local;
    int16_t minutes;
  } cases[] = {
      {"remote ansi", Lastus("John Van Dyke", 200, 32 | 1, 9600, 0, 45), "John", "Van Dyke", 200, 3, 9600, 1, false, 45},
      {"no ansi, port 2", Lastus("Ann", 10, 1, 2400, 1, -5), "Ann", "", 10, 1, 2400, 2, false, -5},
      {"whole unsigned rate", Lastus("A B", 10, 32, 57600, 3, 45), "A", "B", 10, 3, 57600, 4, false, 45},
      {"rate 0 is local", Lastus("A B", 10, 32, 0, 1, 45), "A", "B", 10, 3, 0, 0, true, 45},
      {"port 254 is local", Lastus("A B", 10, 32, 2400, 254, 45), "A", "B", 10, 3, 0, 0, true, 45},
      {"port 65535 is local", Lastus("A B", 10, 32, 2400, 65535, 45), "A", "B", 10, 3, 0, 0, true, 45},
      {"low byte of the port", Lastus("A B", 10, 32, 2400, 0x0102, 45), "A", "B", 10, 3, 2400, 3, false, 45},
  };
  for (const auto& c : cases) {
    Session.NodeNumber = 3;
    Session.LocalMode = !c.local;
    Write("lastus02.dat", c.record.bytes);
    DoorReadCallerDataOf(kBbsOpus);
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.AccessLevel, c.level) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.ComPort, c.port) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
  }
}

TEST_F(LastusTest, MissingAndShortFiles) {
  Session.NodeNumber = 1;
  Session.BbsPath = "/no/such/opus/";
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsOpus); }), 0);
  EXPECT_TRUE(Shows("Can't open system file /no/such/opus/LASTUS00.DAT\n")) << Screen();
  EXPECT_EQ(display.beeps, 6);

  Session.BbsPath.clear();
  screen.ClrScr();
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsOpus); }), 0);
  EXPECT_TRUE(Shows("Can't open system file " + dir_.string() + "/LASTUS00.DAT\n")) << Screen();

  Write("LASTUS00.DAT", std::string(1082, '\0'));
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsOpus); }), 100);
}

}  // namespace
