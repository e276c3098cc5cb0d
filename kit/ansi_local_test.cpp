#include "kit/ansi_local.h"

#include <string>

#include "kit/music.h"
#include "kit/output.h"
#include "kit/session.h"
#include "tests/fakes/fakes.h"

namespace {

class AnsiLocalTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    AnsiReset();
  }
  void Feed(std::string_view bytes) {
    for (unsigned char c : bytes) AnsiLocalChar(c);
  }
  std::pair<int, int> Cursor() const { return {screen.WhereX(), screen.WhereY()}; }
};

TEST_F(AnsiLocalTest, ColourSequencesSetTheAttribute) {
  struct Case {
    const char* in;
    int attr;
  } cases[] = {
      {"\x1b[1;33m", 14},
      {"\x1b[0;34;47m", 7 * 16 + 1},
      {"\x1b[5;31m", 128 + 4},
      {"\x1b[1;5;36;41m", 128 + 4 * 16 + 3 + 8},
      {"\x1b[31;1;0m", 7},
      {"\x1b[m", 7},
      {"\x1b[J", 7},  // J reads its numbers as SGR: none is 0
      {"\x1b[32;;m", 7},  // the empty field reads as 0
      {"\x1b[99;38;48m", 15},  // unknown numbers change nothing but the attribute
      {"\x1b[1m", 15},  // bright start colour stays bright white on black
      {"\x1b[65566m", 15},  // large numbers do not wrap onto a colour
  };
  for (const auto& c : cases) {
    AnsiReset();
    screen.SetAttr(0x07);
    Feed(c.in);
    EXPECT_EQ(screen.Attr(), c.attr) << fakes::KitTest::Row(1) << " for " << c.in + 1;
  }
}

TEST_F(AnsiLocalTest, DroppedSequenceClearsBoldAndBlink) {
  Feed("\x1b[1;5;33m");
  EXPECT_EQ(screen.Attr(), 128 + 14);
  Feed("\x1b(");  // ESC and not "[": dropped; "(" shows
  EXPECT_EQ(screen.Attr(), 128 + 14) << "the colour on screen stays until the next SGR";
  Feed("\x1b[32m");
  EXPECT_EQ(screen.Attr(), 2);
  EXPECT_EQ(Row(1), "(");
}

TEST_F(AnsiLocalTest, CursorMoves) {
  struct Case {
    const char* setup;
    const char* in;
    int x, y;
  } cases[] = {
      {"", "\x1b[99C", 80, 1},
      {"\x1b[10;10H", "\x1b[H", 1, 1},
      {"", "\x1b[10;20H", 20, 10},
      {"", "\x1b[10;20f", 20, 10},
      {"", "\x1b[7H", 1, 7},
      {"", "\x1b[;5H", 5, 1},
      {"", "\x1b[30;90H", 80, 25},
      {"\x1b[3;5H", "\x1b[5A", 5, 1},
      {"\x1b[3;5H", "\x1b[A", 5, 2},
      {"\x1b[3;5H", "\x1b[0A", 5, 2},
      {"\x1b[3;5H", "\x1b[99B", 5, 25},
      {"\x1b[3;5H", "\x1b[2B", 5, 5},
      {"\x1b[3;5H", "\x1b[9D", 1, 3},
      {"\x1b[3;5H", "\x1b[D", 4, 3},
      {"\x1b[3;79H", "\x1b[C", 80, 3},
  };
  for (const auto& c : cases) {
    AnsiReset();
    screen.GotoXY(1, 1);
    Feed(c.setup);
    Feed(c.in);
    EXPECT_EQ(Cursor(), std::make_pair(c.x, c.y)) << "after \"" << c.setup << "\" then \"" << c.in << "\"";
  }
}

TEST_F(AnsiLocalTest, PositionsAreRelativeToTheWindow) {
  screen.SetWindow(11, 6, 70, 20);
  Feed("\x1b[2;3HX");
  EXPECT_EQ(screen.At(13, 7).ch, 'X');
  // Outside the window: the console ignores the move.
  Feed("\x1b[1;1H\x1b[20;1H");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(AnsiLocalTest, SaveAndRestoreCursor) {
  Feed("\x1b[5;10H\x1b[shello\r\nworld\x1b[uX");
  EXPECT_EQ(screen.At(10, 5).ch, 'X');
  EXPECT_EQ(Cursor(), std::make_pair(11, 5));
}

TEST_F(AnsiLocalTest, RestoreBeforeAnySaveIsIgnored) {
  Feed("\x1b[5;10H\x1b[u");
  EXPECT_EQ(Cursor(), std::make_pair(10, 5));
}

TEST_F(AnsiLocalTest, ClearingSequences) {
  Feed("abc\r\ndef\x1b[44m\x1b[2J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  EXPECT_EQ(screen.At(1, 1).attr, 1 * 16 + 15) << "cleared in the colours now set";
  EXPECT_EQ(screen.Attr(), 1 * 16 + 15);

  Feed("xyz\x1b[5;5Hq\x0c");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(AnsiLocalTest, FormFeedInsideASequenceClearsAndTheSequenceGoesOn) {
  Feed("abc\x1b[1\x0c;33mZ");
  EXPECT_EQ(Row(1), "Z");
  EXPECT_EQ(screen.At(1, 1).attr, 14);
}

TEST_F(AnsiLocalTest, TabsStopAtMultiplesOfEight) {
  struct Case {
    int column, blanks;
  } cases[] = {{1, 7}, {2, 6}, {7, 1}, {8, 8}, {9, 7}, {79, 1}};
  for (const auto& c : cases) {
    screen.ClrScr();
    screen.Write(std::string(c.column - 1, '.'));
    AnsiLocalChar('\t');
    AnsiLocalChar('|');
    std::string expect = std::string(c.column - 1, '.') + std::string(c.blanks, ' ') + "|";
    EXPECT_EQ(Row(1), expect) << "tab at column " << c.column;
  }
}

TEST_F(AnsiLocalTest, TabInANarrowWindowEnds) {
  screen.SetWindow(1, 1, 5, 10);
  AnsiLocalChar('\t');
  AnsiLocalChar('|');
  EXPECT_EQ(Row(2), "   |") << "eight blanks at most";
}

TEST_F(AnsiLocalTest, CarriageReturnInsideASequenceDropsIt) {
  Feed("ab\x1b[1;3\rcd");
  EXPECT_EQ(Row(1), "abcd") << "the CR does not act: it belonged to the sequence";
  EXPECT_FALSE(AnsiInSequence());
  EXPECT_EQ(screen.Attr(), 0x07);
}

TEST_F(AnsiLocalTest, TextAndControlsReachTheConsole) {
  Feed("ab\bc\r\nd\a\x0e");
  EXPECT_EQ(Row(1), "ac");
  EXPECT_EQ(Row(2), "d\x0e");
  EXPECT_EQ(display.beeps, 1);
}

TEST_F(AnsiLocalTest, SequenceSplitAcrossTwoWrites) {
  Session.LocalAnsi = true;
  DoorWrite("one \x1b[1;3");
  EXPECT_TRUE(AnsiInSequence());
  DoorWrite("3mtwo");
  EXPECT_FALSE(AnsiInSequence());
  EXPECT_EQ(Row(1), "one two");
  EXPECT_EQ(screen.At(5, 1).attr, 14);
  EXPECT_EQ(screen.At(1, 1).attr, 0x07);
}

TEST_F(AnsiLocalTest, TunePlaysBeforeTheTextAfterIt) {
  Feed("\x1b[MFT120O4C\x0eok");
  EXPECT_EQ(Row(1), "ok");
  ASSERT_GE(speaker.tones.size(), 2u);
  EXPECT_EQ(speaker.tones[0].hz, 1048);
  EXPECT_EQ(speaker.tones[0].atMs, 0);
  EXPECT_EQ(speaker.tones[1].hz, 0);
  EXPECT_EQ(speaker.tones[1].atMs, 437);
  EXPECT_EQ(speaker.tones.back().hz, 0);
  EXPECT_EQ(clock.MonotonicMs(), 437 + 62);
}

TEST_F(AnsiLocalTest, QuietSwallowsTheTune) {
  Session.Quiet = true;
  Feed("\x1b[MFT120O4C\x0eok");
  EXPECT_EQ(Row(1), "ok");
  EXPECT_TRUE(speaker.tones.empty());
  EXPECT_EQ(clock.MonotonicMs(), 0);
  EXPECT_EQ(CurrentMusic().Quarter, 500) << "a muted tune changes no music state";
}

TEST_F(AnsiLocalTest, ResetForgetsAPendingSequenceAndTheMusicState) {
  Feed("\x1b[MFT60");
  EXPECT_TRUE(AnsiInSequence());
  Feed("\x0e");
  EXPECT_EQ(CurrentMusic().Quarter, 1000);
  Feed("\x1b[1;3");
  AnsiReset();
  EXPECT_FALSE(AnsiInSequence());
  EXPECT_EQ(CurrentMusic().Quarter, 500);
  Feed("3m");
  EXPECT_EQ(Row(1), "3m");
}

}  // namespace
