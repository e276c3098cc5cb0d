#include "kit/sysop_keys.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/input.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"
#include "platform/line_signals.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/timed_fakes.h"

namespace {

// The caller's terminal as far as chat needs it: the bytes sent, with the
// colour sequences taken out, drawn on a screen of the same kind.
plat::Screen CallerScreen(const std::string& sent) {
  plat::Screen remote(25);
  remote.Write(std::regex_replace(sent, std::regex("\x1b\\[[0-9;]*m"), ""));
  return remote;
}

class SysopKeysTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    screen.SetWindow(1, 1, 80, 24);
    plat::Dev().display = &frames;
    plat::Present(true);  // the next change is always shown
    Session.UserFirstName = "JOHN";
    Session.UserLastName = "SMITH";
    Session.NodeNumber = 1;
  }
  // A caller whose bytes come at set moments.
  fakes::TimedLine& UseTimedLine() {
    auto l = std::make_unique<fakes::TimedLine>(clock);
    timedLine = l.get();
    FossilUseLine(std::move(l));
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.ComPort = 1;
    return *timedLine;
  }
  void Colours(bool on) {
    Session.Graphics = on ? 3 : 1;
    Session.AnsiColors = on;
    Session.ColorScreen = true;
  }

  fakes::FrameDisplay frames;
  fakes::TimedLine* timedLine = nullptr;
};

TEST_F(SysopKeysTest, ChatMovesAWordPastColumn75ToTheNextLineOnBothScreens) {
  struct Case {
    std::string typed;
    std::string row3, row4;
  } cases[] = {
      // The word after the last blank moves whole.
      {std::string(69, 'x') + " hello", std::string(69, 'x'), "hello"},
      // No blank on the line: it breaks where it is, after column 75.
      {std::string(80, 'y'), std::string(75, 'y'), "yyyyy"},
      // A backspace shortens the pending word before it moves.
      {std::string(66, 'x') + " abcd\befghijk", std::string(66, 'x'), "abcefghijk"},
      // A return starts a fresh line with no wrap column.
      {"one two\r" + std::string(78, 'z'), "one two", std::string(75, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    UseLine();
    screen.ClrScr();
    keyboard.Type(c.typed);
    keyboard.Press(27);
    DoorChat();
    EXPECT_EQ(Row(2), "Chat mode enabled. ESC exits.");
    EXPECT_EQ(Row(3), c.row3);
    EXPECT_EQ(Row(4).substr(0, c.row4.size()), c.row4);
    plat::Screen remote = CallerScreen(line->Sent());
    for (int y = 1; y <= 6; ++y) EXPECT_EQ(remote.RowText(y), Row(y)) << "row " << y;
  }
}

TEST_F(SysopKeysTest, ChatColoursEachSideAndEndsOnTheCallersEscape) {
  for (bool colours : {true, false}) {
    SCOPED_TRACE(colours ? "ANSI colours" : "no colours");
    Colours(colours);
    screen.ClrScr();
    screen.TextColor(7);
    fakes::TimedKeyboard keys(clock);
    plat::Dev().keyboard = &keys;
    int64_t t = clock.MonotonicMs();
    keys.ExtendedAt(t, 46);  // Alt-C
    UseTimedLine().At(t + 500, "ab");
    keys.At(t + 1500, "cd");
    timedLine->At(t + 2500, "\x1b");
    keys.At(t + 4000, "k");

    EXPECT_EQ(DoorReadKey(), 'k');  // the prompt goes on waiting after chat

    std::string want = colours ? "\r\n\x1b[1;31mChat mode enabled. ESC exits.\r\n\x1b[1;34m"
                                 "\x1b[1;33mab\x1b[1;34mcd\x1b[1;33m"
                                 "\x1b[1;31mChat mode disabled.\r\n\x1b[0;37m"
                               : "\r\nChat mode enabled. ESC exits.\r\nabcd"
                                 "Chat mode disabled.\r\n";
    EXPECT_EQ(timedLine->Sent(), want);
    EXPECT_EQ(Row(3), "abcdChat mode disabled.");  // the ESC itself is not echoed
    if (colours) {
      EXPECT_EQ(screen.At(1, 2).attr, 0x0C);
      EXPECT_EQ(screen.At(1, 3).attr, 0x0E);
      EXPECT_EQ(screen.At(2, 3).attr, 0x0E);
      EXPECT_EQ(screen.At(3, 3).attr, 0x09);
      EXPECT_EQ(screen.At(4, 3).attr, 0x09);
      EXPECT_EQ(Session.CurrentForeground, 7);
    } else {
      EXPECT_EQ(screen.At(1, 3).attr, 0x07);
      EXPECT_EQ(screen.At(3, 3).attr, 0x07);
    }
  }
}

TEST_F(SysopKeysTest, LongChatIsNotPaged) {
  UseLine();
  Session.PagingOn = true;
  Session.LineCount = 20;
  keyboard.Type(std::string(75 * 6, 'q'));  // six line breaks by wrapping
  keyboard.Press(27);
  DoorChat();
  EXPECT_EQ(line->Sent().find("<More>"), std::string::npos);
  EXPECT_TRUE(Session.PagingOn);
  // Every q typed was shown: none went to a pause.
  std::string sent = line->Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 'q'), 75 * 6);
}

TEST_F(SysopKeysTest, SystemInfoShowsTheSessionLocallyUntilALocalKey) {
  UseLine();
  Session.CallerBaud = 38400;
  Session.Graphics = 3;
  Session.AccessLevel = 65535;
  Session.TimeLeft = 60;
  screen.GotoXY(3, 5);
  screen.Write("the door's screen");
  keyboard.Extended(72);
  keyboard.Extended(72);
  keyboard.Extended(72);
  keyboard.Extended(23);  // Alt-I
  keyboard.Extended(59);  // F1 closes it; neither half reaches the door
  keyboard.Type("x");

  EXPECT_EQ(DoorReadKey(), 'x');

  const std::vector<std::string> info = {
      "",
      "- Current system information -",
      "",
      "    Baud rate: 38400",
      "        Local: FALSE",
      "     Graphics: 3",
      "    Time left: 60",
      "     Com Port: 1",
      "         User: JOHN SMITH",
      " Access level: 65535",
      "  Time-credit: 6",
      "    Time-left: 66",
      "  Node number: 1",
      "",
      "  - - - Hit any key - - -",
  };
  bool shown = false;
  for (const auto& f : frames.frames)
    shown = shown || std::equal(info.begin(), info.end(), f.begin());
  EXPECT_TRUE(shown);
  EXPECT_EQ(line->Sent().rfind("\r\nSysop using system, please stand-by....\r\n", 0), 0u);
  EXPECT_GE(line->flushes, 1);  // the notice is out while the screen waits
  // The door's screen is back as it was before the notice, cursor and all.
  EXPECT_EQ(Row(5), "  the door's screen");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(screen.WhereY(), 5);
  EXPECT_EQ(screen.WhereX(), 20);
}

// After the sysop's local screens the caller's page is given back as the
// door had drawn it: everything the caller received, drawn on a terminal
// of its own, is the door's page cell by cell, colours and cursor too.
TEST_F(SysopKeysTest, LocalScreensGiveTheCallersPageBack) {
  for (int scan : {35, 23}) {  // Alt-H, Alt-I
    SCOPED_TRACE(scan);
    fakes::FakeLine& l = UseLine();
    Colours(true);
    Session.LocalAnsi = true;
    Session.PagingOn = false;
    AnsiReset();
    DoorClearScreen();
    for (int y = 1; y <= 22; ++y) {
      DoorSetColor(y % 16);
      DoorSetBackground(y % 8);
      DoorWriteLn(" file " + std::to_string(y) + std::string(y * 3, '#'));
    }
    DoorSetColor(14);
    DoorSetBackground(1);
    DoorGotoXY(1, 23);
    DoorWrite(std::string(80, '='));  // a full legend row
    DoorGotoXY(1, 24);
    DoorWrite(std::string(79, '-'));
    DoorSetColor(7);
    DoorSetBackground(0);
    DoorGotoXY(12, 9);
    std::vector<plat::Cell> page;
    for (int y = 1; y <= 24; ++y)
      for (int x = 1; x <= 80; ++x) page.push_back(screen.At(x, y));
    keyboard.Extended(scan);
    keyboard.Type("k");  // closes the sysop's screen
    keyboard.Type("x");
    EXPECT_EQ(DoorReadKey(), 'x');
    ASSERT_NE(l.Sent().find("Sysop using system, please stand-by...."), std::string::npos);
    std::string sent = l.Sent();
    // The caller's terminal: the same interpreter on a cleared screen.
    screen.ClrScr();
    AnsiReset();
    AnsiLocalWrite(sent);
    for (int y = 1; y <= 24; ++y)
      for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(screen.At(x, y), page[(y - 1) * 80 + x - 1]) << "column " << x << " row " << y;
    EXPECT_EQ(screen.WhereX(), 12);
    EXPECT_EQ(screen.WhereY(), 9);
    FossilDeinit();
  }
}

TEST_F(SysopKeysTest, HelpScreenWaitsForTheSysopNotTheCaller) {
  fakes::TimedKeyboard keys(clock);
  plat::Dev().keyboard = &keys;
  int64_t t = clock.MonotonicMs();
  keys.ExtendedAt(t, 35);  // Alt-H
  UseTimedLine().At(t + 1000, "z");
  keys.At(t + 3000, "q");

  EXPECT_EQ(DoorReadKey(), 'z');
  EXPECT_GE(clock.MonotonicMs() - t, 3000);
  EXPECT_TRUE(frames.Showed(1, "                     - - - Lanthorn Help - - -"));
  EXPECT_TRUE(frames.Showed(3, "             ALT-I  System info        ALT-C  Forced chat mode"));
  EXPECT_TRUE(frames.Showed(4, "             UP-ARR Time limit + 2     DN-ARR Time limit - 2"));
  EXPECT_TRUE(frames.Showed(5, "             ALT-D  Drop to DOS        ALT-H  Help"));
  EXPECT_TRUE(frames.Showed(6, "                        ALT-F  Toggle Filter"));
  EXPECT_TRUE(frames.Showed(20, "                       - Any key to continue -"));
  EXPECT_EQ(timedLine->Sent().rfind("\r\nSysop using system, please stand-by....\r\n", 0), 0u);
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(20), "");
}

// A caller's line that hangs up at a moment: the carrier goes, or the BBS
// sends the door SIGHUP.
class HangsUpAt : public fakes::FakeLine {
 public:
  HangsUpAt(fakes::FakeClock& clock, int64_t at, bool signal) : clock_(clock), at_(at), signal_(signal) {}
  bool Carrier() override {
    if (clock_.MonotonicMs() < at_) return true;
    if (!signal_) return false;
    if (!raised_) raise(SIGHUP);
    raised_ = true;
    return true;
  }

 private:
  fakes::FakeClock& clock_;
  int64_t at_;
  bool signal_;
  bool raised_ = false;
};

// A caller who hangs up while the sysop reads one of the local screens
// ends the session then, not at the sysop's next key a minute later.
TEST_F(SysopKeysTest, HangUpDuringALocalScreenEndsTheSession) {
  plat::InstallLineSignals();
  struct Case {
    const char* name;
    int scan;
    bool signal;
    int row;
    const char* title;  // the local screen that was up
  } cases[] = {
      {"system information, carrier lost", 23, false, 2, "- Current system information -"},
      {"help, carrier lost", 35, false, 1, "                     - - - Lanthorn Help - - -"},
      {"system information, hang-up signal", 23, true, 2, "- Current system information -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.ClrScr();
    fakes::TimedKeyboard keys(clock);
    plat::Dev().keyboard = &keys;
    int64_t t = clock.MonotonicMs();
    keys.ExtendedAt(t, c.scan);
    keys.At(t + 60000, "x");
    auto line = std::make_unique<HangsUpAt>(clock, t + 2000, c.signal);
    HangsUpAt& caller = *line;
    FossilUseLine(std::move(line));
    Session.LocalMode = false;
    Session.FossilActive = true;
    int code = -1;
    try {
      DoorReadKey();
    } catch (const plat::HaltRequest& h) {
      code = h.code;
    }
    plat::ClearHangup();
    EXPECT_EQ(code, 0);
    EXPECT_LT(clock.MonotonicMs() - t, 3000);
    EXPECT_TRUE(Session.CarrierLost);
    EXPECT_TRUE(frames.Showed(c.row, c.title));
    EXPECT_NE(caller.Sent().find("Sysop using system, please stand-by...."), std::string::npos);
  }
}

}  // namespace
