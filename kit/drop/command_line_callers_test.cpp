#include "kit/drop/command_line_callers.h"
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/door_start.h"
#include "kit/drop/test_fixture.h"

namespace {

using droptest::DropTest;

class CommandLineCallersTest : public DropTest {
 protected:
  void TearDown() override {
    DoorParams.clear();
    DropTest::TearDown();
  }
};

TEST_F(CommandLineCallersTest, LineASwitches) {
  struct {
    const char* name;
    std::vector<std::string> params;
    int32_t baud;
    uint8_t port;
    int16_t minutes;
    const char* first;
    const char* last;
    uint16_t level;
    int16_t maxTime;
    int16_t graphics;
    bool local;
  } cases[] = {
      {"all switches", {"1", "-B2400", "-P1", "-T45", "-Njohn_smith", "-S20", "-M30", "-G1"},
       2400, 2, 45, "JOHN", "SMITH", 20, 30, 3, false},
      {"slashes and repeats", {"/b300", "-B9600", "/P0", "-nJOHN", "-g2", "junk", "-Xyz"},
       9600, 1, 10, "JOHN", "", 50, 0, 3, false},
      {"-G0 and a negative -G", {"-B2400", "-P0", "-G-2"}, 2400, 1, 10, "", "", 50, 0, -2, false},
      {"rate 0 is local", {"-B0", "-P0"}, 0, 1, 10, "", "", 50, 0, 0, true},
      {"no port is local", {"-B2400"}, 2400, 0, 10, "", "", 50, 0, 0, true},
      {"not a number is 0", {"-Bfast", "-P1"}, 0, 2, 10, "", "", 50, 0, 0, true},
      {"name with more underscores", {"-B2400", "-P0", "-NMARY_ANN_SMITH"}, 2400, 1, 10, "MARY", "ANN_SMITH", 50,
       0, 0, false},
  };
  for (const auto& c : cases) {
    Session.TimeLeft = 10;
    Session.ComPort = 0;
    Session.MaxTime = 0;
    Session.Graphics = 0;
    Session.UserFirstName.clear();
    Session.UserLastName.clear();
    DoorParams = c.params;
    DoorReadCallerDataOf(kBbsLineA);
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.ComPort, c.port) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.AccessLevel, c.level) << c.name;
    EXPECT_EQ(Session.MaxTime, c.maxTime) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
  }
}

TEST_F(CommandLineCallersTest, LineAWithoutAUsableRate) {
  for (std::vector<std::string> params : {std::vector<std::string>{"-P1", "-T20"}, {"-B-5"}, {"B2400"}}) {
    screen.ClrScr();
    display.beeps = 0;
    DoorParams = params;
    EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsLineA); }), 0) << params[0];
    EXPECT_TRUE(Shows("Invalid / Missing -B value\n")) << Screen();
    EXPECT_EQ(display.beeps, 1);
  }
}

TEST_F(CommandLineCallersTest, LineBPositions) {
  struct {
    const char* name;
    std::vector<std::string> params;
    uint8_t port;
    int32_t baud;
    int16_t minutes;
    int16_t maxTime;
    bool local;
  } cases[] = {
      {"all four", {"1", "2400", "45", "30", "ignored"}, 1, 2400, 45, 30, false},
      {"two", {"2", "19200"}, 2, 19200, 10, 0, false},
      {"port 0 is local", {"0", "2400"}, 0, 2400, 10, 0, true},
      {"rate 0 is local", {"1", "0", "60"}, 1, 0, 60, 0, true},
      {"hex", {"$2", "$960"}, 2, 2400, 10, 0, false},
  };
  for (const auto& c : cases) {
    Session.TimeLeft = 10;
    Session.MaxTime = 0;
    Session.AccessLevel = 0;
    DoorParams = c.params;
    DoorReadCallerDataOf(kBbsLineB);
    EXPECT_EQ(Session.ComPort, c.port) << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
    EXPECT_EQ(Session.MaxTime, c.maxTime) << c.name;
    EXPECT_EQ(Session.AccessLevel, 50) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
  }
}

TEST_F(CommandLineCallersTest, LineBWithoutAUsableRate) {
  for (std::vector<std::string> params : {std::vector<std::string>{"1"}, {"1", "-2400"}, {}}) {
    screen.ClrScr();
    display.beeps = 0;
    DoorParams = params;
    EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsLineB); }), 0) << params.size();
    EXPECT_TRUE(Shows("Invalid baud rate specified\n")) << Screen();
    EXPECT_EQ(display.beeps, 1);
  }
}

}  // namespace
