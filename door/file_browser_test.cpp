#include "door/file_browser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "door/area_file.h"
#include "door/area_list.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/door_test_files.h"
#include "door/sauce_test_record.h"
#include "kit/ansi_local.h"
#include "kit/fossil.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "platform/arena.h"
#include "platform/files/exit_chain.h"
#include "platform/line_signals.h"
#include "tests/fakes/answer_keyboard.h"
#include "tests/fakes/sysop_terminal.h"
#include "tests/fakes/timed_fakes.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLegend1 =
    "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View <space>=Tag <?>=Help <Q>=Quit";

size_t Count(const std::string& hay, std::string_view needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class BrowserTest : public doortest::DoorFilesTest {
 protected:
  void SetUp() override {
    DoorFilesTest::SetUp();
    plat::Dev().keyboard = &keys;
    ResetDoorConfig();
    AnsiReset();
    Session.Graphics = 3;
    Session.AnsiColors = true;
    Session.LocalAnsi = true;
    Session.PagingOn = false;
    Session.StatusLineOn = false;
    InsideArchive = false;
    DisplaySpeed = 250;
    PictureBaud = -1;
    area.Directory = "C:\\PICS";
    area.ListFile = "C:\\PICS\\Files.BBS";
    area.Description = "Our pictures";
    context.Area = &area;
    zip.Name = "ZIP";
    useZip.Extension = ".ZIP";
    useZip.Unpacker = &zip;
    Config.UseUnpackerList.Append(&useZip);
  }
  void TearDown() override {
    FreeAreaList();
    Config.UseUnpackerList.Clear();
    InsideArchive = false;
    DoorFilesTest::TearDown();
  }
  // Lines "F1.ANS  picture 1" ... as the area's listing, read into the list.
  void List(const std::string& listing) {
    Write("PICS/Files.BBS", listing);
    ASSERT_TRUE(ReadAreaList(context, arena));
  }
  static std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "F" + std::to_string(i) + ".ANS  picture " + std::to_string(i) + "\r\n";
    return s;
  }
  // Each key answers the browser's next wait for a key.
  void Browse(std::string_view answers) {
    keys.Answer(answers);
    FileBrowser(context);
    EXPECT_TRUE(keys.Empty());
  }
  // Screen row (1-based) that carries the highlight bar, 0 for none.
  int BarRow() const {
    for (int y = 2; y <= 21; ++y)
      if (!Row(y).empty() && (screen.At(2, y).attr & 0x0F) == 15) return y;
    return 0;
  }

  AreaRecord area;
  BrowseContext context;
  UnpackerRecord zip;
  UseUnpackerRecord useZip;
  plat::Arena arena{8 << 20};
  fakes::AnswerKeyboard keys{clock};
};

TEST_F(BrowserTest, PageShowsTitleLinesAndLegend) {
  List(Lines(3) + "   a continuation line\r\nART.ZIP  an archive\r\n");
  Browse("Q");
  EXPECT_EQ(Row(1), "Our pictures");
  EXPECT_EQ(screen.At(1, 1).attr & 0x0F, 12);
  EXPECT_EQ(Row(2), " F1.ANS  picture 1");
  EXPECT_EQ(Row(4), " F3.ANS  picture 3");
  EXPECT_EQ(Row(5), "    a continuation line");
  EXPECT_EQ(Row(6), " ART.ZIP  an archive (a)");
  EXPECT_EQ(Row(7), "");
  EXPECT_EQ(Row(22), "");
  EXPECT_EQ(Row(23), kLegend1);
  EXPECT_EQ(Row(24), "<R>=Redisplay <S>=Slide Show");
  EXPECT_EQ(BarRow(), 2);
  EXPECT_EQ(screen.At(2, 3).attr & 0x0F, 7);
}

TEST_F(BrowserTest, LegendNamesThePageKeysThatApply) {
  struct {
    int pages, page;
    std::string second;
  } cases[] = {
      {1, 1, "<R>=Redisplay <S>=Slide Show"},
      {0, 1, "<R>=Redisplay <S>=Slide Show"},
      {3, 1, "<N>=Next Page <R>=Redisplay <S>=Slide Show"},
      {3, 2, "<N>=Next Page <P>=Prior Page <R>=Redisplay <S>=Slide Show"},
      {3, 3, "<P>=Prior Page <F>=First Page <R>=Redisplay <S>=Slide Show"},
      {2, 2, "<P>=Prior Page <R>=Redisplay <S>=Slide Show"},
      {5, 4, "<N>=Next Page <P>=Prior Page <F>=First Page <R>=Redisplay <S>=Slide Show"},
  };
  for (const auto& c : cases) {
    screen.GotoXY(1, 23);
    screen.Write("old text on the legend rows");
    screen.GotoXY(1, 24);
    screen.Write("old text on the legend rows, longer than the new one");
    DrawKeyLegend(c.pages, c.page);
    EXPECT_EQ(Row(23), kLegend1);
    EXPECT_EQ(Row(24), c.second) << c.pages << "/" << c.page;
  }
  // Key names in colour 14, the rest (angle brackets too) in the normal colour.
  DrawKeyLegend(3, 2);
  EXPECT_EQ(screen.At(1, 23).attr & 0x0F, 7);   // <
  EXPECT_EQ(screen.At(2, 23).attr & 0x0F, 14);  // D
  EXPECT_EQ(screen.At(3, 23).attr & 0x0F, 7);   // >
  EXPECT_EQ(screen.At(4, 23).attr & 0x0F, 7);   // =
  EXPECT_EQ(screen.At(38, 23).attr & 0x0F, 14); // e of enter
  EXPECT_EQ(screen.At(2, 24).attr & 0x0F, 14);  // N
  EXPECT_EQ(screen.Attr() & 0x0F, 7);
}

TEST_F(BrowserTest, MovementKeys) {
  // 45 lines: pages of 20, 20 and 5. Row 2 shows line 1 of the page.
  struct {
    const char* what;
    std::string keys;
    std::string firstLine;  // Row(2) at the end: which page
    int bar;                // line of the page with the bar
  } cases[] = {
      {"down", "DD", " F1.ANS  picture 1", 3},
      {"down with 2 and +", "2+", " F1.ANS  picture 1", 3},
      {"down off line 20 goes to the next page", std::string(20, 'D'), " F21.ANS  picture 21", 1},
      {"up", "DDU", " F1.ANS  picture 1", 2},
      {"up on line 1 of page 1 does nothing", "U", " F1.ANS  picture 1", 1},
      {"up on line 1 of page 3 shows page 2 at line 20", "NNU", " F21.ANS  picture 21", 20},
      {"up with 8 and -", "DD8-", " F1.ANS  picture 1", 1},
      {"bottom", "B", " F1.ANS  picture 1", 20},
      {"top", "BT", " F1.ANS  picture 1", 1},
      {"bottom and top with 1 and 7", "17", " F1.ANS  picture 1", 1},
      {"bottom of the short last page", "NNB", " F41.ANS  picture 41", 5},
      {"down on the last line of a short last page", "NNBD", " F41.ANS  picture 41", 5},
      {"next", "N", " F21.ANS  picture 21", 1},
      {"next with 3", "3", " F21.ANS  picture 21", 1},
      {"next on the last page does nothing", "NNN", " F41.ANS  picture 41", 1},
      {"prior on page 1 does nothing", "P", " F1.ANS  picture 1", 1},
      {"prior", "NDDP", " F1.ANS  picture 1", 1},
      {"prior with 9", "N9", " F1.ANS  picture 1", 1},
      {"first on page 1 does nothing", "DF", " F1.ANS  picture 1", 2},
      {"first", "NNF", " F1.ANS  picture 1", 1},
      {"lower case", "nd", " F21.ANS  picture 21", 2},
  };
  List(Lines(45));
  for (const auto& c : cases) {
    Browse(c.keys + "Q");
    EXPECT_EQ(Row(2), c.firstLine) << c.what;
    EXPECT_EQ(BarRow(), c.bar + 1) << c.what;
  }
}

TEST_F(BrowserTest, DownOnLine20OfTheLastPageWrapsWithoutARedraw) {
  List(Lines(40));
  fakes::FakeLine& l = UseLine();
  Browse("N" + std::string(19, 'D') + "D" + "Q");
  EXPECT_EQ(Row(2), " F21.ANS  picture 21");
  EXPECT_EQ(BarRow(), 2);
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 2u);  // page 1, page 2
}

TEST_F(BrowserTest, RedrawKeys) {
  struct {
    std::string keys;
    size_t pages;  // pages drawn
  } cases[] = {{"", 1}, {"R", 2}, {"5", 2}, {"O", 2}, {"RRR", 4}, {"DDR", 2}};
  List(Lines(10));
  for (const auto& c : cases) {
    fakes::FakeLine& l = UseLine();
    Browse(c.keys + "Q");
    EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), c.pages) << c.keys;
  }
  // R keeps the bar where it was.
  Browse("DDRQ");
  EXPECT_EQ(BarRow(), 4);
}

TEST_F(BrowserTest, CallerCursorSequences) {
  struct {
    std::string sent;  // what the caller's terminal sends, Q at the end
    int bar;
    std::string firstLine;
  } cases[] = {
      {"\x1b[B\x1b[BQ", 3, " F1.ANS  picture 1"},
      {"\x1b[B\x1b[B\x1b[AQ", 2, " F1.ANS  picture 1"},
      {"\x1bOB\x1bOBQ", 3, " F1.ANS  picture 1"},
      {"\x1bOBQ", 2, " F1.ANS  picture 1"},
      {"\x1b[K" "Q", 20, " F1.ANS  picture 1"},
      {"\x1b[K\x1b[HQ", 1, " F1.ANS  picture 1"},
      {"\x1b[qQ", 1, " F21.ANS  picture 21"},
      {"\x1b[q\x1b[rQ", 1, " F1.ANS  picture 1"},
      {"\x1b[ZQ", 1, " F1.ANS  picture 1"},  // no meaning
      // Page and Home/End keys as VT220 terminals, PuTTY and telnet send them
      {"\x1b[6~Q", 1, " F21.ANS  picture 21"},
      {"\x1b[6~\x1b[6~\x1b[5~Q", 1, " F21.ANS  picture 21"},
      {"\x1b[4~Q", 20, " F1.ANS  picture 1"},
      {"\x1b[4~\x1b[1~Q", 1, " F1.ANS  picture 1"},
      {"\x1b[6;5~Q", 1, " F21.ANS  picture 21"},  // with a modifier
      // xterm's End and Home
      {"\x1b[FQ", 20, " F1.ANS  picture 1"},
      {"\x1bOFQ", 20, " F1.ANS  picture 1"},
      {"\x1bOF\x1bOHQ", 1, " F1.ANS  picture 1"},
      // the BBS terminals' page keys
      {"\x1b[UQ", 1, " F21.ANS  picture 21"},
      {"\x1b[U\x1b[U\x1b[VQ", 1, " F21.ANS  picture 21"},
      // Insert and Delete do nothing, and leave nothing behind
      {"\x1b[2~\x1b[3~\x1b[BQ", 2, " F1.ANS  picture 1"},
  };
  List(Lines(45));
  for (const auto& c : cases) {
    fakes::FakeLine& l = UseLine();
    l.Feed(c.sent);
    FileBrowser(context);
    EXPECT_EQ(BarRow(), c.bar + 1) << c.sent.substr(1);
    EXPECT_EQ(Row(2), c.firstLine) << c.sent.substr(1);
  }
}

// A cursor or page key moves the bar alike whichever side presses it and in
// whichever form its terminal sends it: the caller's on the line, the
// sysop's in local mode from the local terminal through the platform's
// decoder. Each starts on line 5 of page 2.
TEST_F(BrowserTest, ACursorKeyIsTheSameKeyFromTheCallerAndTheSysop) {
  struct {
    std::string caller;  // one form a caller's terminal sends
    std::string sysop;   // the same key from the sysop's terminal
    int bar;
    std::string firstLine;
  } cases[] = {
      {"\x1b[A", "\x1b[A", 4, " F21.ANS  picture 21"},
      {"\x1bOA", "\x1bOA", 4, " F21.ANS  picture 21"},
      {"\x1b[1;5A", "\x1b[1;5A", 4, " F21.ANS  picture 21"},
      {"\x1b" "A", "\x1b[A", 4, " F21.ANS  picture 21"},  // the older terminals' bare letter
      {"\x1b[B", "\x1b[B", 6, " F21.ANS  picture 21"},
      {"\x1bOB", "\x1bOB", 6, " F21.ANS  picture 21"},
      {"\x1b[1;2B", "\x1b[1;2B", 6, " F21.ANS  picture 21"},
      {"\x1b" "B", "\x1b[B", 6, " F21.ANS  picture 21"},
      {"\x1b[H", "\x1b[H", 1, " F21.ANS  picture 21"},
      {"\x1bOH", "\x1bOH", 1, " F21.ANS  picture 21"},
      {"\x1b[1~", "\x1b[1~", 1, " F21.ANS  picture 21"},
      {"\x1b[7~", "\x1b[7~", 1, " F21.ANS  picture 21"},
      {"\x1b" "H", "\x1b[H", 1, " F21.ANS  picture 21"},
      {"\x1b[F", "\x1b[F", 20, " F21.ANS  picture 21"},
      {"\x1bOF", "\x1bOF", 20, " F21.ANS  picture 21"},
      {"\x1b[4~", "\x1b[4~", 20, " F21.ANS  picture 21"},
      {"\x1b[8~", "\x1b[8~", 20, " F21.ANS  picture 21"},
      {"\x1b[K", "\x1b[F", 20, " F21.ANS  picture 21"},
      {"\x1b[5~", "\x1b[5~", 1, " F1.ANS  picture 1"},
      {"\x1b[5;5~", "\x1b[5;5~", 1, " F1.ANS  picture 1"},
      {"\x1b[V", "\x1b[V", 1, " F1.ANS  picture 1"},
      {"\x1b[r", "\x1b[5~", 1, " F1.ANS  picture 1"},
      {"\x1b[6~", "\x1b[6~", 1, " F41.ANS  picture 41"},
      {"\x1b[6;2~", "\x1b[6;2~", 1, " F41.ANS  picture 41"},
      {"\x1b[U", "\x1b[U", 1, " F41.ANS  picture 41"},
      {"\x1b[q", "\x1b[6~", 1, " F41.ANS  picture 41"},
  };
  List(Lines(45));
  for (const auto& c : cases) {
    SCOPED_TRACE("ESC " + c.caller.substr(1));
    fakes::FakeLine& l = UseLine();
    l.Feed("NDDDD" + c.caller + "Q");
    FileBrowser(context);
    EXPECT_EQ(BarRow(), c.bar + 1);
    EXPECT_EQ(Row(2), c.firstLine);

    FossilUseLine(nullptr);
    Session.LocalMode = true;
    keys.Answer("NDDDD");
    std::vector<int> codes = fakes::SysopTerminalCodes(c.sysop);
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == 0) keys.Extended(codes[++i]);
      else keys.Answer(std::string(1, static_cast<char>(codes[i])));
    }
    Browse("Q");
    EXPECT_EQ(BarRow(), c.bar + 1);
    EXPECT_EQ(Row(2), c.firstLine);
  }
}

// Outside local mode what follows a caller's ESC is read from the caller's
// line alone: a key the sysop pressed meanwhile is neither taken into the
// caller's sequence nor lost, and a sequence the caller never finishes is
// given up within a second instead of holding the sysop's keys back.
TEST_F(BrowserTest, ACallersSequenceIsReadFromTheCallerAlone) {
  List(Lines(45));
  fakes::FakeLine& l = UseLine();
  // The caller's Down, then the sysop's D (Down too): the bar moves twice.
  l.Feed("\x1b[BQ");
  keys.Type("D");
  FileBrowser(context);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(BarRow(), 3 + 1);

  // The caller's ESC [ and nothing more; the sysop's Q comes meanwhile.
  fakes::TimedKeyboard timed(clock);
  plat::Dev().keyboard = &timed;
  UseLine().Feed("\x1b[");
  int64_t before = clock.MonotonicMs();
  timed.At(before + 50, "Q");
  FileBrowser(context);
  EXPECT_GE(clock.MonotonicMs() - before, 1000);
  EXPECT_LT(clock.MonotonicMs() - before, 1200);
  EXPECT_FALSE(timed.KeyPressed());
  plat::Dev().keyboard = &keys;
}

// The browser acts on a caller's key 10 ms after it came. On a line that
// can hold its output the door acts at once and the line holds what it
// sends for those 10 ms; after ESC the wait stays a real one, in which the
// rest of a cursor key's sequence arrives.
TEST_F(BrowserTest, TheKeyDelayHoldsTheCallersLineExceptAfterEscape) {
  List(Lines(45));
  fakes::FakeLine& l = UseLine();
  l.holdable = true;
  l.Feed("dd\x1b[BQ");
  int64_t before = clock.MonotonicMs();
  FileBrowser(context);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(BarRow(), 2 + 3);
  // d, d and Q held the line; the Down after ESC waited.
  EXPECT_EQ(l.holds, (std::vector<int>{10, 10, 10}));
  EXPECT_GE(clock.MonotonicMs() - before, 10);
  // Without a line that holds, every key waits.
  fakes::FakeLine& plain = UseLine();
  plain.Feed("ddQ");
  before = clock.MonotonicMs();
  FileBrowser(context);
  EXPECT_GE(clock.MonotonicMs() - before, 30);
  EXPECT_TRUE(plain.holds.empty());
}

TEST_F(BrowserTest, LoneEscapeLeaves) {
  List(Lines(5));
  fakes::FakeLine& l = UseLine();
  l.Feed("\x1b");
  FileBrowser(context);
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 1u);
}

TEST_F(BrowserTest, LocalCursorKeys) {
  struct {
    std::vector<int> scans;
    int bar;
    std::string firstLine;
  } cases[] = {
      {{80, 80}, 3, " F1.ANS  picture 1"},        // Down
      {{80, 80, 72}, 2, " F1.ANS  picture 1"},    // Up
      {{79}, 20, " F1.ANS  picture 1"},           // End
      {{79, 71}, 1, " F1.ANS  picture 1"},        // Home
      {{81}, 1, " F21.ANS  picture 21"},          // PgDn
      {{81, 73}, 1, " F1.ANS  picture 1"},        // PgUp
      {{32, 59}, 1, " F1.ANS  picture 1"},        // Alt-D, F1: nothing here
  };
  List(Lines(45));
  for (const auto& c : cases) {
    for (int s : c.scans) keys.Extended(s);
    Browse("Q");
    EXPECT_EQ(BarRow(), c.bar + 1) << c.scans[0];
    EXPECT_EQ(Row(2), c.firstLine) << c.scans[0];
  }
}

// The sysop's terminal goes (the window is closed: SIGHUP) while the local
// browser waits for a key: the session ends then, as at every other
// prompt, instead of the door staying on with its node taken until the idle
// time or the time limit ends it.
TEST_F(BrowserTest, HangupWhileTheLocalBrowserWaitsEndsTheSession) {
  List(Lines(5));
  FossilUseLine(nullptr);
  Session.LocalMode = true;
  fakes::TimedKeyboard timed(clock);
  plat::Dev().keyboard = &timed;
  int64_t start = clock.MonotonicMs();
  timed.At(start + 60000, "Q");  // nobody is there: the only key comes a minute later
  plat::InstallLineSignals();
  std::raise(SIGHUP);
  int code = -1;
  try {
    FileBrowser(context);
  } catch (const plat::HaltRequest& h) {
    code = h.code;
  }
  plat::ClearHangup();
  plat::Dev().keyboard = &keys;
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Session.CarrierLost);
  EXPECT_LT(clock.MonotonicMs() - start, 2000);
}

TEST_F(BrowserTest, OutsideLocalModeTheSysopsCursorKeysArriveAsCharacters) {
  List(Lines(45));
  // End (79) is "O": the page is drawn again; PgDn (81) is "Q": the browser ends.
  fakes::FakeLine& l = UseLine();
  keys.Extended(79);
  keys.Extended(81);
  FileBrowser(context);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 2u);
}

TEST_F(BrowserTest, SpaceTagsFiles) {
  Config.DebugMode = true;
  List("A.ANS  one\r\n   more about A\r\nB.ANS  two\r\nART.ZIP  archive\r\n");
  struct {
    std::string keys;
    std::string tcount;
    std::vector<std::string> rows;  // rows 2..5 afterwards
  } cases[] = {
      {" ", "TCount: 1", {">A.ANS  one", "    more about A", " B.ANS  two", " ART.ZIP  archive (a)"}},
      {"  ", "TCount: 0", {" A.ANS  one", "    more about A", " B.ANS  two", " ART.ZIP  archive (a)"}},
      {"D ", "TCount: 0", {" A.ANS  one", "    more about A", " B.ANS  two", " ART.ZIP  archive (a)"}},
      {" DD ", "TCount: 2", {">A.ANS  one", "    more about A", ">B.ANS  two", " ART.ZIP  archive (a)"}},
  };
  for (const auto& c : cases) {
    FreeAreaList();
    List("A.ANS  one\r\n   more about A\r\nB.ANS  two\r\nART.ZIP  archive\r\n");
    fakes::FakeLine& l = UseLine();
    Browse(c.keys + "*xQ");
    std::string sent = l.Sent();
    EXPECT_NE(sent.find(c.tcount), std::string::npos) << c.keys;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Row(2 + i), c.rows[i]) << c.keys;
  }
}

TEST_F(BrowserTest, ArchiveCannotBeTagged) {
  Config.DebugMode = true;
  List("A.ANS  one\r\nART.ZIP  archive\r\n");
  int64_t at = -1;
  std::string row23, row24;
  keys.Answer("D ");
  keys.When(
      [&] {
        if (Row(24) != "Press any key to continue ....") return false;
        row23 = Row(23);
        row24 = Row(24);
        return true;
      },
      "x");
  keys.Answer("*");
  std::string tcount;
  keys.When(
      [&] {
        if (Row(23).rfind("File:", 0) != 0) return false;
        tcount = Row(23);
        return true;
      },
      "x");
  keys.Answer("Q");
  FileBrowser(context);
  (void)at;
  EXPECT_EQ(row23, "That file cannot be tagged .. only displayed .. use <enter> key");
  EXPECT_EQ(row24, "Press any key to continue ....");
  EXPECT_EQ(tcount, "File: [ART.ZIP]  TCount: 0");
  // The legend is back.
  EXPECT_EQ(Row(23), kLegend1);
  EXPECT_EQ(Row(3), " ART.ZIP  archive (a)");
}

TEST_F(BrowserTest, StarWithoutDebugDoesNothing) {
  List(Lines(3));
  fakes::FakeLine& l = UseLine();
  Browse("*Q");
  EXPECT_EQ(l.Sent().find("TCount"), std::string::npos);
  EXPECT_EQ(l.Sent().find("Press any key"), std::string::npos);
}

TEST_F(BrowserTest, EnterShowsThePictureThenTheSamePageAgain) {
  List(Lines(25));
  Write("PICS/F2.ANS", "\x1b[1;36mSECOND PICTURE");
  fakes::FakeLine& l = UseLine();
  Browse("D\r\rQ");
  std::string sent = l.Sent();
  size_t help = sent.find("<S>lower, <F>aster, Press any other key to stop screen");
  size_t art = sent.find("SECOND PICTURE");
  size_t end = sent.find("Press <Enter> to continue");
  ASSERT_NE(help, std::string::npos);
  ASSERT_NE(art, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(help, art);
  EXPECT_LT(art, end);
  EXPECT_EQ(sent.find("[A]bort Slide Show"), std::string::npos);
  // The page comes back with the bar where it was.
  EXPECT_NE(sent.find("Our pictures", end), std::string::npos);
  EXPECT_EQ(BarRow(), 3);
  EXPECT_EQ(Row(3), " F2.ANS  picture 2");
}

TEST_F(BrowserTest, KeyDuringThePictureGivesTheStopPrompt) {
  List(Lines(3));
  Write("PICS/F1.ANS", std::string(500, '#'));
  fakes::FakeLine& l = UseLine();
  keys.Answer("\r");
  keys.Type("x");  // pressed while the picture runs
  std::string prompt;
  keys.When(
      [&] {
        prompt = Row(24);
        return true;
      },
      "q");
  Browse("Q");
  EXPECT_EQ(prompt, "[R]edisplay Screen, [Q]uit Current Screen:");
  EXPECT_NE(l.Sent().find("[R]edisplay Screen, [Q]uit Current Screen: "), std::string::npos);
  EXPECT_EQ(l.Sent().find("Press <Enter> to continue"), std::string::npos);
  EXPECT_EQ(Row(1), "Our pictures");
}

TEST_F(BrowserTest, EnterOnLinesWithoutAFileDoesNothing) {
  List("   just a description\r\n! a comment\r\n");
  fakes::FakeLine& l = UseLine();
  Browse("\r D\r Q");
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 1u);
  EXPECT_EQ(l.Sent().find("<S>lower"), std::string::npos);
}

TEST_F(BrowserTest, EmptyListShowsTitleAndLegendOnly) {
  List("");
  fakes::FakeLine& l = UseLine();
  Browse("\r DUBTNPS\rQ");
  EXPECT_EQ(Row(1), "Our pictures");
  for (int y = 2; y <= 22; ++y) EXPECT_EQ(Row(y), "") << y;
  EXPECT_EQ(Row(23), kLegend1);
  EXPECT_EQ(Row(24), "<R>=Redisplay <S>=Slide Show");
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 1u);
}

TEST_F(BrowserTest, SlideShowShowsTaggedFilesInListOrder) {
  List(Lines(25));
  Write("PICS/F2.ANS", "PICTURE-TWO");
  Write("PICS/F23.ANS", "PICTURE-TWENTY-THREE");
  Write("PICS/F3.ANS", "PICTURE-THREE");
  fakes::FakeLine& l = UseLine();
  // Tag F23 on page 2 first, then F2 and F3 on page 1; show them.
  Browse("NDD PD D S\r\r\rQ");
  std::string sent = l.Sent();
  size_t two = sent.find("PICTURE-TWO"), three = sent.find("PICTURE-THREE"),
         twentyThree = sent.find("PICTURE-TWENTY-THREE");
  ASSERT_NE(two, std::string::npos);
  ASSERT_NE(three, std::string::npos);
  ASSERT_NE(twentyThree, std::string::npos);
  EXPECT_LT(two, three);
  EXPECT_LT(three, twentyThree);
  EXPECT_EQ(Count(sent, "Press <Enter> to continue, [A]bort Slide Show"), 3u);
  // The tags are gone.
  for (int y = 2; y <= 21; ++y) EXPECT_NE(Row(y)[0], '>') << y;
}

TEST_F(BrowserTest, AbortEndsTheSlideShowAndClearsTheRemainingTags) {
  Config.DebugMode = true;
  List(Lines(5));
  Write("PICS/F1.ANS", "PICTURE-ONE");
  Write("PICS/F2.ANS", "PICTURE-TWO");
  fakes::FakeLine& l = UseLine();
  Browse(" D SA*xQ");
  std::string sent = l.Sent();
  EXPECT_NE(sent.find("PICTURE-ONE"), std::string::npos);
  EXPECT_EQ(sent.find("PICTURE-TWO"), std::string::npos);
  EXPECT_NE(sent.find("TCount: 0"), std::string::npos);
  EXPECT_EQ(Row(2), " F1.ANS  picture 1");
  EXPECT_EQ(Row(3), " F2.ANS  picture 2");
}

TEST_F(BrowserTest, QuitAtTheStopPromptGoesOnWithTheNextPicture) {
  List(Lines(5));
  Write("PICS/F1.ANS", "PICTURE-ONE" + std::string(300, '.'));
  Write("PICS/F2.ANS", "PICTURE-TWO");
  fakes::FakeLine& l = UseLine();
  keys.Answer(" D S");
  keys.Type("x");    // stops the first picture
  keys.Answer("q");  // at the stop prompt: on to the next
  Browse("\rQ");
  std::string sent = l.Sent();
  EXPECT_NE(sent.find("[R]edisplay Screen, [Q]uit Current Screen, [A]bort Slide Show: "), std::string::npos);
  EXPECT_NE(sent.find("PICTURE-TWO"), std::string::npos);
}

TEST_F(BrowserTest, SlideShowWithoutTagsActsLikeEnter) {
  List(Lines(3));
  Write("PICS/F2.ANS", "PICTURE-TWO");
  fakes::FakeLine& l = UseLine();
  Browse("DS\rQ");
  std::string sent = l.Sent();
  EXPECT_NE(sent.find("PICTURE-TWO"), std::string::npos);
  EXPECT_NE(sent.find("Press <Enter> to continue"), std::string::npos);
  EXPECT_EQ(sent.find("[A]bort Slide Show"), std::string::npos);
}

TEST_F(BrowserTest, HelpKeyShowsTheHelpFile) {
  Write("LUMAHELP.TXT", "How to use the browser\r\n");
  Config.HelpFileName = "C:\\LUMAHELP.TXT";
  List(Lines(3));
  for (const char* key : {"?", "h", "H"}) {
    Session.PagingOn = false;
    std::string shown;
    keys.Answer(key);
    keys.When(
        [&] {
          if (Row(25) != "Press any key to continue ....") return false;
          shown = Row(1) + "|" + Row(25);
          return true;
        },
        "x");
    Browse("Q");
    EXPECT_EQ(shown, "How to use the browser|Press any key to continue ....") << key;
    EXPECT_TRUE(Session.PagingOn);
    EXPECT_EQ(Row(1), "Our pictures");
  }
}

TEST_F(BrowserTest, MissingHelpFileIsReported) {
  Config.HelpFileName = "C:\\NOHELP.TXT";
  List(Lines(3));
  std::string shown;
  keys.Answer("?");
  keys.When(
      [&] {
        shown = Row(23) + "|" + Row(24);
        return true;
      },
      "x");
  Browse("Q");
  EXPECT_EQ(shown, "Help file does not exist!|Press any key to continue ....");
  EXPECT_EQ(Row(23), kLegend1);
}

TEST_F(BrowserTest, VersionScreenWaitsForAKey) {
  List(Lines(3));
  std::string last;
  keys.Answer("V");
  keys.When(
      [&] {
        last = Row(25);
        return true;
      },
      "x");
  Browse("Q");
  EXPECT_EQ(last, "Press any key to continue ....");
  EXPECT_EQ(Row(1), "Our pictures");
}

TEST_F(BrowserTest, InfoKeyShowsTheSauceRecordThenThePageAsItWas) {
  List(Lines(25));
  doortest::SauceRecord r;
  r.title = "Pathology of Power";
  r.author = "Otium";
  r.group = "Galza";
  r.date = "19970805";
  r.fileSize = 5439;
  r.tinfo[1] = 109;
  r.flags = 1;
  r.font = "IBM VGA";
  r.comments = 2;
  Write("PICS/F3.ANS", "\x1b[0mART\x1a" + doortest::SauceComments({"Drawn for the pack.", "Second line"}) + r.Bytes());
  fakes::FakeLine& l = UseLine();
  std::vector<std::string> shown;
  keys.Answer("DDI");
  keys.When(
      [&] {
        shown.clear();
        for (int y = 1; y <= 24; ++y) shown.push_back(Row(y));
        return true;
      },
      "x");
  Browse("Q");
  const std::vector<std::string> want = {
      "SAUCE information of F3.ANS",
      "",
      "  Title:          Pathology of Power",
      "  Author:         Otium",
      "  Group:          Galza",
      "  Date:           1997-08-05",
      "  File size:      5439 bytes",
      "  Data type:      Character",
      "  File type:      ANSi",
      "  Width x lines:  80 x 109",
      "  Font:           IBM VGA",
      "  iCE colours:    yes",
      "  Comments:       2 lines",
      "    Drawn for the pack.",
      "    Second line",
  };
  ASSERT_EQ(shown.size(), 24u);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(shown[i], want[i]) << "row " << i + 1;
  for (size_t i = want.size(); i < 23; ++i) EXPECT_EQ(shown[i], "") << "row " << i + 1;
  EXPECT_EQ(shown[23], "Press any key to continue ....");
  // The caller sees the same screen.
  std::string sent = l.Sent();
  for (const char* text : {"SAUCE information of F3.ANS", "Pathology of Power", "1997-08-05", "Drawn for the pack."})
    EXPECT_NE(sent.find(text), std::string::npos) << text;
  // The page comes back with the bar on the third line.
  EXPECT_EQ(Row(1), "Our pictures");
  EXPECT_EQ(Row(2), " F1.ANS  picture 1");
  EXPECT_EQ(BarRow(), 4);
  EXPECT_EQ(Row(23), kLegend1);
}

TEST_F(BrowserTest, CommentsBeyondTheScreenAreCounted) {
  List(Lines(1));
  doortest::SauceRecord r;
  r.comments = 12;
  std::string block = "COMNT";
  for (int i = 1; i <= 12; ++i) {
    std::string line = "comment " + std::to_string(i);
    line.resize(64, ' ');
    block += line;
  }
  Write("PICS/F1.ANS", "ART\x1a" + block + r.Bytes());
  UseLine();  // a caller's screen: 24 rows, the prompt on the last
  std::vector<std::string> shown;
  keys.Answer("I");
  keys.When(
      [&] {
        shown.clear();
        for (int y = 13; y <= 24; ++y) shown.push_back(Row(y));
        return true;
      },
      "x");
  Browse("Q");
  std::vector<std::string> want = {"  Comments:       12 lines"};
  for (int i = 1; i <= 8; ++i) want.push_back("    comment " + std::to_string(i));
  want.push_back("    ... 4 more lines");
  want.push_back("");
  want.push_back("Press any key to continue ....");
  EXPECT_EQ(shown, want);
}

TEST_F(BrowserTest, InfoKeyWithoutASauceRecordSaysSo) {
  List(Lines(3));
  Write("PICS/F1.ANS", "\x1b[0mno record here\x1a");
  std::string shown;
  keys.Answer("I");
  keys.When(
      [&] {
        shown = Row(1) + "|" + Row(3) + "|" + Row(25);
        return true;
      },
      "x");
  Browse("Q");
  EXPECT_EQ(shown, "SAUCE information of F1.ANS|No SAUCE information.|Press any key to continue ....");
  EXPECT_EQ(Row(1), "Our pictures");
  EXPECT_EQ(BarRow(), 2);
}

TEST_F(BrowserTest, InfoKeyOnLinesWithoutAFileDoesNothing) {
  // A description line, a listed file that is not there, and a name that
  // reaches outside the area.
  Write("SECRET.ANS", "SECRET");
  List("   just a description\r\nGONE.ANS  not there\r\nA\\..\\SECRET.ANS\r\n");
  fakes::FakeLine& l = UseLine();
  Browse("IDIDIQ");
  EXPECT_EQ(l.Sent().find("SAUCE information"), std::string::npos);
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 1u);
}

TEST_F(BrowserTest, NestedArchiveIsRefused) {
  List("ART.ZIP  archive\r\n");
  Write("PICS/ART.ZIP", "PK");
  InsideArchive = true;
  std::string shown;
  keys.Answer("\r");
  keys.When(
      [&] {
        shown = Row(23) + "|" + Row(24);
        return true;
      },
      "x");
  Browse("Q");
  EXPECT_EQ(shown, "Nested archives are not supported .. sorry.|Press any key to continue ....");
  EXPECT_EQ(Row(23), kLegend1);
}

TEST_F(BrowserTest, NamesThatReachOutsideTheAreaShowNothing) {
  Write("SECRET.ANS", "SECRET-BYTES");
  fs::create_directories(root_ + "/PICS");
  fs::create_symlink(root_ + "/SECRET.ANS", root_ + "/PICS/LINK.ANS");
  Write("PICS/INSIDE.ANS", "INSIDE-BYTES");
  fs::create_symlink(root_ + "/PICS/INSIDE.ANS", root_ + "/PICS/ALIAS.ANS");
  List("LINK.ANS  a link out of the area\r\nA\\..\\SECRET.ANS\r\nALIAS.ANS  a link inside\r\n");
  fakes::FakeLine& l = UseLine();
  // Each refused name is a message that takes a key.
  Browse("\rxD\rxD\r\rQ");
  std::string sent = l.Sent();
  EXPECT_EQ(sent.find("SECRET-BYTES"), std::string::npos);
  EXPECT_NE(sent.find("INSIDE-BYTES"), std::string::npos);
  EXPECT_EQ(Count(sent, "<S>lower"), 1u);
  EXPECT_EQ(Count(sent, "I cannot open LINK.ANS .. sorry."), 1u);
  EXPECT_EQ(Count(sent, "I cannot open A\\..\\SECRET.ANS .. sorry."), 1u);
}

// A listed picture that cannot be opened (gone, or a folder) is told to
// the caller on the legend rows, viewed alone or in a slide show, and the
// log names the file where it was looked for on disk.
TEST_F(BrowserTest, PictureThatCannotBeOpenedIsTold) {
  fs::create_directories(root_ + "/PICS/FOLDER.ANS");
  Write("PICS/HERE.ANS", "HERE-BYTES");
  List("GONE.ANS  not there\r\nFOLDER.ANS  a folder\r\nHERE.ANS  a picture\r\n");
  std::string log = root_ + "/door.log";
  DoorLogOpen(log);
  fakes::FakeLine& l = UseLine();
  std::vector<std::string> shown;
  auto message = [&] {
    shown.push_back(Row(23) + "|" + Row(24));
    return true;
  };
  keys.Answer("\r");
  keys.When(message, "x");
  // Tags on all three, then the slide show: two messages, then HERE.ANS
  // with its end prompt answered.
  keys.Answer(" D D S");
  keys.When(message, "x");
  keys.When(message, "x");
  keys.Answer("\r");
  Browse("Q");
  DoorLogClose();
  std::string gone = "I cannot open GONE.ANS .. sorry.|Press any key to continue ....";
  std::string folder = "I cannot open FOLDER.ANS .. sorry.|Press any key to continue ....";
  // Each message stands on the legend rows while it waits for its key.
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), (std::set<std::string>{gone, folder}));
  EXPECT_EQ(Count(l.Sent(), "I cannot open GONE.ANS .. sorry."), 2u);
  EXPECT_EQ(Count(l.Sent(), "I cannot open FOLDER.ANS .. sorry."), 1u);
  EXPECT_EQ(Count(l.Sent(), "HERE-BYTES"), 1u);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(Count(text, "picture " + root_ + "/PICS/GONE.ANS: cannot be opened, no such file"), 2u);
  EXPECT_EQ(Count(text, "picture " + root_ + "/PICS/FOLDER.ANS: cannot be opened, not a regular file"), 1u);
  EXPECT_EQ(Count(text, "picture " + root_ + "/PICS/HERE.ANS: opened, 10 bytes"), 1u);
}

TEST_F(BrowserTest, ArchiveThatReachesOutsideTheAreaIsNotOpened) {
  Write("OUT.ZIP", "PK");
  fs::create_directories(root_ + "/PICS");
  fs::create_symlink(root_ + "/OUT.ZIP", root_ + "/PICS/OUT.ZIP");
  List("OUT.ZIP  an archive elsewhere\r\n");
  // Inside an archive the viewer would answer with its nested message at
  // once; a refused name never reaches it.
  InsideArchive = true;
  fakes::FakeLine& l = UseLine();
  Browse("\rQ");
  EXPECT_EQ(l.Sent().find("Nested archives"), std::string::npos);
  EXPECT_EQ(Count(l.Sent(), "\x1b[2J"), 2u);
}

TEST_F(BrowserTest, AreaFileRule) {
  fs::create_directories(root_ + "/PICS/SUB");
  Write("PICS/OK.ANS", "x");
  Write("OUT.ANS", "x");
  fs::create_symlink(root_ + "/OUT.ANS", root_ + "/PICS/OUT.ANS");
  fs::create_symlink(root_, root_ + "/PICS/UP");
  struct {
    std::string name;
    bool allowed;
  } cases[] = {
      {"OK.ANS", true},      {"ok.ans", true},    {"MISSING.ANS", true},  // opening fails later
      {"OUT.ANS", false},    {"..", false},       {"..\\OUT.ANS", false}, {"SUB/OK.ANS", false},
      {"SUB\\OK.ANS", false}, {"C:OUT.ANS", false}, {"A..B", false},       {"", false},
      {"UP", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AreaFileAllowed("C:\\PICS", c.name), c.allowed) << c.name;
  EXPECT_EQ(AreaFileName("C:\\PICS", "OK.ANS"), "C:\\PICS\\OK.ANS");
}

}  // namespace
