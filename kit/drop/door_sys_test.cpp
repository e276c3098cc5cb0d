#include "kit/drop/door_sys.h"
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/drop/test_fixture.h"

namespace {

using droptest::DosLines;
using droptest::DropTest;

class DoorSysTest : public DropTest {};

std::string DoorSys(const std::string& port, const std::string& rate, const std::string& name,
                    const std::string& graphics) {
  return DosLines({port, rate, "8", "1", rate, "Y", "Y", "Y", "Y", name, "Austin, TX", "512 555-1212",
                   "512 555-1313", "SECRET", "110", "12", "04/01/91", "2700", "45", graphics, "23",
                   "Y", "1,2,3", "7", "12/31/99", "14", "Y", "0", "0", "0", "2048"});
}

TEST_F(DoorSysTest, Layout) {
  struct {
    const char* name;
    std::string file;
    uint8_t port;
    int32_t baud;
    bool local;
    const char* first;
    const char* last;
    int16_t graphics;
  } cases[] = {
      {"remote, gr", DoorSys("COM2:", "38400", "John Van Dyke", "GR"), 2, 38400, false, "John", "Van Dyke", 3},
      {"gr in lower case", DoorSys("COM1:", "2400", "Ann", "gr"), 1, 2400, false, "Ann", "", 3},
      {"ng", DoorSys("COM1:", "2400", "Ann", "NG"), 1, 2400, false, "Ann", "", 1},
      {"COM0 is local", DoorSys("COM0:", "2400", "Ann", "GR"), 0, 2400, true, "Ann", "", 3},
      {"rate 0 is local", DoorSys("COM1:", "0", "Ann", "GR"), 1, 0, true, "Ann", "", 3},
  };
  for (const auto& c : cases) {
    Session.LocalMode = true;
    Write("door.sys", c.file);
    DoorReadCallerDataOf(kBbsDoorSys);
    EXPECT_EQ(Session.ComPort, c.port) << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.AccessLevel, 110) << c.name;
    EXPECT_EQ(Session.TimeLeft, 45) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
  }
}

TEST_F(DoorSysTest, LargeNumbersAreHeldNeverWrapped) {
  struct {
    const char* minutes;  // line 19
    const char* level;    // line 15
    int16_t timeLeft;
    uint16_t access;
  } cases[] = {
      {"99999999", "255", 32767, 255},
      {"32768", "65536", 32767, 65535},
      {"32767", "99999999999", 32767, 65535},
      {"-99999999", "-1", -32768, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "Ann Other",
                                      "Here", "1", "2", "X", c.level, "3", "01/01/26", "0", c.minutes, "GR"};
    Write("DOOR.SYS", DosLines(lines));
    DoorReadCallerDataOf(kBbsDoorSys);
    EXPECT_EQ(Session.TimeLeft, c.timeLeft) << c.minutes;
    EXPECT_EQ(Session.AccessLevel, c.access) << c.level;
  }
}

TEST_F(DoorSysTest, ShortFileAndMissingFile) {
  Write("DOOR.SYS", DosLines({"COM1:", "2400", "8", "1", "2400"}));
  DoorReadCallerDataOf(kBbsDoorSys);
  EXPECT_EQ(Session.UserFirstName, "");
  EXPECT_EQ(Session.AccessLevel, 0);
  EXPECT_EQ(Session.TimeLeft, 0);
  EXPECT_EQ(Session.Graphics, 1);

  Remove("DOOR.SYS");
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsDoorSys); }), 0);
  EXPECT_TRUE(Shows("Error in opening \"DOOR.SYS\"\n"));
  EXPECT_EQ(display.beeps, 2);
}

}  // namespace
