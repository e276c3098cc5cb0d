#include "kit/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/input.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/time_left.h"
#include "kit/time_limit.h"
#include "tests/fakes/fakes.h"

namespace {

class StatusLineTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    UseLine();
    Session.UserFirstName = "JOHN";
    Session.UserLastName = "SMITH";
    Session.DoorName = "Lumadex";
    Session.NodeNumber = 1;
    Session.StatusRedraw = true;
    Session.StatusLineOn = true;
    // As DoorStart leaves it with a caller: the door's window above the line.
    screen.SetWindow(1, 1, 80, 24);
    StartNow();
  }
  void StartNow() {
    plat::TimeOfDay t = clock.Now();
    Session.StartTime = {static_cast<uint16_t>(t.hour), static_cast<uint16_t>(t.minute),
                         static_cast<uint16_t>(t.second), 0};
    Session.LastSecond = static_cast<uint16_t>(t.second);
  }
  // The clock's text: columns 70 on.
  std::string Clock() const {
    std::string row = Row(Session.ScreenLines);
    return row.size() >= 70 ? row.substr(69) : "";
  }
  std::string Filter() const { return Row(Session.ScreenLines).substr(63, 5); }
  void NextSecond() {
    clock.Advance(1000);
    DoorTimeCheck();
  }
};

// Row text with each piece at its 1-based column.
std::string Layout(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(StatusLineTest, FullLineLeavesTheDoorsWindowCursorAndColoursAlone) {
  screen.GotoXY(5, 7);
  Session.ColorScreen = true;
  DoorLocalColor(14);
  DoorLocalBackground(1);
  screen.SetCursorVisible(false);
  uint8_t attr = screen.Attr();

  DoorUpdateStatusLine();

  EXPECT_EQ(Row(25), Layout({{1, "JOHN SMITH"}, {32, "Lumadex - Node 1"}, {70, "60:00"}}));
  for (int x = 1; x <= 80; ++x) ASSERT_EQ(screen.At(x, 25).attr, 0x70) << "column " << x;
  EXPECT_FALSE(Session.StatusRedraw);
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 24);
  EXPECT_EQ(screen.WhereX(), 5);
  EXPECT_EQ(screen.WhereY(), 7);
  EXPECT_EQ(screen.Attr(), attr);
  EXPECT_EQ(Session.LocalForeground, 14);
  EXPECT_EQ(Session.LocalBackground, 1);
  EXPECT_FALSE(screen.CursorVisible());
  screen.Write("x");
  EXPECT_EQ(screen.At(5, 7).ch, 'x');
}

TEST_F(StatusLineTest, DoorNameAndNodeAreCentredOnColumn40) {
  struct Case {
    std::string doorName;
    int node, column;
  } cases[] = {{"Lanthorn", 1, 32}, {"Lumadex", 1, 32}, {"X", 0, 35}, {std::string(40, 'D'), 9, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doorName);
    Session.DoorName = c.doorName;
    Session.NodeNumber = static_cast<uint8_t>(c.node);
    DoorRedrawStatusLine();
    std::string t = c.doorName + " - Node " + std::to_string(c.node);
    EXPECT_EQ(Row(25).substr(c.column - 1, t.size()), t);
    EXPECT_EQ(Row(25)[c.column - 2], ' ');
  }
}

TEST_F(StatusLineTest, ClockShowsMinutesAndSecondsLeft) {
  struct Case {
    int startH, startM, startS, timeLeft, credit, nowH, nowM, nowS;
    std::string shown;
  } cases[] = {
      {12, 0, 0, 10, 0, 12, 1, 20, "8:40"},   {12, 0, 0, 10, 0, 12, 2, 0, "8:00"},
      {23, 50, 0, 30, 0, 0, 5, 30, "14:30"},  {12, 0, 0, 1, 0, 12, 3, 20, "0:00"},
      {12, 0, 0, 10, -12, 12, 0, 0, "0:00"},  {12, 0, 0, 10, 4, 12, 0, 1, "13:59"},
      {12, 0, 0, 1000, 0, 12, 0, 0, "1000:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    clock.SetTime(c.startH, c.startM, c.startS);
    StartNow();
    Session.TimeLeft = static_cast<int16_t>(c.timeLeft);
    Session.TimeCredit = static_cast<int16_t>(c.credit);
    clock.SetTime(c.nowH, c.nowM, c.nowS);
    DoorRedrawStatusLine();
    EXPECT_EQ(Clock(), c.shown);
  }
}

TEST_F(StatusLineTest, ClockCountsDownEverySecondAndOnlyItIsRedrawn) {
  Session.TimeLeft = 10;
  DoorUpdateStatusLine();
  EXPECT_EQ(Clock(), "10:00");
  screen.Set(1, 25, {'Z', 0x70});
  NextSecond();
  EXPECT_EQ(Clock(), "9:59");  // the three blanks wiped the longer text
  NextSecond();
  EXPECT_EQ(Clock(), "9:58");
  EXPECT_EQ(screen.At(1, 25).ch, 'Z');
  DoorRedrawStatusLine();
  EXPECT_EQ(screen.At(1, 25).ch, 'J');
}

TEST_F(StatusLineTest, TwoSysopUpPressesAddFourMinutes) {
  Session.TimeLeft = 10;
  DoorUpdateStatusLine();
  EXPECT_EQ(Clock(), "10:00");
  keyboard.Extended(72);
  keyboard.Extended(72);
  keyboard.Type("x");
  EXPECT_EQ(DoorReadKey(), 'x');
  EXPECT_EQ(DoorMinutesLeft(), 14);
  NextSecond();
  EXPECT_EQ(Clock(), "13:59");
}

TEST_F(StatusLineTest, FilterIndicatorFollowsTheToggle) {
  DoorUpdateStatusLine();
  EXPECT_EQ(Row(25).size(), 74u);  // nothing at 64 without FILTERALLOW
  EXPECT_EQ(Filter(), "     ");

  Session.FilterAllowed = true;
  DoorRedrawStatusLine();
  EXPECT_EQ(Filter(), "F-OFF");
  // Alt-F at a line prompt: the line gets nothing, the indicator changes
  // at the next update.
  keyboard.Type("ab");
  keyboard.Extended(33);
  keyboard.Type("c\r");
  EXPECT_EQ(DoorReadLine(), "abc");
  EXPECT_EQ(Filter(), "F-OFF");
  NextSecond();
  EXPECT_EQ(Filter(), "F-ON ");
  EXPECT_TRUE(Session.FilterShown);
  // A full redraw while the filter is on ends on F-ON again.
  DoorRedrawStatusLine();
  EXPECT_EQ(Filter(), "F-ON ");
  Session.FilterOn = false;
  NextSecond();
  EXPECT_EQ(Filter(), "F-OFF");
  EXPECT_FALSE(Session.FilterShown);
}

TEST_F(StatusLineTest, LongNamesNeverScrollTheScreen) {
  Session.UserFirstName = std::string(40, 'A');
  Session.UserLastName = std::string(40, 'B');
  screen.GotoXY(1, 1);
  screen.Write("top line");
  DoorUpdateStatusLine();
  EXPECT_EQ(screen.At(80, 25).ch, 'B');
  // The clock's blanks reach column 80 too.
  Session.TimeLeft = 10000;
  DoorUpdateStatusLine();
  EXPECT_EQ(Clock(), "10000:00");
  EXPECT_EQ(Row(1), "top line");
  EXPECT_EQ(Row(24), "");
}

TEST_F(StatusLineTest, FortyThreeLineScreenHasItOnLine43) {
  screen.SetLines(43);
  screen.SetWindow(1, 1, 80, 42);
  Session.ScreenLines = 43;
  DoorUpdateStatusLine();
  EXPECT_EQ(Row(43).substr(0, 10), "JOHN SMITH");
  EXPECT_EQ(Row(25), "");
}

TEST_F(StatusLineTest, NotDrawnWhenTurnedOff) {
  Session.StatusLineOn = false;
  NextSecond();
  EXPECT_EQ(Row(25), "");
  Session.StatusLineOn = true;
  NextSecond();
  EXPECT_EQ(Row(25).substr(0, 10), "JOHN SMITH");
}

}  // namespace
