#include "kit/output.h"

#include <gtest/gtest.h>

#include "kit/session.h"
#include "tests/fakes/fakes.h"

namespace {

class OutputTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    UseLine();
    Session.Graphics = 3;
    Session.AnsiColors = true;
    Session.LocalAnsi = false;
  }
};

TEST_F(OutputTest, ColoursReachTheCallerAsAnsi) {
  struct {
    int color;
    const char* sent;
  } cases[] = {{7, "\x1b[0;37m"}, {8, "\x1b[1;30m"}, {15, "\x1b[1;37m"}, {1, "\x1b[0;34m"},
               {14, "\x1b[1;33m"}};
  for (const auto& c : cases) {
    line->TakeSent();
    DoorSetColor(c.color);
    EXPECT_EQ(line->Sent(), c.sent) << c.color;
    EXPECT_EQ(Session.CurrentForeground, c.color);
  }
  line->TakeSent();
  DoorSetBackground(0);
  EXPECT_EQ(line->TakeSent(), "\x1b[40m");
  DoorGotoXY(10, 5);
  EXPECT_EQ(line->TakeSent(), "\x1b[5;10f");
  EXPECT_EQ(screen.WhereX(), 10);
  EXPECT_EQ(screen.WhereY(), 5);
}

TEST_F(OutputTest, RemapAppliesOnBothSides) {
  Session.ForegroundRemap[7] = 14;
  DoorSetColor(7);
  EXPECT_EQ(line->TakeSent(), "\x1b[1;33m");
  EXPECT_EQ(Session.CurrentForeground, 14);
  EXPECT_EQ(screen.Attr() & 0x0F, 14);
}

TEST_F(OutputTest, WithoutAnsiColoursNothingChangesButCursorSequencesStillGo) {
  Session.Graphics = 1;
  Session.AnsiColors = false;
  DoorSetColor(12);
  DoorSetBackground(3);
  EXPECT_EQ(line->TakeSent(), "");
  DoorClearScreen();
  EXPECT_EQ(line->TakeSent(), "\f");
  DoorClearEol();
  EXPECT_EQ(line->TakeSent(), "\x1b[K");
  DoorGotoXY(1, 2);
  EXPECT_EQ(line->TakeSent(), "\x1b[2;1f");
}

TEST_F(OutputTest, AnsiClearAlsoHomesTheCursorForTerminalsThatDoNot) {
  Session.Graphics = 3;
  DoorClearScreen();
  EXPECT_EQ(line->TakeSent(), "\x1b[2J\x1b[H");
}

TEST_F(OutputTest, QuietKeepsBellsForTheCallerOnly) {
  Session.Quiet = true;
  DoorWrite("\aok");
  EXPECT_EQ(line->TakeSent(), "\aok");
  EXPECT_EQ(Row(1), "ok");
  EXPECT_EQ(display.beeps, 0);
}

TEST_F(OutputTest, EmptyWritesAndLineEnds) {
  DoorWrite("");
  EXPECT_EQ(line->TakeSent(), "");
  DoorWriteLn("");
  EXPECT_EQ(line->TakeSent(), "\r\n");
}

TEST_F(OutputTest, MorePauseComesAfterEvery23rdLine) {
  DoorClearScreen();
  line->TakeSent();
  line->Feed("x");  // the key that answers the pause
  for (int i = 0; i < 22; ++i) DoorWriteLn("l");
  EXPECT_EQ(line->Sent().find("<More>"), std::string::npos);
  DoorWriteLn("l");
  EXPECT_NE(line->Sent().find("<More>\b\b\b\b\b\b"), std::string::npos);
  EXPECT_EQ(Session.LineCount, 1);
  EXPECT_FALSE(line->DataWaiting());
}

TEST_F(OutputTest, NoPauseWhenPagingIsOff) {
  Session.PagingOn = false;
  for (int i = 0; i < 23; ++i) DoorWriteLn("l");
  EXPECT_EQ(Session.LineCount, 1);
  EXPECT_EQ(line->Sent().find("<More>"), std::string::npos);
}

TEST_F(OutputTest, LocalModeSendsNothing) {
  Session.LocalMode = true;
  DoorSetColor(12);
  DoorWrite("hi");
  DoorClearScreen();
  EXPECT_EQ(line->Sent(), "");
  EXPECT_EQ(screen.Attr() & 0x0F, 12);
}

TEST_F(OutputTest, NothingIsSentWithoutCarrierButTheLocalSideGoesOn) {
  line->carrier = false;
  DoorWrite("gone");
  EXPECT_EQ(line->Sent(), "");
  EXPECT_EQ(Row(1), "gone");
}

}  // namespace

// After a picture that ends in green the door sets its own colours (ESC [ 0
// ; 3 7 m and ESC [ 4 0 m to the caller); the next picture's ESC [ 1 ; 4 4 m
// (bold, blue background, foreground unchanged) is bright white on blue on
// the caller's terminal, and must be so on the local screen too, in a call
// and in a local session alike.
TEST_F(OutputTest, APicturesColoursDoNotLeakIntoTheNextOnTheLocalScreen) {
  for (bool local : {false, true}) {
    Session.LocalMode = local;
    Session.LocalAnsi = true;
    Session.ColorScreen = true;
    screen.ClrScr();
    DoorWrite("\x1b[0;32mgreen");
    DoorSetBackground(0);
    DoorSetColor(7);
    DoorGotoXY(1, 2);
    DoorWrite("\x1b[1;44mX\x1b[0;1mY");
    EXPECT_EQ(screen.At(1, 2).attr, 0x1F) << (local ? "local" : "call") << ": bold on blue over grey";
    EXPECT_EQ(screen.At(2, 2).attr, 0x0F) << (local ? "local" : "call");
    // A bright door colour leaves the background as it is, as on the caller's.
    DoorSetBackground(4);
    DoorSetColor(14);
    DoorWrite("\x1b[5mZ");
    EXPECT_EQ(screen.At(3, 2).attr, 0x80 | 0x40 | 14) << (local ? "local" : "call");
  }
}
