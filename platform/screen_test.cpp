#include "platform/screen.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(Screen, WritesWrapAtOnceAndScrollInsideTheWindow) {
  Screen s;
  s.SetWindow(1, 1, 80, 24);
  s.GotoXY(80, 24);
  s.Write('X');
  // Writing the last column of the last window line scrolls at once.
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 24);
  EXPECT_EQ(s.RowText(23), std::string(79, ' ') + "X");
  EXPECT_EQ(s.RowText(25), "");  // the line outside the window is untouched
}

TEST(Screen, ControlCharactersMoveTheCursor) {
  Screen s;
  int bells = 0;
  s.onBell = [&] { ++bells; };
  s.Write("ab\bc\rd\nx\a");
  EXPECT_EQ(s.RowText(1), "dc");
  EXPECT_EQ(s.RowText(2), " x");  // LF keeps the column
  EXPECT_EQ(bells, 1);
  s.GotoXY(1, 2);
  s.Write('\b');  // at column 1 backspace stays
  EXPECT_EQ(s.WhereX(), 1);
}

TEST(Screen, CursorIsRelativeToTheWindow) {
  Screen s;
  s.SetWindow(11, 6, 30, 10);
  s.GotoXY(2, 3);
  s.Write('Q');
  EXPECT_EQ(s.At(12, 8).ch, 'Q');
  s.GotoXY(21, 1);  // outside the window: ignored
  EXPECT_EQ(s.WhereX(), 3);
  s.ClrScr();
  EXPECT_EQ(s.At(12, 8).ch, ' ');
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
}

TEST(Screen, ColoursFollowTheAttributeByte) {
  Screen s;
  s.TextColor(14);
  s.TextBackground(1);
  EXPECT_EQ(s.Attr(), 0x1E);
  s.TextColor(12 + 16);  // blink
  EXPECT_EQ(s.Attr(), 0x9C);
  s.ClrEol();
  EXPECT_EQ(s.At(80, 1).attr, 0x9C);
}

TEST(Screen, SaveAndRestoreCoverOnlyTheTop25Lines) {
  Screen s(43);
  s.GotoXY(1, 25);
  s.Write("top");
  s.GotoXY(1, 30);
  s.Write("low");
  s.GotoXY(5, 7);
  s.Save25();
  s.ClrScr();
  s.Write("over");
  s.Restore25();
  EXPECT_EQ(s.RowText(25), "top");
  EXPECT_EQ(s.RowText(30), "");  // not restored
  EXPECT_EQ(s.WhereX(), 5);
  EXPECT_EQ(s.WhereY(), 7);
}

TEST(Screen, InsertAndDeleteLinesStayInTheWindow) {
  Screen s;
  s.SetWindow(1, 1, 80, 3);
  s.Write("1\r\n2\r\n3");
  s.GotoXY(1, 2);
  s.DelLine();
  EXPECT_EQ(s.RowText(1), "1");
  EXPECT_EQ(s.RowText(2), "3");
  EXPECT_EQ(s.RowText(3), "");
  s.InsLine();
  EXPECT_EQ(s.RowText(2), "");
  EXPECT_EQ(s.RowText(3), "3");
}

}  // namespace
}  // namespace plat
