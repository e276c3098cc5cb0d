#include "kit/sysop_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/session.h"
#include "kit/status_line.h"
#include "kit/time_limit.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/timed_fakes.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>* shellLog = nullptr;
fakes::TimedLine* shellLine = nullptr;
std::string sentWhenShellRan;

// A shell that leaves its marks on the local screen model and the cursor.
void RecordingShell() {
  shellLog->push_back("shell");
  if (shellLine) sentWhenShellRan = shellLine->Sent();
  plat::Screen& s = *plat::Dev().screen;
  s.ClrScr();
  s.Write("child output");
  s.SetCursorVisible(false);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SysopShellTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    screen.SetWindow(1, 1, 80, 24);
    plat::Dev().display = &frames;
    shellLog = &log;
    shellLine = nullptr;
    sentWhenShellRan.clear();
    // The sysop has turned the shell on (SYSOPSHELL ON).
    Session.SysopShellOn = true;
  }
  void TearDown() override {
    shellLog = nullptr;
    shellLine = nullptr;
    KitTest::TearDown();
  }
  fakes::TimedLine& UseTimedLine() {
    auto l = std::make_unique<fakes::TimedLine>(clock, &log);
    shellLine = l.get();
    FossilUseLine(std::move(l));
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.ComPort = 1;
    return *shellLine;
  }

  std::vector<std::string> log;
  fakes::FrameDisplay frames{&log};
};

TEST_F(SysopShellTest, LineAndDisplayAreHandedToTheShellAndTakenBack) {
  UseTimedLine();
  Hooks.OnSysopShell = RecordingShell;
  screen.Write("the door's screen");
  Session.IdleCountdown = 3;
  keyboard.Extended(32);  // Alt-D
  keyboard.Type("x");

  EXPECT_EQ(DoorReadKey(), 'x');

  EXPECT_EQ(log, (std::vector<std::string>{"line suspended", "display suspended", "shell",
                                           "display resumed", "line resumed"}));
  EXPECT_EQ(sentWhenShellRan, "\r\nSysop dropping to Dos, please stand-by....\r\n");
  EXPECT_EQ(Row(1), "the door's screen");
  EXPECT_EQ(Row(2), "Sysop dropping to Dos, please stand-by....");
  EXPECT_EQ(screen.WhereY(), 3);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(Session.IdleCountdown, Session.IdleTime);
}

TEST_F(SysopShellTest, LocalSessionHasNoLineToHandOver) {
  Hooks.OnSysopShell = RecordingShell;
  DoorSysopShell();
  EXPECT_EQ(log, (std::vector<std::string>{"display suspended", "shell", "display resumed"}));
}

TEST_F(SysopShellTest, DefaultShellRunsComspecWithNoArguments) {
  fs::path dir = fs::temp_directory_path() / ("sysopshell-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path shell = dir / "shell.sh";
  fs::path out = dir / "ran";
  std::ofstream(shell) << "#!/bin/sh\necho \"$#\" > \"$LUMA_SHELL_OUT\"\n";
  chmod(shell.c_str(), 0755);
  ScopedEnv comspec("COMSPEC", shell.string());
  ScopedEnv marker("LUMA_SHELL_OUT", out.string());
  UseTimedLine();
  keyboard.Extended(32);
  keyboard.Type("x");

  EXPECT_EQ(DoorReadKey(), 'x');

  std::ifstream ran(out);
  std::stringstream text;
  text << ran.rdbuf();
  EXPECT_EQ(text.str(), "0\n");  // started, with an empty argument text
  fs::remove_all(dir);
}

TEST_F(SysopShellTest, MissingCommandInterpreterLeavesTheSessionRunning) {
  ScopedEnv comspec("COMSPEC", "/nonexistent/lumacmd");
  UseTimedLine().At(clock.MonotonicMs() + 1000, "y");
  keyboard.Extended(32);
  EXPECT_EQ(DoorReadKey(), 'y');
  EXPECT_EQ(log.back(), "line resumed");
}

// With the shell off (the default where a BBS started the door) Alt-D is
// taken and does nothing else: no shell, the line and the display stay, the
// caller hears nothing; the sysop reads why on the status line for a few
// seconds, and the next key of either side is the prompt's.
TEST_F(SysopShellTest, AltDStartsNothingWhileTheShellIsOff) {
  fakes::TimedLine& l = UseTimedLine();
  Hooks.OnSysopShell = RecordingShell;
  Session.SysopShellOn = false;
  Session.UserFirstName = "ADA";
  Session.UserLastName = "LOVELACE";
  keyboard.Extended(32);
  keyboard.Type("x");

  EXPECT_EQ(DoorReadKey(), 'x');
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(l.Sent(), "");
  EXPECT_TRUE(Row(25).starts_with("Alt-D: no shell (SYSOPSHELL ON in Lanthorn.Ctl allows it)")) << Row(25);

  // A second later the notice is still up; after its seconds the status
  // line is the caller's name again.
  clock.Advance(1000);
  DoorTimeCheck();
  EXPECT_NE(Row(25).find("SYSOPSHELL"), std::string::npos);
  clock.Advance(kNoticeSeconds * 1000);
  DoorTimeCheck();
  EXPECT_EQ(Row(25).find("SYSOPSHELL"), std::string::npos) << Row(25);
  EXPECT_TRUE(Row(25).starts_with("ADA LOVELACE ")) << Row(25);
  l.At(clock.MonotonicMs(), "y");
  EXPECT_EQ(DoorReadKey(), 'y');
  EXPECT_EQ(log, std::vector<std::string>{});
}

}  // namespace
