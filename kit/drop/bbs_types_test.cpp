// Caller mode from the start: the reader BbsType names, then DoorStart's
// own steps around it (the summary, MAXTIME, MINTIME).
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/com_port_info.h"
#include "kit/door_start.h"
#include "kit/drop/test_fixture.h"

namespace {

using droptest::DosLines;
using droptest::DropTest;

class CallerModeTest : public DropTest {
 protected:
  void TearDown() override {
    DoorParams.clear();
    DropTest::TearDown();
  }
  int Start(std::vector<std::string> args) {
    args.insert(args.begin(), "lumadex");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    try {
      DoorStart("Lanthorn.Ctl", static_cast<int>(argv.size()), argv.data());
      return -1;
    } catch (const plat::HaltRequest& h) {
      return h.code;
    }
  }
  std::string DoorSys(const std::string& port, const std::string& minutes) {
    return DosLines({port, "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "john smith", "Austin", "", "", "",
                     "110", "", "", "", minutes, "GR"});
  }
};

TEST_F(CallerModeTest, EveryTypeReachesItsReader) {
  // Each reader says which file it could not open.
  struct {
    uint8_t type;
    const char* message;
  } cases[] = {
      {kBbsPcb12, "Can't read system file PCBOARD.SYS"}, {kBbsWwiv, "Error in opening \"Chain.txt\""},
      {kBbsQuick, "Can't open DORINFO1.DEF"},           {kBbsRbbs, "Can't open DORINFO4.DEF"},
      {kBbsPhoenix, "Error in opening \"info.bbs\""},   {kBbsWildcat, "Error in opening \"Callinfo.bbs\""},
      {kBbsOpus, "Can't open system file "},                      {kBbsGt, "Error in opening \"GtUser.bbs\""},
      {kBbsRa, "Can't open DORINFO4.DEF"},              {kBbsGenesis, "Error in opening \"Callinfo.bbs\""},
      {kBbsDoorSys, "Error in opening \"DOOR.SYS\""},  {kBbsDoor32, "Error in opening \"DOOR32.SYS\""},
      {kBbsLineA, "Invalid / Missing -B value"},        {kBbsLineB, "Invalid baud rate specified"},
      {3, "^G^GInvalid BBS Software type"},             {17, "^G^GInvalid BBS Software type"},
  };
  for (const auto& c : cases) {
    screen.ClrScr();
    Session.BbsType = c.type;
    Session.NodeNumber = 4;
    int code = Run(DoorReadCallerData);
    EXPECT_EQ(code, c.type == 3 || c.type == 17 ? 255 : 0) << int(c.type);
    EXPECT_TRUE(Shows(c.message)) << int(c.type) << Screen();
  }
  Session.BbsType = kBbsPcb14;
  EXPECT_EQ(Run(DoorReadCallerData), 2);
}

TEST_F(CallerModeTest, DoorSysSummaryAndMaxTime) {
  Write("Lanthorn.Ctl", "BBSTYPE WC3.0\nBBSPATH " + (dir_ / "sbbs" / "node1").string() + "/\nMAXTIME 30\n");
  Write("sbbs/node1/door.sys", DoorSys("COM0:", "45"));
  EXPECT_EQ(Start({"1"}), -1);
  EXPECT_EQ(Session.TimeLeft, 30);
  EXPECT_TRUE(Shows("\nCom port information\n"
                    "    Baud rate: 38400\n"
                    "        Local: TRUE\n"
                    "     Graphics: 3\n"
                    "    Time left: 30\n"
                    "     Com Port: 0\n"
                    "         User: john smith\n"
                    " Access level: 110\n\n"))
      << Screen();
  EXPECT_EQ(Session.UserFirstName, "JOHN");
  EXPECT_TRUE(Session.LocalAnsi);
}

// The refusal goes out on the caller's line, so the caller learns why the
// door ended at once.
TEST_F(CallerModeTest, MinTimeRefusesTheCaller) {
  Write("Lanthorn.Ctl", "BBSTYPE WC3.0\nMINTIME 5\n");
  Write("DOOR.SYS", DoorSys("COM1:", "4"));
  fakes::FakeLine& caller = UseLine();
  Session.FossilActive = false;
  EXPECT_EQ(Start({"1"}), 0);
  EXPECT_TRUE(Shows("    Time left: 4\n")) << Screen();
  EXPECT_TRUE(Shows("You don't have enough time left to use this door")) << Screen();
  EXPECT_TRUE(Session.FossilActive);
  EXPECT_NE(caller.Sent().find("You don't have enough time left to use this door\r\n"), std::string::npos)
      << caller.Sent();
}

TEST_F(CallerModeTest, LineAFromTheCommandLine) {
  Write("Lanthorn.Ctl", "BBSTYPE LINE-A\n");
  EXPECT_EQ(Start({"-B0", "-T200", "-M60", "-Nann_other", "-G5"}), -1);
  EXPECT_EQ(Session.TimeLeft, 60);
  EXPECT_EQ(Session.Graphics, 3);
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.UserLastName, "OTHER");
}

TEST_F(CallerModeTest, ComPortInfoShowsTheAccessLevelUnsigned) {
  Session.CallerBaud = 115200;
  Session.LocalMode = false;
  Session.Graphics = 1;
  Session.TimeLeft = -3;
  Session.ComPort = 2;
  Session.UserFirstName = "A";
  Session.UserLastName = "";
  Session.AccessLevel = 65535;
  DoorShowComPortInfo();
  EXPECT_TRUE(Shows("    Baud rate: 115200\n        Local: FALSE\n     Graphics: 1\n    Time left: -3\n"
                    "     Com Port: 2\n         User: A\n Access level: 65535\n"))
      << Screen();
}

}  // namespace

TEST(BbsTypeTable, WordsAndTheFileEachTypeReads) {
  struct {
    const char* word;
    uint8_t type;
    int node;
    const char* file;
  } cases[] = {
      {"LINE-A", kBbsLineA, 3, ""},           {"LINE-B", kBbsLineB, 3, ""},
      {"QUICK", kBbsQuick, 3, "DORINFO1.DEF"}, {"RBBS", kBbsRbbs, 3, "DORINFO3.DEF"},
      {"RA", kBbsRa, 12, "DORINFO12.DEF"},     {"OPUS17x", kBbsOpus, 3, "LASTUS02.DAT"},
      {"WC3.0", kBbsDoorSys, 3, "DOOR.SYS"},   {"GAP", kBbsDoorSys, 3, "DOOR.SYS"},
      {"PCB14", kBbsPcb14, 3, "pcboard.sys"},  {"DOOR32", kBbsDoor32, 3, "door32.sys"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BbsTypeNamed(c.word), c.type) << c.word;
    EXPECT_EQ(BbsTypeDropFile(c.type, c.node), c.file) << c.word;
  }
  // Words are compared exactly; 3 and unknown numbers have no row.
  EXPECT_EQ(BbsTypeNamed("opus17x"), kBbsNone);
  EXPECT_EQ(BbsTypeNamed("DOOR"), kBbsNone);
  EXPECT_EQ(BbsTypeDropFile(3, 1), "");
  EXPECT_EQ(BbsTypeDropFile(17, 1), "");
}
