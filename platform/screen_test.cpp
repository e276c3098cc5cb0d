#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// A screen whose every cell differs from the others, in attribute 7.
void Mark(Screen& s) {
  for (int y = 1; y <= s.Lines(); ++y)
    for (int x = 1; x <= Screen::kColumns; ++x)
      s.Set(x, y, Cell{static_cast<uint8_t>('!' + (x * 7 + y * 13) % 90), 0x07});
}

void ExpectSameCells(const Screen& a, const Screen& b, const std::string& what) {
  for (int y = 1; y <= a.Lines(); ++y)
    for (int x = 1; x <= Screen::kColumns; ++x)
      ASSERT_EQ(a.At(x, y), b.At(x, y)) << what << " at " << x << "," << y;
  EXPECT_EQ(a.WhereX(), b.WhereX()) << what;
  EXPECT_EQ(a.WhereY(), b.WhereY()) << what;
}

// Rows moved in one step land where deleting and inserting one line at a
// time puts them: the rows top..bottom of the window and nothing else, in
// a whole-width window and a narrow one, by one, by several, by the rows'
// count and beyond, at the window's edges, with the blanks in the colour
// set.
TEST(Screen, ScrollRowsAsLinesDeletedAndInsertedOneAtATime) {
  struct Case {
    int x1, y1, x2, y2;  // the window
    int top, bottom, n;
  } cases[] = {
      {1, 1, 80, 25, 6, 12, 1},   {1, 1, 80, 25, 6, 12, -1},  {1, 1, 80, 25, 6, 12, 7},
      {1, 1, 80, 25, 6, 12, -7},  {1, 1, 80, 25, 6, 12, 99},  {1, 1, 80, 25, 6, 12, -99},
      {1, 1, 80, 25, 1, 25, 3},   {1, 1, 80, 25, 1, 25, -3},  {1, 1, 80, 25, 25, 25, 1},
      {1, 1, 80, 25, 1, 1, -1},   {1, 1, 80, 24, 20, 24, 2},  {1, 1, 80, 24, 20, 24, -2},
      {11, 6, 70, 20, 2, 9, 3},   {11, 6, 70, 20, 2, 9, -3},  {11, 6, 70, 20, 1, 15, 15},
      {11, 6, 70, 20, 1, 15, -1}, {1, 3, 40, 10, 4, 8, 4},    {1, 3, 40, 10, 4, 8, -5},
  };
  for (const auto& c : cases) {
    std::string what = "window " + std::to_string(c.x1) + "," + std::to_string(c.y1) + "-" + std::to_string(c.x2) +
                       "," + std::to_string(c.y2) + " rows " + std::to_string(c.top) + ".." +
                       std::to_string(c.bottom) + " by " + std::to_string(c.n);
    Screen one, steps;
    for (Screen* s : {&one, &steps}) {
      Mark(*s);
      s->SetWindow(c.x1, c.y1, c.x2, c.y2);
      s->SetAttr(0x1E);
      s->GotoXY(3, c.top);
    }
    one.ScrollRows(c.top, c.bottom, c.n);
    int count = std::min(c.n < 0 ? -c.n : c.n, c.bottom - c.top + 1);
    for (int i = 0; i < count; ++i) {
      steps.GotoXY(1, c.n > 0 ? c.top : c.bottom);
      steps.DelLine();
      steps.GotoXY(1, c.n > 0 ? c.bottom : c.top);
      steps.InsLine();
    }
    steps.GotoXY(3, c.top);
    ExpectSameCells(one, steps, what);
  }
}

// An area cleared in one step is what blanking its cells one by one
// leaves; outside the window nothing is cleared.
TEST(Screen, ClearAreaAsCellsBlankedOneByOne) {
  struct Case {
    int x1, y1, x2, y2;  // the window
    int left, top, right, bottom;
    bool inside;
  } cases[] = {
      {1, 1, 80, 25, 1, 1, 80, 25, true},   {1, 1, 80, 25, 5, 3, 5, 3, true},
      {1, 1, 80, 25, 1, 7, 80, 7, true},    {11, 6, 70, 20, 1, 2, 60, 15, true},
      {11, 6, 70, 20, 30, 15, 60, 15, true}, {11, 6, 70, 20, 1, 1, 61, 1, false},
      {11, 6, 70, 20, 1, 15, 1, 16, false},  {1, 1, 80, 25, 1, 26, 80, 25, false},
  };
  for (const auto& c : cases) {
    Screen one, cells;
    for (Screen* s : {&one, &cells}) {
      Mark(*s);
      s->SetWindow(c.x1, c.y1, c.x2, c.y2);
      s->SetAttr(0x4F);
      s->GotoXY(2, 2);
    }
    one.ClearArea(c.left, c.top, c.right, c.bottom);
    if (c.inside)
      for (int y = c.top; y <= c.bottom; ++y)
        for (int x = c.left; x <= c.right; ++x) cells.Set(c.x1 + x - 1, c.y1 + y - 1, Cell{' ', 0x4F});
    ExpectSameCells(one, cells, "area " + std::to_string(c.left) + "," + std::to_string(c.top) + "-" +
                                    std::to_string(c.right) + "," + std::to_string(c.bottom));
  }
}

}  // namespace
}  // namespace plat
