#include "kit/drop/dorinfo.h"
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/drop/test_fixture.h"

namespace {

using droptest::DosLines;
using droptest::DropTest;

class DorinfoTest : public DropTest {};

std::string Dorinfo(const std::string& port, const std::string& rate, const std::string& first,
                    const std::string& last, const std::string& graphics,
                    const std::string& level = " 20", const std::string& minutes = " 45") {
  return DosLines({"HARBOUR LIGHTS BBS", "ANN", "OTHER", port, rate, "0", first, last,
                   "Austin, TX", graphics, level, minutes});
}

struct Expect {
  int32_t baud;
  uint8_t port;
  bool local;
  const char* first;
  const char* last;
  int16_t graphics;
  uint16_t level;
  int16_t minutes;
};

void Check(const Expect& e, const char* name) {
  EXPECT_EQ(Session.CallerBaud, e.baud) << name;
  EXPECT_EQ(Session.ComPort, e.port) << name;
  EXPECT_EQ(Session.LocalMode, e.local) << name;
  EXPECT_EQ(Session.UserFirstName, e.first) << name;
  EXPECT_EQ(Session.UserLastName, e.last) << name;
  EXPECT_EQ(Session.Graphics, e.graphics) << name;
  EXPECT_EQ(Session.AccessLevel, e.level) << name;
  EXPECT_EQ(Session.TimeLeft, e.minutes) << name;
}

TEST_F(DorinfoTest, Layout) {
  struct {
    const char* name;
    BbsKind flavour;
    std::string file;
    Expect want;
  } cases[] = {
      {"remote caller", kBbsQuick, Dorinfo("COM2", "19200 BAUD,N,8,1", "john", "smith", " 1"),
       {19200, 2, false, "JOHN", "SMITH", 3, 20, 45}},
      {"leading blank before the rate", kBbsRa, Dorinfo("COM1", " 2400 BAUD,N,8,1", "A", "B", "0"),
       {2400, 1, false, "A", "B", 1, 20, 45}},
      {"whole rates above 32767", kBbsRa, Dorinfo("COM1", "115200 BAUD,N,8,1", "A", "B", "0"),
       {115200, 1, false, "A", "B", 1, 20, 45}},
      {"LOCAL rate", kBbsRa, Dorinfo("COM1", "LOCAL", "A", "B", "0"), {0, 1, true, "A", "B", 1, 20, 45}},
      {"0 BAUD", kBbsRa, Dorinfo("COM1", "0 BAUD,N,8,1", "A", "B", "0"), {0, 1, true, "A", "B", 1, 20, 45}},
      {"COM0", kBbsRa, Dorinfo("COM0", "2400 BAUD", "A", "B", "0"), {2400, 0, true, "A", "B", 1, 20, 45}},
      {"rbbs code 1 is 2", kBbsRbbs, Dorinfo("COM1", "2400 BAUD", "A", "B", "1"),
       {2400, 1, false, "A", "B", 2, 20, 45}},
      {"rbbs code 2 is 3", kBbsRbbs, Dorinfo("COM1", "2400 BAUD", "A", "B", "2 "),
       {2400, 1, false, "A", "B", 3, 20, 45}},
      {"rbbs code 0 is 1", kBbsRbbs, Dorinfo("COM1", "2400 BAUD", "A", "B", "0"),
       {2400, 1, false, "A", "B", 1, 20, 45}},
      {"ra code 1 is 3", kBbsRa, Dorinfo("COM1", "2400 BAUD", "A", "B", "1"), {2400, 1, false, "A", "B", 3, 20, 45}},
      {"rbbs code 5 stops at 3", kBbsRbbs, Dorinfo("COM1", "2400 BAUD", "A", "B", "5"),
       {2400, 1, false, "A", "B", 3, 20, 45}},
      {"trimmed numbers", kBbsQuick, Dorinfo("COM1", "2400 BAUD", "A", "B", "1", " 100  ", " 30 "),
       {2400, 1, false, "A", "B", 3, 100, 30}},
      {"sysop rule", kBbsQuick, Dorinfo("COM1", "2400 BAUD", "Sysop", "whoever", "1"),
       {2400, 1, false, "ANN", "OTHER", 3, 20, 45}},
      // ENiGMA and x/84 write the rate alone
      {"the rate alone", kBbsQuick, Dorinfo("COM1", "57600", "A", "B", "2"), {57600, 1, false, "A", "B", 3, 20, 45}},
      {"LOCAL alone", kBbsQuick, Dorinfo("COM1", "LOCAL", "A", "B", "1"), {0, 1, true, "A", "B", 3, 20, 45}},
      {"five lines", kBbsQuick, DosLines({"BBS", "ANN", "OTHER", "COM1", "2400 BAUD"}),
       {2400, 1, false, "", "", 1, 0, 0}},
  };
  for (const auto& c : cases) {
    Session.LocalMode = true;  // the reader decides
    Session.AccessLevel = 7;
    Session.NodeNumber = 2;
    Write(c.flavour == kBbsQuick ? "DORINFO1.DEF" : "DORINFO2.DEF", c.file);
    DoorReadCallerDataOf(c.flavour);
    Check(c.want, c.name);
  }
  EXPECT_EQ(Session.SysopFirstName, "THE");  // the sysop rule leaves the sysop's fields alone
}

TEST_F(DorinfoTest, FileNumberAndMissingFile) {
  Session.NodeNumber = 3;
  Write("dorinfo1.def", Dorinfo("COM1", "2400 BAUD", "QUICK", "ONE", "0"));
  DoorReadCallerDataOf(kBbsQuick);
  EXPECT_EQ(Session.UserFirstName, "QUICK");

  display.beeps = 0;
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsRbbs); }), 0);
  EXPECT_TRUE(Shows("Can't open DORINFO3.DEF\n")) << Screen();
  EXPECT_EQ(display.beeps, 4);

  Session.NodeNumber = 0;
  Session.BbsPath = "bbs/";
  Write("bbs/DORINFO0.DEF", Dorinfo("COM1", "2400 BAUD", "NODE", "ZERO", "0"));
  DoorReadCallerDataOf(kBbsRa);
  EXPECT_EQ(Session.UserFirstName, "NODE");
}

}  // namespace
