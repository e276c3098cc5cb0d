// INFO.BBS, CALLINFO.BBS in both layouts and GTUSER.BBS.
#include <gtest/gtest.h>

#include "kit/drop/callinfo.h"
#include "kit/drop/bbs_types.h"
#include "kit/drop/gtuser.h"
#include "kit/drop/info_bbs.h"
#include "kit/drop/test_fixture.h"

namespace {

using droptest::DosLines;
using droptest::DropTest;

class TextLayoutTest : public DropTest {};

TEST_F(TextLayoutTest, InfoBbs) {
  struct {
    const char* name;
    std::vector<std::string> lines;
    int32_t baud;
    bool local;
    int16_t graphics;
  } cases[] = {
      {"remote ansi", {"John Van Dyke", "2400", "2", "50", "FALSE", "x", "45", "TRUE"}, 2400, false, 3},
      {"local in any case", {"John Van Dyke", "0", "2", "50", "true", "x", "45", "TRUE"}, 0, true, 3},
      {"ansi must read TRUE", {"John Van Dyke", "2400", "2", "50", "FALSE", "x", "45", "true"}, 2400, false, 1},
      {"whole rate above 32767", {"John Van Dyke", "57600", "2", "50", "FALSE", "x", "45", "TRUE"}, 57600, false, 3},
  };
  for (const auto& c : cases) {
    Write("INFO.BBS", DosLines(c.lines));
    DoorReadCallerDataOf(kBbsPhoenix);
    EXPECT_EQ(Session.UserFirstName, "John") << c.name;
    EXPECT_EQ(Session.UserLastName, "Van Dyke") << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.ComPort, 2) << c.name;
    EXPECT_EQ(Session.AccessLevel, 50) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.TimeLeft, 45) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
  }
  Remove("INFO.BBS");
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsPhoenix); }), 0);
  EXPECT_TRUE(Shows("Error in opening \"info.bbs\"\n"));
  EXPECT_EQ(display.beeps, 2);
}

// Lines 1..31 of CALLINFO.BBS with the used ones filled in.
std::string Callinfo(const std::string& rate2, const std::string& color, const std::string& remote,
                     const std::string& port, const std::string& rate31) {
  std::vector<std::string> l(31, "x");
  l[0] = "JOHN SMITH";
  l[1] = rate2;
  l[3] = "30";
  l[4] = "45";
  l[5] = color;
  l[27] = remote;
  l[28] = port;
  l[30] = rate31;
  return DosLines(l);
}

TEST_F(TextLayoutTest, CallinfoWildcat) {
  struct {
    const char* name;
    std::string file;
    int16_t graphics;
    bool local;
    uint8_t port;
    int32_t baud;
  } cases[] = {
      {"remote colour", Callinfo("3", "COLOR", "REMOTE", "COM2", "9600"), 3, false, 2, 9600},
      {"any case", Callinfo("3", "color", "remote", "COM1", "2400"), 3, false, 1, 2400},
      {"mono local", Callinfo("3", "MONO", "LOCAL", "COM1", "0"), 1, true, 1, 0},
      {"semicolon is not remote here", Callinfo("3", "MONO", "REMOTE;", "COM1", "2400"), 1, true, 1, 2400},
      {"whole rate above 32767", Callinfo("3", "COLOR", "REMOTE", "COM1", "38400"), 3, false, 1, 38400},
  };
  for (const auto& c : cases) {
    Write("CALLINFO.BBS", c.file);
    DoorReadCallerDataOf(kBbsWildcat);
    EXPECT_EQ(Session.UserFirstName, "JOHN") << c.name;
    EXPECT_EQ(Session.UserLastName, "SMITH") << c.name;
    EXPECT_EQ(Session.AccessLevel, 30) << c.name;
    EXPECT_EQ(Session.TimeLeft, 45) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.ComPort, c.port) << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
  }
}

TEST_F(TextLayoutTest, CallinfoGenesis) {
  struct {
    const char* name;
    std::string file;
    int32_t baud;
    bool local;
  } cases[] = {
      {"code 0", Callinfo("0", "COLOR", "REMOTE;", "COM2", "9600"), 2400, false},
      {"code 1", Callinfo("1", "COLOR", "remote;", "COM2", "9600"), 300, false},
      {"code 2", Callinfo("2", "COLOR", "REMOTE;", "COM2", "9600"), 1200, false},
      {"code 3", Callinfo("3", "COLOR", "REMOTE;", "COM2", "9600"), 9600, false},
      {"code 4", Callinfo("4", "COLOR", "REMOTE;", "COM2", "9600"), 19200, false},
      {"other code keeps the rate", Callinfo("5", "COLOR", "REMOTE;", "COM2", "9600"), 1234, false},
      {"REMOTE without the semicolon is local", Callinfo("0", "COLOR", "REMOTE", "COM2", "9600"), 2400, true},
  };
  for (const auto& c : cases) {
    Session.CallerBaud = 1234;
    Session.ComPort = 3;  // from COMPORT
    Write("callinfo.bbs", c.file);
    DoorReadCallerDataOf(kBbsGenesis);
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.ComPort, 3) << c.name;
    EXPECT_EQ(Session.Graphics, 3) << c.name;
    EXPECT_EQ(Session.TimeLeft, 45) << c.name;
  }
  Remove("callinfo.bbs");
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsGenesis); }), 0);
  EXPECT_TRUE(Shows("Error in opening \"Callinfo.bbs\"\n"));
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsWildcat); }), 0);
  EXPECT_EQ(display.beeps, 4);
}

TEST_F(TextLayoutTest, GtUser) {
  struct {
    const char* name;
    std::string line;
    uint16_t level;
    const char* first;
    const char* last;
    int32_t baud;
    bool local;
    int16_t graphics;
  } cases[] = {
      {"comma group", "A JOHN SMITH AUSTIN,TX 2400 X ANSI", 65, "JOHN", "SMITH", 2400, false, 3},
      {"place in one word", "B ANN OTHER BOSTON 9600 X ansi", 66, "ANN", "OTHER", 9600, false, 3},
      {"longer comma group", "A JOHN SMITH AUSTIN,TRAVIS,TX 2400 X ANSI", 65, "JOHN", "SMITH", 2400, false, 3},
      {"extra blanks", "  A   JOHN  SMITH  AUSTIN,TX   2400  X  ANSI", 65, "JOHN", "SMITH", 2400, false, 3},
      {"rate 0 is local", "A JOHN SMITH AUSTIN,TX 0 X ANSI", 65, "JOHN", "SMITH", 0, true, 3},
      {"no ANSI keeps graphics", "A JOHN SMITH AUSTIN,TX 2400 X TTY", 65, "JOHN", "SMITH", 2400, false, 0},
      {"whole rate above 32767", "A JOHN SMITH AUSTIN,TX 115200 X ANSI", 65, "JOHN", "SMITH", 115200, false, 3},
      {"line ends early", "A JOHN", 65, "JOHN", "", 0, true, 0},
  };
  for (const auto& c : cases) {
    Session.Graphics = 0;
    Session.LocalMode = false;
    Session.TimeLeft = 10;
    Session.ComPort = 2;
    Write("GTUSER.BBS", c.line + "\r\nsecond line is not read\r\n");
    DoorReadCallerDataOf(kBbsGt);
    EXPECT_EQ(Session.AccessLevel, c.level) << c.name;
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.TimeLeft, 10) << c.name;
    EXPECT_EQ(Session.ComPort, 2) << c.name;
  }
  Remove("GTUSER.BBS");
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsGt); }), 0);
  EXPECT_TRUE(Shows("Error in opening \"GtUser.bbs\"\n"));
}

}  // namespace
