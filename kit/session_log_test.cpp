#include "kit/session_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "kit/default_hooks.h"
#include "kit/drop/bbs_types.h"
#include "kit/drop/test_fixture.h"
#include "kit/input.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"

namespace {

namespace fs = std::filesystem;

class SessionLogTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    char tmpl[] = "/tmp/luma-slog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* old = getenv("LANTHORN_DRIVES");
    if (old) savedDrives_ = old;
    setenv("LANTHORN_DRIVES", ("D=" + dir_).c_str(), 1);
    Session.NodeNumber = 3;
    Session.UserFirstName = "ADA";
    Session.UserLastName = "LOVELACE";
    Session.ComDevice = "listen:127.0.0.1:2323";
    Session.CallerBaud = 38400;
    Session.TimeLeft = 45;
    Session.StatusLineOn = false;
    UseLine();
    plat::TimeOfDay t = clock.Now();
    Session.StartTime = {static_cast<uint16_t>(t.hour), static_cast<uint16_t>(t.minute),
                         static_cast<uint16_t>(t.second), 0};
  }
  void TearDown() override {
    DoorLogClose();
    if (savedDrives_.empty()) unsetenv("LANTHORN_DRIVES");
    else setenv("LANTHORN_DRIVES", savedDrives_.c_str(), 1);
    fs::remove_all(dir_);
    KitTest::TearDown();
  }
  std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The event of a line: what follows its time stamp and node.
  static std::string Event(const std::string& line) {
    static const std::regex kStamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d node 3 (.*)$)");
    std::smatch m;
    if (!std::regex_match(line, m, kStamp)) return "unstamped: " + line;
    return m[1];
  }
  std::string dir_;
  std::string savedDrives_;
};

TEST_F(SessionLogTest, HashStandsForTheNodeInDosNamesAndLinuxPaths) {
  fs::create_directory(dir_ + "/Logs");
  struct Case {
    std::string name;
    int node;
    std::string host;
  } cases[] = {
      {"D:\\LOGS\\NODE#.LOG", 3, dir_ + "/Logs/NODE3.LOG"},
      {dir_ + "/Logs/lumadex-#.log", 12, dir_ + "/Logs/lumadex-12.log"},
      {dir_ + "/n#/door#.log", 0, dir_ + "/n0/door0.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoorLogPath(c.name, c.node), c.host) << c.name;
}

// Files are logged by their path on disk from the root: found without
// regard to case, relative names from the door's folder, never DOS's
// upper case and backslashes.
TEST_F(SessionLogTest, FilesAreNamedByTheirPathOnDisk) {
  fs::create_directories(dir_ + "/Art/Valley");
  std::ofstream(dir_ + "/Art/Valley/Valley.ans") << "x";
  std::string cwd = fs::current_path().string();
  struct Case {
    std::string name;
    std::string logged;
  } cases[] = {
      {"D:\\ART\\VALLEY\\VALLEY.ANS", dir_ + "/Art/Valley/Valley.ans"},
      {dir_ + "/ART\\valley/./VALLEY.ANS", dir_ + "/Art/Valley/Valley.ans"},
      {"D:\\ART\\GONE.ANS", dir_ + "/Art/GONE.ANS"},
      {"WORK\\NODE1\\A.ANS", cwd + "/WORK/NODE1/A.ANS"},
      {"Q:\\NOWHERE.ANS", "Q:\\NOWHERE.ANS"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoorLogFileName(c.name), c.logged) << c.name;
}

TEST_F(SessionLogTest, ASessionLeavesStampedLinesFromStartToItsEnd) {
  DoorLogOpen("D:\\door#.log");
  ASSERT_TRUE(DoorLogActive());
  DoorLogSessionStart();
  DoorLog("area 2 entered: Moving pictures");
  DoorLogSysopKey(46);
  DoorLogSysopKey(30);  // Alt-A is nobody's key: not logged
  DoorLogEndReason("carrier lost");
  DoorLogEndReason("run-time error");
  DoorLogSessionEnd(0);
  std::vector<std::string> events;
  for (const std::string& line : Lines(dir_ + "/door3.log")) events.push_back(Event(line));
  EXPECT_EQ(events, (std::vector<std::string>{
                        "session start: caller ADA LOVELACE, line listen:127.0.0.1:2323, rate 38400, "
                        "45 minutes left",
                        "area 2 entered: Moving pictures",
                        "sysop key Alt-C (chat)",
                        "session end: carrier lost",
                    }));
}

// The line logged is the one the door talks on, never a COM port of the
// drop file that is no device here.
TEST_F(SessionLogTest, TheLineLoggedIsTheOneInUse) {
  struct Case {
    const char* comDevice;
    uint8_t comPort;
    bool local;
    const char* line;
  } cases[] = {
      {"", 1, false, "stdio (the drop file says COM1)"},
      {"", 0, false, "stdio"},
      {"/dev/ttyUSB0", 2, false, "/dev/ttyUSB0"},
      {"telnet:5", 1, false, "telnet:5"},
      {"", 1, true, "local"},
  };
  DoorLogOpen("D:\\door#.log");
  for (const Case& c : cases) {
    Session.ComDevice = c.comDevice;
    Session.ComPort = c.comPort;
    Session.LocalMode = c.local;
    DoorLogSessionStart();
  }
  Session.LocalMode = false;
  std::vector<std::string> lines = Lines(dir_ + "/door3.log");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string event = Event(lines[i]);
    size_t from = event.find(", line ") + 7;
    EXPECT_EQ(event.substr(from, event.find(", rate") - from), cases[i].line);
  }
}

TEST_F(SessionLogTest, TheEndSaysWhyTheSessionEnded) {
  struct Case {
    const char* reason;  // given by the kit, or nullptr
    int exitCode;
    const char* logged;
  } cases[] = {
      {nullptr, 0, "session end: quit"},
      {"idle", 0, "session end: idle"},
      {"time limit", 0, "session end: time limit"},
      {nullptr, 255, "session end: halted with exit code 255"},
  };
  DoorLogOpen(dir_ + "/end.log");
  for (const Case& c : cases) {
    if (c.reason) DoorLogEndReason(c.reason);
    DoorLogSessionEnd(c.exitCode);
  }
  std::vector<std::string> lines = Lines(dir_ + "/end.log");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Event(lines[i]), cases[i].logged);
}

// The kit's own ends name themselves: the idle countdown and a lost carrier
// run through the default hooks.
TEST_F(SessionLogTest, TheKitsEndsGiveTheirReason) {
  DoorKitInit();
  DoorLogOpen(dir_ + "/hooks.log");
  struct Case {
    void (*hook)();
    const char* logged;
  } cases[] = {{Hooks.OnIdleTimeout, "session end: idle"},
               {Hooks.OnCarrierLost, "session end: carrier lost"}};
  for (const Case& c : cases) {
    try {
      c.hook();
    } catch (const plat::HaltRequest&) {
    }
    DoorLogSessionEnd(0);
  }
  std::vector<std::string> lines = Lines(dir_ + "/hooks.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Event(lines[0]), cases[0].logged);
  EXPECT_EQ(Event(lines[1]), cases[1].logged);
}

TEST_F(SessionLogTest, ALogThatCannotBeOpenedIsToldLocallyAndNothingIsWritten) {
  DoorLogOpen(dir_ + "/missing/door.log");
  EXPECT_FALSE(DoorLogActive());
  EXPECT_NE(screen.RowText(1).find("Cannot open the log file"), std::string::npos) << screen.RowText(1);
  DoorLogSessionStart();
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

// A log refused for what stands at its name says why on the sysop's screen.
TEST_F(SessionLogTest, ARefusedLogSaysWhyOnTheSysopsScreen) {
  fs::create_symlink(dir_ + "/elsewhere", dir_ + "/node3.log");
  DoorLogOpen(dir_ + "/node#.log");
  EXPECT_FALSE(DoorLogActive());
  std::string shown;
  for (int y = 1; y <= 4; ++y) shown += screen.RowText(y);
  EXPECT_NE(shown.find("Cannot open the log file " + dir_ + "/node#.log (" + dir_ +
                       "/node3.log): it is a symbolic link"),
            std::string::npos)
      << shown;
  DoorLogSessionStart();
  EXPECT_FALSE(fs::exists(dir_ + "/elsewhere"));
}

// A caller's name from the drop file reaches the log as text a sysop's
// terminal shows, never as the sequences it holds (a window title set, the
// screen cleared, a bell), from DOOR.SYS and DOOR32.SYS alike.
class HostileNameLogTest : public droptest::DropTest {
 protected:
  void TearDown() override {
    DoorLogClose();
    DropTest::TearDown();
  }
  std::string Logged() {
    std::ifstream in(dir_ / "node.log", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(HostileNameLogTest, ControlBytesInTheCallersNameAreLoggedEscaped) {
  struct Case {
    std::string name;  // as the drop file holds it
    std::string logged;
  } cases[] = {
      {"Ada\x1B]2;owned\x07\x1B[2J Lovelace", "Ada\\x1B]2;owned\\x07\\x1B[2J Lovelace"},
      {std::string("Ada\0\x1B" "c Lovelace", 15), "Ada\\x00\\x1B" "c Lovelace"},
      {"Ada\x9B" "31m \x7FLovelace\x08\x08", "Ada\\x9B31m \\x7FLovelace\\x08\\x08"},
  };
  struct Drop {
    const char* file;
    void (*reader)();
    std::string (*text)(const std::string& name);
  } drops[] = {
      {"door.sys", [] { DoorReadCallerDataOf(kBbsDoorSys); },
       [](const std::string& name) {
         return droptest::DosLines({"COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", name, "London",
                                    "555", "555", "SECRET", "100", "5", "01/01/90", "3600", "60", "GR"});
       }},
      {"door32.sys", [] { DoorReadCallerDataOf(kBbsDoor32); },
       [](const std::string& name) {
         return droptest::DosLines({"0", "0", "38400", "Harbourmaster 3.20", "17", name, name, "90", "60", "1", "1"});
       }},
  };
  for (const Drop& d : drops) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.file) + ": " + c.logged);
      std::filesystem::remove(dir_ / "node.log");
      Write(d.file, d.text(c.name));
      ASSERT_EQ(Run(d.reader), -1);
      DoorLogOpen((dir_ / "node.log").string());
      ASSERT_TRUE(DoorLogActive());
      DoorLogSessionStart();
      DoorLog("caller typed " + c.name);  // every line, not the start alone
      DoorLogClose();
      std::string log = Logged();
      for (unsigned char b : log)
        ASSERT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F && (b < 0x80 || b >= 0xA0))) << int(b);
      EXPECT_NE(log.find("session start: caller " + c.logged + ", line "), std::string::npos) << log;
      EXPECT_NE(log.find(" caller typed " + c.logged + "\n"), std::string::npos) << log;
      Remove(d.file);
    }
  }
}

}  // namespace
