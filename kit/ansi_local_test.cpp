#include "kit/ansi_local.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/music.h"
#include "kit/output.h"
#include "kit/session.h"
#include "tests/e2e/ansi_pictures.h"
#include "tests/fakes/corpus.h"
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
  // The same bytes in the writes given and byte by byte leave the same
  // screen and cursor.
  void ExpectWholeAsByteByByte(const std::vector<std::string>& writes) {
    std::string all;
    for (const auto& w : writes) all += w;
    AnsiReset();
    screen.ClrScr();
    Feed(all);
    std::vector<std::string> rows;
    for (int y = 1; y <= screen.Lines(); ++y) rows.push_back(Row(y));
    auto cursor = Cursor();
    AnsiReset();
    screen.ClrScr();
    for (const auto& w : writes) AnsiLocalWrite(w);
    for (int y = 1; y <= screen.Lines(); ++y) EXPECT_EQ(Row(y), rows[y - 1]) << all;
    EXPECT_EQ(Cursor(), cursor) << all;
  }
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
      {"\x1b[7m", 7 * 16 + 8},  // reverse: the bright start colour keeps its bright letters
      {"\x1b[0;1;34;43;7m", 1 * 16 + 6 + 8},  // bold stays with the letters
      {"\x1b[1;34;43;7;27m", 6 * 16 + 1 + 8},
      {"\x1b[7;0m", 7},
      {"\x1b[2m", 15},  // faint: nothing on a PC screen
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

// A colour sequence met again gives what its numbers say from the colours
// at hand, not what it gave the last time: "bold" after each foreground,
// and every full colour sequence of a picture, twice over in a new order.
TEST_F(AnsiLocalTest, ColourSequencesMetAgainDependOnTheColoursBefore) {
  const int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int round = 0; round < 2; ++round) {
    for (int fg = 0; fg < 8; ++fg) {
      Feed("\x1b[0;3" + std::to_string(fg) + "m");
      AnsiLocalWrite("\x1b[1m");
      EXPECT_EQ(screen.Attr(), pc[fg] + 8) << "bold after 3" << fg;
      AnsiLocalWrite("\x1b[44;5m");
      EXPECT_EQ(screen.Attr(), 128 + 1 * 16 + pc[fg] + 8) << "blue and blink after 3" << fg;
    }
    for (int i = 0; i < 128; ++i) {
      int k = round == 0 ? i : (i * 37) % 128;  // another order the second time
      int fg = k % 8, bg = k / 8 % 8, bold = k / 64;
      std::string seq = "\x1b[0;" + std::string(bold ? "1;" : "") + "3" + std::to_string(fg) + ";4" +
                        std::to_string(bg) + "m";
      AnsiLocalWrite(seq);
      EXPECT_EQ(screen.Attr(), pc[bg] * 16 + pc[fg] + bold * 8) << seq.substr(1);
    }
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

// Runs of saves in a row (animations pad their timing with them) leave the
// same screen drawn whole as byte by byte, also when a write ends inside
// the run or inside the sequence after it.
std::string Saves(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x1b[s";
  return s;
}

TEST_F(AnsiLocalTest, SavesInARowDrawnWholeAsByteByByte) {
  const std::vector<std::vector<std::string>> streams = {
      {"\x1b[3;4H\x1b[s\x1b[s\x1b[sA\x1b[s\x1b[s\x1b[10;10HB\x1b[uC"},
      {"\x1b[2;2H\x1b[s\x1b[s\x1b[", "s\x1b[s\x1b[5;5HX\x1b[uY"},
      {"\x1b[7;7H\x1b[s\x1b[s\x1b", "[1;1HZ\x1b[s\x1b[sW\x1b[u\x1b[sV"},
      // runs as long as animations have them, taken several at a step
      {"\x1b[4;4H" + Saves(9) + "A" + Saves(13) + "\x1b[6;6HB\x1b[uC"},
      {"\x1b[2;9H" + Saves(6) + "\x1b[", "s" + Saves(5) + "\x1b[sD\x1b[1;1H\x1b[u"},
      {"\x1b[3;3H" + Saves(3) + "\x1b[uE\x1b[5;5H" + Saves(3) + "\x1b[1mF\x1b[u" + Saves(2) + "\x1b[sG\x1b[9;9H\x1b[u"},
      {"\x1b[8;2H" + Saves(12) + "\x1b", "[9;9HH\x1b[u"},
  };
  for (const auto& writes : streams) ExpectWholeAsByteByByte(writes);
}

// Line ends among the cells, on their own or in runs of text, in whole
// writes and split between two.
TEST_F(AnsiLocalTest, LineEndsDrawnWholeAsByteByByte) {
  const std::vector<std::vector<std::string>> streams = {
      {"\x1b[1;1HA\r\nB\r\n\r\nC\x1b[s\r\n\x1b[uD"},
      {"\x1b[2;5H\xdb\x1b[s\r\n\x1b[u\x1b[s\r", "\n\x1b[u\xdb\r\nxy\r\n"},
      {"\x1b[23;1H\x1b[s\r\n\r\n\r\n\x1b[uE\r\nF"},  // past the last row: the window scrolls
      {"\x1b[3;3HG\x1b[1m\r\n\x1b[0mH\x1b[s\r\n\x1b[44mI\x1b[24;9HJ\x1b[0m\r\n\x1b[1mK"},
  };
  for (const auto& writes : streams) ExpectWholeAsByteByByte(writes);
}

// Text inside a scroll region, in runs: long rows that wrap at the last
// column, line feeds at the region's bottom, carriage returns and
// backspaces among the cells, whole and split.
TEST_F(AnsiLocalTest, TextInAScrollRegionDrawnWholeAsByteByByte) {
  const std::string row80(80, '#');
  const std::vector<std::vector<std::string>> streams = {
      {"\x1b[6;12r\x1b[12;1H" + row80 + "tail\r\nnext\n\nmore"},
      {"\x1b[6;12r\x1b[8;70Habcdefghijklmnopq\bXY\rstart" + row80, "\x1b[12;75H0123456789"},
      {"\x1b[3;20r\x1b[20;1H" + row80 + row80 + "\r\n\r\n" + row80.substr(0, 79), "z\nw"},
  };
  for (const auto& writes : streams) ExpectWholeAsByteByByte(writes);
}

// The sequences read in passing as they stand in a write (one number of
// up to three digits) against the same bytes byte by byte: every count of
// digits, leading zeros, moves beyond the window's edges and into the
// last column, none at all, a fourth digit and a semicolon (the general
// way), up and down at a scroll region's edges and outside it, saves and
// restores, colours, and the sequence split between two writes.
TEST_F(AnsiLocalTest, ShortSequencesDrawnWholeAsByteByByte) {
  const std::vector<std::vector<std::string>> streams = {
      {"\x1b[10;10H\x1b[C1\x1b[0C2\x1b[7C3\x1b[12C4\x1b[079C5\x1b[999C6\x1b[1000C7\x1b[65535C8\x1b[65536C9"},
      {"\x1b[1;1H\x1b[015Ca\x1b[5;60H\x1b[011Db\x1b[012Bc\x1b[004Ad\x1b[12;1H\x1b[123Ce"},
      {"\x1b[10;40H\x1b[DA\x1b[3DB\x1b[39DC\x1b[99DD\x1b[Ee\x1b[;5DF\x1b[1;DG\x1b[00000001DH"},
      {"\x1b[12;79Hx\x1b[Cy\x1b[Cz\x1b[1Dw\x1b[80C\x1b[sv\x1b[u\x1b[2Au\x1b[25Bt"},
      {"\x1b[5;9r\x1b[7;3H\x1b[Aa\x1b[9Ab\x1b[99Bc\x1b[2Ad\x1b[3;3H\x1b[Be\x1b[9Bf\x1b[20;1H\x1b[5Ag\x1b[30Bh"},
      {"\x1b[3;3H\x1b[s\x1b[5Cq\x1b[u\x1b[1mr\x1b[0ms\x1b[44mt\x1b[7mu\x1b[1;5;37mv\x1b[9m\x1b[2sw\x1b[3ux"},
      {"\x1b[4;4H\x1b[2", "C1\x1b", "[3Bq\x1b[1", "2D\x1b[", "A\x1b[s\x1b[1B", "\x1b[u2"},
      {"\x1b[2;2H\x1b[5I\x1b[2Z\x1b[3G\x1b[7Ka\x1b[1Jb\x1b[2Kc\x1b[1Ld\x1b[2Me"},
  };
  for (const auto& writes : streams) ExpectWholeAsByteByByte(writes);
}

// Everything a stream leaves behind: every cell with its colour, the
// cursor, the colour set, whether a sequence is open, and the saved cursor
// (a restore at the end shows it).
std::string Snapshot(const plat::Screen& screen) {
  std::string out;
  for (int y = 1; y <= screen.Lines(); ++y)
    for (int x = 1; x <= plat::Screen::kColumns; ++x) {
      out += static_cast<char>(screen.At(x, y).ch);
      out += static_cast<char>(screen.At(x, y).attr);
    }
  out += " cursor " + std::to_string(screen.WhereX()) + "," + std::to_string(screen.WhereY());
  out += " attr " + std::to_string(screen.Attr()) + (AnsiInSequence() ? " in a sequence" : "");
  for (unsigned char c : std::string_view("\x18\x1b[u")) AnsiLocalChar(c);  // CAN ends an open one
  out += " saved " + std::to_string(screen.WhereX()) + "," + std::to_string(screen.WhereY());
  return out;
}

// A long write is drawn by the console itself up to its last few bytes,
// the rest by the parser; a short one by the parser alone. The same bytes
// leave the same state whichever way they come: byte by byte, whole, in
// pieces of every size around the console's reach, and cut in two at
// every byte. The streams: generated pictures and every picture of the
// corpus, and the cases above between a prefix and a suffix long enough
// that the console draws them itself, each in the whole screen and in a
// window.
TEST_F(AnsiLocalTest, WritesOfAnySizeDrawnAsByteByByte) {
  Session.Quiet = true;  // tunes are read, not played
  const std::string prefix = "\x1b[1;1H" + std::string(70, '.') + "\r\n";
  std::vector<std::string> shortOnes = {
      "\x1b[10;10H\x1b[C1\x1b[0C2\x1b[7C3\x1b[12C4\x1b[079C5\x1b[999C6\x1b[1000C7\x1b[65535C8\x1b[65536C9",
      "\x1b[1;1H\x1b[015Ca\x1b[5;60H\x1b[011Db\x1b[012Bc\x1b[004Ad\x1b[12;1H\x1b[123Ce\x1b[1;2;3H",
      "\x1b[10;40H\x1b[DA\x1b[3DB\x1b[39DC\x1b[99DD\x1b[Ee\x1b[;5DF\x1b[1;DG\x1b[00000001DH\x1b[;H",
      "\x1b[12;79Hx\x1b[Cy\x1b[Cz\x1b[1Dw\x1b[80C\x1b[sv\x1b[u\x1b[2Au\x1b[25Bt\x1b[99;99fT",
      "\x1b[5;9r\x1b[7;3H\x1b[Aa\x1b[9Ab\x1b[99Bc\x1b[2Ad\x1b[3;3H\x1b[Be\x1b[9Bf\x1b[20;1H\x1b[5Ag\x1b[30Bh"
      "\x1b[9;78Habcd\r\nrow\nfeeds\r\n\x1b[r",
      "\x1b[3;3H\x1b[s\x1b[5Cq\x1b[u\x1b[1mr\x1b[0ms\x1b[44mt\x1b[7mu\x1b[1;5;37mv\x1b[9m\x1b[2sw\x1b[3ux",
      "\x1b[2;2H\x1b[5I\x1b[2Z\x1b[3G\x1b[7Ka\x1b[1Jb\x1b[2Kc\x1b[1Ld\x1b[2Me\x1b[?7h\x1b[1 q\x1b[=1Mf",
      "\x1b[24;75H" + std::string(12, '#') + "\r\n\x1b[s\x1b[s\x1b[s\x1b[B\x1b[u\bX\ty\x0cz\a\x1bQw\x1b[1;3\rv",
      "\x1b[3;3H\x1b[MFT120O4C\x0eok\x1b[NC\r\nD\x1b[5;5H\x1b[|E\x1b[2Ah\x1b[1;33m\x1b[1;33;44;5;7;27m" +
          std::string(40, 'x') + "\x1b[" + std::string(40, '1') + "C|",
      // numbers about as long as the console takes, which must not end
      // past the bytes at hand
      "\x1b[5;5H\x1b[" + std::string(29, '0') + "2C|\x1b[" + std::string(30, '0') + "3C|\x1b[" +
          std::string(31, '0') + "4C|\x1b[" + std::string(32, '0') + "5C|\x1b[" + std::string(30, ';') + "9H|",
  };
  std::vector<std::string> streams;
  // Sequences that do nothing, enough that the parser's last bytes are theirs.
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += "\x1b[?25h";
  for (const auto& one : shortOnes) streams.push_back(prefix + one + suffix);
  for (uint32_t seed = 1; seed <= 6; ++seed) streams.push_back(pictures::Generate(seed, {.tokens = 300}));
  std::vector<std::string> corpus;
  if (std::filesystem::path art = fakes::CorpusPath("art"); !art.empty())
    for (const std::string& name : fakes::CorpusPictureParams()) {
      std::ifstream in(art / name, std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  auto Drawn = [&](const std::string& stream, bool window, auto write) {
    AnsiReset();
    screen.SetWindow(1, 1, 80, 25);
    screen.SetAttr(0x07);
    screen.ClrScr();
    if (window) screen.SetWindow(5, 3, 60, 20);
    write(stream);
    return Snapshot(screen);
  };
  auto ByteByByte = [](std::string_view s) {
    for (unsigned char c : s) AnsiLocalChar(c);
  };
  auto InPieces = [](size_t piece) {
    return [piece](std::string_view s) {
      for (size_t at = 0; at < s.size(); at += piece) AnsiLocalWrite(s.substr(at, piece));
    };
  };
  auto Compare = [&](const std::string& stream, const std::string& name, const std::vector<size_t>& pieces,
                     bool cuts) {
    for (bool window : {false, true}) {
      const std::string expected = Drawn(stream, window, ByteByByte);
      const std::string where = name + (window ? " in a window" : "");
      for (size_t piece : pieces) EXPECT_EQ(Drawn(stream, window, InPieces(piece)), expected) << where << ", pieces of " << piece;
      if (!cuts) continue;
      for (size_t cut = 1; cut < stream.size(); ++cut)
        EXPECT_EQ(Drawn(stream, window,
                        [cut](std::string_view s) {
                          AnsiLocalWrite(s.substr(0, cut));
                          AnsiLocalWrite(s.substr(cut));
                        }),
                  expected)
            << where << ", cut at " << cut;
    }
  };
  for (size_t i = 0; i < streams.size(); ++i)
    Compare(streams[i], "stream " + std::to_string(i), {streams[i].size(), 2, 3, 31, 32, 33, 34, 35, 47, 64, 100},
            i < shortOnes.size());
  for (size_t i = 0; i < corpus.size(); ++i)
    Compare(corpus[i], fakes::CorpusPictureParams()[i], {corpus[i].size(), 33, 777, 4096}, false);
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

// Each final byte ends its sequence: text after a sequence the console
// does not know still shows, and a count never reaches a later sequence.
TEST_F(AnsiLocalTest, EverySequenceEndsAtItsFinalByte) {
  Feed("ABC \x1b[K xyz and more");
  EXPECT_EQ(Row(1), "ABC  xyz and more");

  AnsiReset();
  screen.ClrScr();
  Feed("keep\r\n\x1b[2K\x1b[35mnew");
  EXPECT_EQ(Row(1), "keep") << "the 2 of erase in line clears no screen";
  EXPECT_EQ(Row(2), "new");
  EXPECT_EQ(screen.At(1, 2).attr, 5);

  AnsiReset();
  screen.ClrScr();
  Feed("\x1b[5;10HHERE\x1b[K\x1b[8;20HTARGET");
  EXPECT_EQ(screen.At(10, 5).ch, 'H');
  EXPECT_EQ(screen.At(20, 8).ch, 'T');

  AnsiReset();
  screen.ClrScr();
  Feed("\x1b[?7h\x1b[6n\x1b[1;25r\x1b[?25l\x1b[0;1 D\x1b[3~\x1b[=1Mok");
  EXPECT_EQ(Row(1), "ok") << "unknown sequences are dropped whole";
  EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(AnsiLocalTest, EraseInLineAndInDisplay) {
  // A screen of rows "1111...", "2222..." in attribute 7, cursor at 5,3,
  // then the colour 0x1F for what is erased.
  auto Fill = [&] {
    AnsiReset();
    screen.SetAttr(7);
    screen.ClrScr();
    for (int r = 1; r <= 5; ++r) Feed(std::string(80, static_cast<char>('0' + r)) );
    Feed("\x1b[3;5H\x1b[1;37;44m");
  };
  struct Case {
    const char* seq;
    const char* row2;
    const char* row3;
    const char* row4;
  } cases[] = {
      {"\x1b[K", "2222222222", "3333", "4444444444"},
      {"\x1b[0K", "2222222222", "3333", "4444444444"},
      {"\x1b[1K", "2222222222", "     33333", "4444444444"},
      {"\x1b[2K", "2222222222", "", "4444444444"},
      {"\x1b[J", "2222222222", "3333", ""},
      {"\x1b[1J", "", "     33333", "4444444444"},
  };
  for (const auto& c : cases) {
    Fill();
    Feed(c.seq);
    EXPECT_EQ(Row(2).substr(0, 10), c.row2) << c.seq + 1;
    EXPECT_EQ(Row(3).substr(0, 10), c.row3) << c.seq + 1;
    EXPECT_EQ(Row(4).substr(0, 10), c.row4) << c.seq + 1;
    EXPECT_EQ(Cursor(), std::make_pair(5, 3)) << c.seq + 1 << ": the cursor stays";
  }
  Fill();
  Feed("\x1b[1K");
  EXPECT_EQ(screen.At(5, 3).attr, 0x1F) << "erased in the colours now set";
  EXPECT_EQ(screen.At(6, 3).attr, 7);
  Fill();
  Feed("\x1b[2J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(AnsiLocalTest, InsertAndDeleteLinesWithACount) {
  struct Case {
    const char* seq;
    std::vector<std::string> rows;  // rows 1..6 after it
  } cases[] = {
      {"\x1b[1M", {"A", "C", "D", "E", "F", ""}},
      {"\x1b[3M", {"A", "E", "F", "", "", ""}},
      {"\x1b[0M", {"A", "C", "D", "E", "F", ""}},
      {"\x1b[L", {"A", "", "B", "C", "D", "E"}},
      {"\x1b[2L", {"A", "", "", "B", "C", "D"}},
      {"\x1b[99M", {"A", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    AnsiReset();
    screen.ClrScr();
    Feed("A\r\nB\r\nC\r\nD\r\nE\r\nF\x1b[2;1H");
    Feed(c.seq);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(Row(r), c.rows[r - 1]) << c.seq + 1 << " row " << r;
    EXPECT_EQ(Cursor(), std::make_pair(1, 2));
  }
}

// A scroll region, as a BBS capture sets one (ESC [ 6 ; 1 2 r and then
// ESC [ 7 M): rows outside it never move. Rows 1..9 are "1".."9" first,
// the region is rows 3..6, the cursor then at row 4.
TEST_F(AnsiLocalTest, ScrollRegionKeepsInsertDeleteAndScrollingInside) {
  struct Case {
    const char* what;
    const char* seq;
    std::vector<std::string> rows;  // rows 1..9 after it
    std::pair<int, int> cursor;
  } cases[] = {
      {"delete line", "\x1b[1M", {"1", "2", "3", "5", "6", "", "7", "8", "9"}, {1, 4}},
      {"delete more lines than are left", "\x1b[7M", {"1", "2", "3", "", "", "", "7", "8", "9"}, {1, 4}},
      {"insert line", "\x1b[2L", {"1", "2", "3", "", "", "4", "7", "8", "9"}, {1, 4}},
      {"line feeds at the bottom scroll the region", "\x1b[6;1H\n\nx", {"1", "2", "5", "6", "", "x", "7", "8", "9"}, {2, 6}},
      {"a wrap at the bottom scrolls it too", "\x1b[6;80Hw", {"1", "2", "4", "5", "6" + std::string(78, ' ') + "w", "", "7", "8", "9"}, {1, 6}},
      {"cursor up and down stop at its edges", "\x1b[9Au\x1b[9Bd", {"1", "2", "u", "4", "5", "6d", "7", "8", "9"}, {3, 6}},
      {"outside it nothing moves", "\x1b[8;1H\x1b[1M\x1b[L", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {1, 8}},
      {"ESC [ r ends it and homes", "\x1b[r\x1b[9;1H\x1b[1M", {"1", "2", "3", "4", "5", "6", "7", "8", ""}, {1, 9}},
      {"a region of one row is ignored", "\x1b[5;5r\x1b[2;1H\x1b[1M", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {1, 2}},
      {"delete at its top row", "\x1b[3;1H\x1b[2M", {"1", "2", "5", "6", "", "", "7", "8", "9"}, {1, 3}},
      {"insert at its bottom row", "\x1b[6;5H\x1b[3L", {"1", "2", "3", "4", "5", "", "7", "8", "9"}, {5, 6}},
      {"delete at its bottom row", "\x1b[6;1H\x1b[1M", {"1", "2", "3", "4", "5", "", "7", "8", "9"}, {1, 6}},
      {"insert every row of it", "\x1b[3;1H\x1b[4L", {"1", "2", "", "", "", "", "7", "8", "9"}, {1, 3}},
      {"erase below stays on the rows, not the region", "\x1b[J", {"1", "2", "3", "", "", "", "", "", ""}, {1, 4}},
  };
  for (const auto& c : cases) {
    AnsiReset();
    screen.ClrScr();
    Feed("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
    Feed("\x1b[3;6r");
    EXPECT_EQ(Cursor(), std::make_pair(1, 1)) << c.what << ": a new region homes the cursor";
    EXPECT_TRUE(AnsiScrollRegionSet());
    Feed("\x1b[4;1H");
    Feed(c.seq);
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(Row(r), c.rows[r - 1]) << c.what << " row " << r;
    EXPECT_EQ(Cursor(), c.cursor) << c.what;
  }
  AnsiReset();
  EXPECT_FALSE(AnsiScrollRegionSet());
}

// A window that shrank after the region was set, so that the region
// reaches below it: insert and delete line clear the cursor's row and move
// nothing else; in a window narrower than the screen, rows move and clear
// only inside its columns, and below the region nothing moves.
TEST_F(AnsiLocalTest, InsertAndDeleteLineInAWindowSmallerThanTheRegion) {
  for (const char* seq : {"\x1b[2M", "\x1b[2L"}) {
    screen.SetWindow(1, 1, 80, 25);
    AnsiReset();
    screen.ClrScr();
    Feed("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\x1b[3;8r");
    screen.SetWindow(1, 1, 80, 5);
    Feed("\x1b[4;3H");
    Feed(seq);
    const std::vector<std::string> rows = {"1", "2", "3", "", "5", "6", "7", "8", "9"};
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(Row(r), rows[r - 1]) << seq + 1 << " row " << r;
    EXPECT_EQ(Cursor(), std::make_pair(3, 4)) << seq + 1;
  }
  screen.SetWindow(1, 1, 80, 25);
  AnsiReset();
  screen.ClrScr();
  for (int r = 1; r <= 6; ++r) Feed(std::string(80, static_cast<char>('0' + r)));
  screen.SetWindow(3, 1, 6, 6);
  Feed("\x1b[2;4r\x1b[2;1H\x1b[1M\x1b[3;2H\x1b[1K\x1b[5;1H\x1b[L");
  const std::vector<std::string> rows = {"1111", "3333", "  44", "    ", "5555", "6666"};
  for (int r = 1; r <= 6; ++r) {
    std::string row = Row(r);
    EXPECT_EQ(row.substr(0, 2), std::string(2, static_cast<char>('0' + r))) << "left of the window, row " << r;
    EXPECT_EQ(row.size() > 6 ? row.substr(6, 4) : "", std::string(4, static_cast<char>('0' + r)))
        << "right of the window, row " << r;
    EXPECT_EQ(row.substr(2, 4), rows[r - 1]) << "in the window, row " << r;
  }
  screen.SetWindow(1, 1, 80, 25);
}

TEST_F(AnsiLocalTest, FormFeedInsideASequenceClearsAndTheSequenceGoesOn) {
  Feed("abc\x1b[1\x0c;33mZ");
  EXPECT_EQ(Row(1), "Z");
  EXPECT_EQ(screen.At(1, 1).attr, 14);
}

// The stops the caller's terminal has: columns 9, 17, 25 ... so a listing
// indented with tabs lines up the same on both screens.
TEST_F(AnsiLocalTest, TabsStopEveryEighthColumnFromColumnOne) {
  struct Case {
    int column, blanks;
  } cases[] = {{1, 8}, {2, 7}, {8, 1}, {9, 8}, {16, 1}, {17, 8}, {72, 1}};
  for (const auto& c : cases) {
    screen.ClrScr();
    screen.Write(std::string(c.column - 1, '.'));
    AnsiLocalChar('\t');
    AnsiLocalChar('|');
    std::string expect = std::string(c.column - 1, '.') + std::string(c.blanks, ' ') + "|";
    EXPECT_EQ(Row(1), expect) << "tab at column " << c.column;
  }
}

TEST_F(AnsiLocalTest, TabAfterTheLastStopGoesOnToTheNextRow) {
  screen.Write(std::string(74, '.'));
  AnsiLocalChar('\t');
  AnsiLocalChar('|');
  EXPECT_EQ(Row(1), std::string(74, '.'));
  EXPECT_EQ(Row(2), "|");
  // A window narrower than a tab stop still ends the blanks.
  screen.SetWindow(1, 5, 5, 10);
  AnsiLocalChar('\t');
  AnsiLocalChar('|');
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), "|");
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

// Real animations break long tunes over lines: the whole tune plays, the
// line ends neither move the cursor nor let the rest show as text.
TEST_F(AnsiLocalTest, TuneAcrossLineEndsPlaysWhole) {
  Feed("\x1b[5;1Hab\x1b[MFT120O4C\r\nD\r\nE\x0eok");
  EXPECT_EQ(Row(5), "abok");
  EXPECT_EQ(Row(6), "");
  std::vector<int> sounded;
  for (const auto& t : speaker.tones)
    if (t.hz != 0) sounded.push_back(t.hz);
  EXPECT_EQ(sounded, (std::vector<int>{1048, 1176, 1320}));
}

TEST_F(AnsiLocalTest, DeleteLineWithACountIsNoTune) {
  Feed("one\r\ntwo\r\nthree\x1b[1;1H\x1b[7MC\x0e");
  EXPECT_EQ(Row(1), "C\x0e");
  EXPECT_EQ(Row(2), "");
  EXPECT_TRUE(speaker.tones.empty());
  // A tune left without its Ctrl-N ends at the next sequence, which acts.
  Feed("\x1b[MFO4C\x1b[3;1Hx");
  EXPECT_EQ(screen.At(1, 3).ch, 'x');
  EXPECT_FALSE(speaker.tones.empty());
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
