#include "kit/terminal_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/caller_client.h"
#include "kit/fossil.h"
#include "kit/session.h"
#include "platform/telnet_parser.h"
#include "tests/fakes/fakes.h"

namespace {

// A telnet caller whose client has answered the door's questions.
class TelnetCaller : public fakes::FakeLine {
 public:
  const plat::TelnetClientInfo* Client() override { return &info; }
  plat::TelnetClientInfo info;
};

class TerminalChoiceTest : public fakes::KitTest {
 protected:
  TelnetCaller& Caller(const std::string& type, int columns, int rows) {
    auto l = std::make_unique<TelnetCaller>();
    TelnetCaller& caller = *l;
    caller.info.typeSettled = true;
    caller.info.type = type;
    caller.info.columns = columns;
    caller.info.rows = rows;
    FossilUseLine(std::move(l));
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.Terminal = TerminalFamily::kAuto;
    return caller;
  }
  // The row of the local screen that tells the sysop what the client said.
  std::string ToldRow() const {
    for (int y = 1; y <= 25; ++y)
      if (Row(y).find("Caller's terminal: ") != std::string::npos) return Row(y);
    return "";
  }
};

// Whatever window a client claims, the end prompt and the VT form get a row
// a screen has: no window (0), one too small to hold a prompt under a
// picture, and one no screen has.
TEST_F(TerminalChoiceTest, TheCallersRowsAreOnesAScreenHas) {
  struct Case {
    int columns, rows, expect;
  } cases[] = {
      {80, 25, 25}, {132, 50, 50}, {80, 2, 2}, {0, 0, 25}, {1, 1, 25}, {80, 1, 25}, {65535, 65535, 255}, {80, 256, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Caller("ANSI", c.columns, c.rows);
    DoorChooseTerminal();
    EXPECT_EQ(DoorCallerRows(), c.expect);
  }
}

// The terminal type is the client's own text: its control bytes reach the
// sysop's screen as ^[ and the like, moving no cursor and clearing nothing,
// while the family is still told from the name.
TEST_F(TerminalChoiceTest, ATerminalTypeWithControlBytesIsShownForWhatItIs) {
  Caller("xterm\x1b[2J\x1b[1;1H\x07", 80, 25);
  DoorChooseTerminal();
  std::string told = ToldRow();
  EXPECT_NE(told.find("Caller's terminal: xterm^[[2J^[[1;1H^G, VT-style"), std::string::npos) << told;
  EXPECT_TRUE(Session.VtCaller);
}

}  // namespace
