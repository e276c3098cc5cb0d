#include "kit/door_start.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kit/config_report.h"
#include "kit/default_hooks.h"
#include "kit/drop/bbs_types.h"
#include "kit/fossil.h"
#include "kit/kit_config.h"
#include "kit/line_life.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a folder of its own with the kit configuration it writes.
class DoorStartTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    DoorSessionClear();
    DoorKitInit();
    Session.ScreenLines = 25;
    dir_ = fs::temp_directory_path() / ("luma-start-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    KitTest::TearDown();
  }
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

  // Runs DoorStart with args; returns the exit code of a Halt, or -1.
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
  std::string Screen() const {
    std::string all;
    for (int y = 1; y <= 25; ++y) all += Row(y) + "\n";
    return all;
  }

  fs::path dir_, old_;
};

TEST_F(DoorStartTest, LocalModeAsksForTheName) {
  WriteFile("Lanthorn.Ctl", "SYSOPFIRST Ann\n");
  keyboard.Type("john van dyke\r");
  EXPECT_EQ(Start({"/L"}), -1);
  EXPECT_EQ(Session.UserFirstName, "JOHN");
  EXPECT_EQ(Session.UserLastName, "VAN DYKE");
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.Graphics, 3);
  EXPECT_TRUE(Session.AnsiColors);
  EXPECT_EQ(Session.AccessLevel, 1024);
  EXPECT_EQ(Session.TimeLeft, 120);
  EXPECT_NE(Screen().find("Please enter your full name:\n>john van dyke\n"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("Lanthorn Version R2.72S; 12-01-90"), std::string::npos);
  EXPECT_EQ(plat::ExitProcedure, DoorExitHandler);
}

TEST_F(DoorStartTest, SysopFastLogonAndTheNodeVariant) {
  WriteFile("Lanthorn.Ctl", "SYSOPFIRST Ann\nSYSOPLAST Other\n");
  WriteFile("Lanthor0.Ctl", "SYSOPFIRST Zed\nSYSOPLAST Node\n");
  EXPECT_EQ(Start({"3", "/s"}), -1);
  EXPECT_EQ(Session.NodeNumber, 0);  // local mode resets the node
  EXPECT_EQ(Session.UserFirstName, "ZED");
  EXPECT_NE(Screen().find("Sysop Fast-Logon. Assuming user name of : Zed Node"), std::string::npos);
}

TEST_F(DoorStartTest, MaintenanceModeReadsNoConfiguration) {
  EXPECT_EQ(Start({"/X"}), -1);
  EXPECT_EQ(Session.UserFirstName, "SYSTEM");
  EXPECT_EQ(Session.UserLastName, "MAINT");
  EXPECT_EQ(Session.NormalForeground, 0);
  EXPECT_EQ(Session.NormalBackground, 0);
  EXPECT_EQ(Session.TimeLeft, 120);
}

TEST_F(DoorStartTest, HelpAndRestartEnd) {
  EXPECT_EQ(Start({"x", "/?"}), 0);
  EXPECT_NE(Screen().find("   Lanthorn -=- Command Line options\n\n       /L - Local mode\n"
                          "       /M - Maintenance (optional)\n       /S - Sysop Fast-Logon\n"),
            std::string::npos);
  WriteFile("Lanthorn.Ctl", "\n");
  EXPECT_EQ(Start({"Reload"}), 0);
  EXPECT_NE(Screen().find("/R is an invalid command -- Door Stopped"), std::string::npos);
  EXPECT_EQ(display.beeps, 2);
}

TEST_F(DoorStartTest, ConfigurationFailures) {
  // Bells ring on the local console; the text stays.
  EXPECT_EQ(Start({"/L"}), 0);
  EXPECT_NE(Screen().find("Configuration file, Lanthorn.Ctl, is missing!\n"), std::string::npos) << Screen();
  EXPECT_EQ(display.beeps, 6);

  struct {
    const char* line;
  } bad[] = {{"BBSTYPE opus17x"}, {"BBSTYPE OPUS17X"}, {"STATUS on"}, {"CHARSET latin1"},
           {"EMULATEBAUD fast"}, {"EMULATEBAUD -300"}, {"EMULATEBAUD"},
           {"MUSICINTRO ESC"}, {"MUSICINTRO"}, {"TERMINAL xterm"}, {"TERMINAL"}};
  for (const auto& b : bad) {
    WriteFile("Lanthorn.Ctl", std::string(b.line) + "\n");
    screen.ClrScr();
    display.beeps = 0;
    EXPECT_EQ(Start({"/L"}), 0) << b.line;
    EXPECT_NE(Screen().find("\nInvalid Parameter, " + std::string(b.line) + "\n\n"), std::string::npos)
        << Screen();
    EXPECT_EQ(display.beeps, 6);
  }
  WriteFile("Lanthorn.Ctl", "SYSOPFIRST A\n");
  EXPECT_EQ(Start({"1"}), 255);
  EXPECT_NE(Screen().find("^G^GInvalid BBS Software type"), std::string::npos);
}

TEST_F(DoorStartTest, KeywordTable) {
  WriteFile("Lanthorn.Ctl",
            "quiet\n"
            "COMPORT 2\nBAUD 38400\nMONO\nBBSNAME  My  Board  \nBBSPATH C:\\BBS\n"
            "BBSTYPE OPUS17x\nSTATUS OFF\nMAXTIME 30\nMINTIME 0\nIDLETIME $3C\n"
            "FOREGROUND 14\nBACKGROUND 1\nPROMPTCOLOR 12\nREMAPFORE 4 12\nREMAPFORE 4 16\n"
            "REMAPBACK 8 1\nFILTERALLOW\n25EXIT\nNOTIME late.txt\nSWAPFILENAME SWAP#.DAT\n"
            "COMDEVICE telnet:5\nCHARSET utf8\nEMULATEBAUD 115200\n; a comment\n\n");
  keyboard.Type("\r");
  EXPECT_EQ(Start({"/L"}), -1);
  EXPECT_TRUE(Session.Quiet);
  EXPECT_EQ(Session.ComPort, 2);
  EXPECT_EQ(Session.LockedBaud, 38400);
  EXPECT_EQ(Session.EmulateBaud, 115200);
  EXPECT_FALSE(Session.ColorScreen);
  EXPECT_EQ(Session.BbsName, "My  Board");
  EXPECT_EQ(Session.BbsPath, "C:\\BBS\\");
  EXPECT_EQ(Session.BbsType, kBbsOpus);
  EXPECT_FALSE(Session.StatusLineOn);
  EXPECT_EQ(Session.MaxTime, 30);
  EXPECT_EQ(Session.MinTime, 0);
  EXPECT_EQ(Session.IdleTime, 60);
  EXPECT_EQ(Session.NormalForeground, 14);
  EXPECT_EQ(Session.NormalBackground, 1);
  EXPECT_EQ(Session.PromptColors[0], 12);
  EXPECT_EQ(Session.PromptColors[1], 7);
  EXPECT_EQ(Session.ForegroundRemap[4], 12);
  EXPECT_EQ(Session.BackgroundRemap[7], 7);
  EXPECT_TRUE(Session.FilterAllowed);
  EXPECT_TRUE(Session.Restore25OnExit);
  EXPECT_EQ(Session.TimeOutFile, "");  // DoorStart empties it; the door's configuration sets it
  // The node's number goes in for "#" once the door knows its node.
  EXPECT_EQ(Session.SwapFileName, (fs::current_path() / "SWAP#.DAT").string());
  EXPECT_EQ(Session.ComDevice, "telnet:5");
  EXPECT_TRUE(Session.Utf8Caller);
}

TEST_F(DoorStartTest, TerminalFamilyIsAutomaticUnlessTheConfigurationNamesOne) {
  struct {
    const char* config;
    TerminalFamily family;
    bool vt;
  } cases[] = {
      {"SYSOPFIRST A\n", TerminalFamily::kAuto, false},
      {"TERMINAL VT\n", TerminalFamily::kVt, true},
      {"terminal bbs\n", TerminalFamily::kBbs, false},
      {"TERMINAL VT\nTERMINAL auto\n", TerminalFamily::kAuto, false},
  };
  for (const auto& c : cases) {
    WriteFile("Lanthorn.Ctl", c.config);
    keyboard.Type("\r");
    EXPECT_EQ(Start({"/L"}), -1) << c.config;
    EXPECT_EQ(Session.Terminal, c.family) << c.config;
    EXPECT_EQ(Session.VtCaller, c.vt) << c.config;
    EXPECT_FALSE(Session.CharsetChosen) << c.config;
  }
  WriteFile("Lanthorn.Ctl", "CHARSET CP437\n");
  keyboard.Type("\r");
  EXPECT_EQ(Start({"/L"}), -1);
  EXPECT_TRUE(Session.CharsetChosen);
}

TEST_F(DoorStartTest, IceColoursAreOnUnlessTheConfigurationTurnsThemOff) {
  struct {
    const char* config;
    bool on;
  } cases[] = {
      {"SYSOPFIRST A\n", true},
      {"ICECOLORS OFF\n", false},
      {"icecolors off\n", false},
      {"ICECOLORS OFF\nICECOLORS ON\n", true},
  };
  for (const auto& c : cases) {
    WriteFile("Lanthorn.Ctl", c.config);
    keyboard.Type("\r");
    EXPECT_EQ(Start({"/L"}), -1) << c.config;
    EXPECT_EQ(Session.IceColors, c.on) << c.config;
  }
  WriteFile("Lanthorn.Ctl", "ICECOLORS maybe\n");
  EXPECT_EQ(Start({"/L"}), 0);
  EXPECT_NE(Screen().find("\nInvalid Parameter, ICECOLORS maybe\n"), std::string::npos) << Screen();
}

// Alt-D's shell is the sysop's only where the sysop says so: a session a
// BBS started has it off unless Lanthorn.Ctl turns it on, one the sysop
// started locally has it on unless Lanthorn.Ctl turns it off.
TEST_F(DoorStartTest, SysopShellIsOffUnlessTurnedOnOrLocal) {
  const std::vector<std::string> bbs = {"1", "-B0", "-NAda_Lovelace"};  // LINE-A, local by its rate
  struct {
    std::vector<std::string> args;
    const char* config;
    bool on;
  } cases[] = {
      {bbs, "", false},
      {bbs, "SYSOPSHELL ON\n", true},
      {bbs, "sysopshell on\n", true},
      {bbs, "SYSOPSHELL ON\nSYSOPSHELL OFF\n", false},
      {{"/L"}, "", true},
      {{"/S"}, "", true},
      {{"/L"}, "SYSOPSHELL OFF\n", false},
      {{"/S"}, "SYSOPSHELL Off\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.args[0] << " with \"" << c.config << "\"");
    WriteFile("Lanthorn.Ctl", std::string("BBSTYPE LINE-A\n") + c.config);
    if (c.args[0] == "/L") keyboard.Type("ada\r");  // the name it asks for
    EXPECT_EQ(Start(c.args), -1) << Screen();
    EXPECT_EQ(Session.SysopShellOn, c.on);
    screen.ClrScr();
  }
  WriteFile("Lanthorn.Ctl", "SYSOPSHELL yes\n");
  EXPECT_EQ(Start({"/L"}), 0);
  EXPECT_NE(Screen().find("\nInvalid Parameter, SYSOPSHELL yes\n"), std::string::npos) << Screen();
}

TEST_F(DoorStartTest, MusicIntroducer) {
  struct {
    const char* value;
    MusicIntro intro;
  } cases[] = {{"BAR", MusicIntro::kBar}, {"n", MusicIntro::kN}, {"Off", MusicIntro::kOff}, {"M", MusicIntro::kAsFile}};
  for (const auto& c : cases) {
    WriteFile("Lanthorn.Ctl", std::string("MUSICINTRO ") + c.value + "\n");
    keyboard.Type("\r");
    Session.TuneIntro = MusicIntro::kN;
    EXPECT_EQ(Start({"/L"}), -1) << c.value;
    EXPECT_EQ(Session.TuneIntro, c.intro) << c.value;
  }
}

// The door's word on the node (one door per node) comes before the caller's
// line is opened, in every mode: a door refused there has sent nothing on
// the line, and read nothing from it.
bool lineOpenAtNodeKnown = false;
int nodeKnownCalls = 0;
bool refuseNode = false;
void NodeKnown() {
  ++nodeKnownCalls;
  lineOpenAtNodeKnown = FossilLine() != nullptr || Session.FossilActive;
  if (refuseNode) plat::Halt(252);
}

TEST_F(DoorStartTest, TheNodeIsKnownBeforeTheLineOpens) {
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  WriteFile("DOOR.SYS", "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nAda Lovelace\r\nLondon\r\n"
                        "555\r\n555\r\nSECRET\r\n100\r\n5\r\n01/01/90\r\n3600\r\n60\r\nGR\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {"caller", {"3"}, false},
      {"caller refused", {"3"}, true},
      {"local", {"/L"}, false},
      {"local refused", {"/L"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorKitInit();
    Hooks.OnNodeKnown = NodeKnown;
    nodeKnownCalls = 0;
    lineOpenAtNodeKnown = true;
    refuseNode = c.refused;
    WriteFile("Lanthorn.Ctl", "BBSTYPE WC3.0\nBBSPATH .\\\nCOMDEVICE socket:" + std::to_string(pair[1]) + "\n");
    keyboard.Type("Ada\r");
    EXPECT_EQ(Start(c.args), c.refused ? 252 : -1);
    EXPECT_EQ(nodeKnownCalls, 1);
    EXPECT_FALSE(lineOpenAtNodeKnown);
    if (c.args[0] == "3") {
      EXPECT_EQ(Session.NodeNumber, 3);
    }
    bool opened = FossilLine() != nullptr;
    EXPECT_EQ(opened, c.args[0] == "3" && !c.refused);
    if (opened) {
      DoorWrite("x");
      FossilFlush();
    }
    char got[64];
    ssize_t n = recv(pair[0], got, sizeof got, MSG_DONTWAIT);
    EXPECT_EQ(n > 0, opened) << "bytes on the line";
    FossilClose();
    FossilDeinit();
    Session.FossilActive = false;
  }
  close(pair[0]);
  close(pair[1]);
}

TEST(KitConfigVariant, ReplacesTheCharacterBeforeTheDot) {
  EXPECT_EQ(KitConfigVariant("Lanthorn.Ctl", 3), "Lanthor3.Ctl");
  EXPECT_EQ(KitConfigVariant("Lanthorn.Ctl", 0), "Lanthor0.Ctl");
  EXPECT_EQ(KitConfigVariant("NODOT", 3), "");
  EXPECT_EQ(KitConfigVariant(".ctl", 3), "");
}

}  // namespace

namespace {

// The sysop's check reads the node's kit file line by line: each value the
// kit would stop on and each keyword it does not know, with its line;
// comment lines and blank lines are no problem, and nothing stops.
TEST_F(DoorStartTest, CheckReportsKitProblemsByLine) {
  WriteFile("Lanthorn.Ctl", "BBSTYPE WC3.0\n");
  WriteFile("Lanthor2.Ctl",
            "; node 2's own settings\n"  // 1
            "BBSTYPE door32\n"           // 2
            "\n"                         // 3
            "COLOUR\n"                   // 4
            "  ; an indented comment\n"  // 5
            "STATUS on\r\n"              // 6
            "IDLETIME 300\n");           // 7
  Session.NodeNumber = 2;
  ConfigCheckBegin();
  DoorReadKitConfig("Lanthorn.Ctl");
  std::vector<ConfigProblem> problems = ConfigCheckEnd();
  std::string file = (dir_ / "Lanthor2.Ctl").string();
  std::vector<std::string> got;
  for (const ConfigProblem& p : problems) got.push_back(ConfigProblemText(p));
  EXPECT_EQ(got, (std::vector<std::string>{
                     file + ":2: Invalid Parameter, BBSTYPE door32",
                     file + ":4: unknown keyword COLOUR (the line is ignored)",
                     file + ":6: Invalid Parameter, STATUS on",
                 }));
  EXPECT_EQ(Session.IdleTime, 300);  // the lines after a bad one were read
  // A node with neither file: the missing file, and no stop.
  fs::remove("Lanthorn.Ctl");
  Session.NodeNumber = 4;
  ConfigCheckBegin();
  DoorReadKitConfig("Lanthorn.Ctl");
  problems = ConfigCheckEnd();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(ConfigProblemText(problems[0]),
            (dir_ / "Lanthorn.Ctl").string() + ": the kit configuration file is missing (and so is Lanthor4.Ctl)");
}

// A door that stops on its kit file logs the file and line where the
// door's configuration names its log, beside the kit's own message.
TEST_F(DoorStartTest, KitStopIsLoggedWithItsFileAndLine) {
  WriteFile("Lanthorn.Ctl", "SYSOPFIRST Ann\nBBSTYPE Wildcat!\n");
  std::string log = (dir_ / "stop.log").string();
  static std::string logName;
  logName = log;
  OpenLogForConfigStop = [] { DoorLogOpen(logName); };
  EXPECT_EQ(Start({"1"}), 0);
  OpenLogForConfigStop = nullptr;
  DoorLogClose();
  EXPECT_NE(Screen().find("\nInvalid Parameter, BBSTYPE Wildcat!\n"), std::string::npos) << Screen();
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find(" node 1 configuration error: " + (dir_ / "Lanthorn.Ctl").string() +
                      ":2: Invalid Parameter, BBSTYPE Wildcat!\n"),
            std::string::npos)
      << text;
}

}  // namespace
