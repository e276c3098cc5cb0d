#include "door/door_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "door/config_words.h"
#include "door/door_test_files.h"
#include "kit/config_report.h"
#include "kit/session_log.h"
#include "kit/session.h"
#include "platform/arena.h"

namespace {

class DoorConfigTest : public doortest::DoorFilesTest {
 protected:
  void SetUp() override {
    DoorFilesTest::SetUp();
    ResetDoorConfig();
  }
  // Writes the configuration and reads it; the exit code when it ends the program.
  std::optional<int> Read(const std::string& text) {
    Write("Lumadex.ctl", text);
    return HaltCode([&] { ReadDoorConfig("C:\\LUMADEX.CTL", arena); });
  }
  std::vector<const AreaRecord*> Areas() const {
    std::vector<const AreaRecord*> out;
    for (const AreaRecord* a = Config.AreaList.Head; a; a = a->Next) out.push_back(a);
    return out;
  }
  std::vector<std::string> Extensions(const RecordList<ExtensionRecord>& list) const {
    std::vector<std::string> out;
    for (const ExtensionRecord* e = list.Head; e; e = e->Next) out.emplace_back(e->Extension);
    return out;
  }

  plat::Arena arena{1 << 20};
};

constexpr const char* kOneArea = "AREATABLE\n1 C:\\PICS\nENDAREATABLE\n\n";

TEST_F(DoorConfigTest, DefaultsAfterReset) {
  Session.TimeOutFile = "OLD.TXT";
  Config.DebugMode = true;
  ResetDoorConfig();
  EXPECT_EQ(Config.HelpFileName, "LUMAHELP");
  EXPECT_EQ(Session.TimeOutFile, "");
  EXPECT_FALSE(Config.DebugMode);
  EXPECT_TRUE(Config.AreaList.Empty());
  EXPECT_TRUE(Config.UseUnpackerList.Empty());
}

TEST_F(DoorConfigTest, AreaLines) {
  struct Case {
    const char* line;
    int number;
    const char* directory;
    const char* listFile;
  } cases[] = {
      {"12 c:\\pics\\ansi\\", 12, "C:\\PICS\\ANSI", "C:\\PICS\\ANSI\\Files.BBS"},
      {"12,c:\\pics\\ansi,pics.lst", 12, "C:\\PICS\\ANSI", "C:\\PICS\\ANSI\\PICS.LST"},
      {"7 D:\\ART d:\\lists\\art.lst", 7, "D:\\ART", "D:\\LISTS\\ART.LST"},
      // Linux paths as a sysop writes them: the folder's last slash goes as a
      // backslash would, a listing with a slash is a path of its own, and a
      // long listing name is kept whole.
      {"8 /srv/bbs/art/ /srv/bbs/lists/gallery.lst", 8, "/SRV/BBS/ART", "/SRV/BBS/LISTS/GALLERY.LST"},
      {"9 /srv/bbs/art gallery-files.bbs", 9, "/SRV/BBS/ART", "/SRV/BBS/ART\\GALLERY-FILES.BBS"},
      {"abc D:\\ART", 0, "D:\\ART", "D:\\ART\\Files.BBS"},
      {"5", 5, "", "\\Files.BBS"},
      {"x", 0, "", "\\Files.BBS"},
      {"$1F\bD:\\HEX  extra.lst  ignored.lst", 31, "D:\\HEX", "D:\\HEX\\EXTRA.LST"},
      {"-3 C:\\A\\\\", -3, "C:\\A\\", "C:\\A\\\\Files.BBS"},
      {"65548 C:\\WRAP", 12, "C:\\WRAP", "C:\\WRAP\\Files.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetDoorConfig();
    ASSERT_EQ(Read(std::string("AREATABLE\n") + c.line + "\nENDAREATABLE\n\n"), std::nullopt);
    ASSERT_EQ(Areas().size(), 1u);
    const AreaRecord& a = *Areas()[0];
    EXPECT_EQ(a.Number, c.number);
    EXPECT_EQ(a.Directory, c.directory);
    EXPECT_EQ(a.ListFile, c.listFile);
    EXPECT_EQ(a.Description, "");
  }
}

TEST_F(DoorConfigTest, AreaDirectoryAndListFileAreCut) {
  // An 80-character word: the directory keeps 72, the listing file 80.
  ASSERT_EQ(Read("AREATABLE\n1 C:\\" + std::string(77, 'd') + "\n"
                 // 83 characters: the word rule drops the 81st, "dd" becomes the third word.
                 "2 C:\\" + std::string(80, 'd') + "\nENDAREATABLE\n\n"),
            std::nullopt);
  const AreaRecord& a = *Areas()[0];
  EXPECT_EQ(a.Directory.size(), 72u);
  EXPECT_EQ(a.ListFile.size(), 80u);
  EXPECT_EQ(std::string_view(a.ListFile).substr(72), "\\Files.B");
  const AreaRecord& b = *Areas()[1];
  EXPECT_EQ(b.Directory.size(), 72u);
  EXPECT_EQ(std::string(b.ListFile), std::string(b.Directory) + "\\DD");
}

TEST_F(DoorConfigTest, TablesInAnyCaseWithCommentsAndBlankLines) {
  ASSERT_EQ(Read("  areaTable\n"
                 "; a comment\n"
                 "      \n"
                 "\n"
                 "1 C:\\ONE\n"
                 "   ;another\n"
                 "2 C:\\TWO\n"
                 "EndAreaTable\n"
                 "desctable\n"
                 ";x\n"
                 "\n"
                 "2   Two   spaced   title   \n"
                 "1 " + std::string(80, 't') + "\n"
                 "3 lost: area 3 comes later\n"
                 "enddesctable\n"
                 "AREATABLE\n3 C:\\THREE\nENDAREATABLE\n\n"),
            std::nullopt);
  auto areas = Areas();
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(std::string_view(areas[0]->Description), std::string(75, 't'));
  EXPECT_EQ(areas[1]->Description, "Two   spaced   title");
  EXPECT_EQ(areas[2]->Description, "");
}

TEST_F(DoorConfigTest, DescriptionGoesToTheFirstAreaOfThatNumber) {
  ASSERT_EQ(Read("AREATABLE\n4 C:\\A\n4 C:\\B\nENDAREATABLE\nDESCTABLE\n4 First\n4 Again\nENDDESCTABLE\n\n"),
            std::nullopt);
  auto areas = Areas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0]->Description, "Again");
  EXPECT_EQ(areas[1]->Description, "");
}

TEST_F(DoorConfigTest, TextKeywords) {
  std::string longText(300, 'z');
  ASSERT_EQ(Read(std::string(kOneArea) +
                 "welcome first.ans\n"
                 "WELCOME  Welcome.ANS  \n"
                 "CLOSINGSTRING  Bye   now  \n"
                 "USERAREALIST areas.txt\n"
                 "SYSOPAREALIST sysop.txt\n"
                 "HELPFILENAME MYHELP\n"
                 "ARCHIVEDIR C:\\WORK\\\n"
                 "NOTIME " + longText + "\n"
                 "NODROPDOS\n"
                 "DEBUG\n"
                 "SOMETHING else\n"
                 "UNKNOWN\n"),
            std::nullopt);
  EXPECT_EQ(Config.WelcomeFile, "Welcome.ANS");
  EXPECT_EQ(Config.ClosingString, "Bye   now");
  EXPECT_EQ(Config.UserAreaListFile, "areas.txt");
  EXPECT_EQ(Config.SysopAreaListFile, "sysop.txt");
  EXPECT_EQ(Config.HelpFileName, "MYHELP");
  EXPECT_EQ(Config.ArchiveDir, "C:\\WORK\\");
  EXPECT_EQ(Session.TimeOutFile, std::string(80, 'z'));
  EXPECT_TRUE(Config.NoDropDos);
  EXPECT_TRUE(Config.DebugMode);
  EXPECT_FALSE(Config.SysopCaller);
}

// The unpacking bounds: a whole number in range sets one, anything else
// leaves the safe default (or the value before it) in place.
TEST_F(DoorConfigTest, UnpackingBounds) {
  ASSERT_EQ(Read(kOneArea), std::nullopt);
  EXPECT_EQ(Config.ArchiveMaxBytes, 64LL << 20);
  EXPECT_EQ(Config.ArchiveMaxSeconds, 60);
  EXPECT_EQ(Config.ArchiveMaxFiles, 2000);
  struct Case {
    const char* lines;
    int64_t megabytes;
    int seconds;
    int64_t files = 2000;
  } cases[] = {
      {"ARCHIVEMAXSIZE 5\nARCHIVEMAXTIME 7\nARCHIVEMAXFILES 40\n", 5, 7, 40},
      {"archivemaxsize 200 megabytes\narchivemaxtime 30 s\narchivemaxfiles 1000000 files\n", 200, 30, 1000000},
      {"ARCHIVEMAXSIZE 0\nARCHIVEMAXTIME -5\nARCHIVEMAXFILES 0\n", 64, 60},
      {"ARCHIVEMAXSIZE lots\nARCHIVEMAXTIME\nARCHIVEMAXFILES -1\n", 64, 60},
      {"ARCHIVEMAXSIZE 99999999999\nARCHIVEMAXTIME 86401\nARCHIVEMAXFILES 1000001\n", 64, 60},
      {"ARCHIVEMAXSIZE 3\nARCHIVEMAXSIZE x\nARCHIVEMAXFILES 7\nARCHIVEMAXFILES 7x\n", 3, 60, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ResetDoorConfig();
    ASSERT_EQ(Read(std::string(kOneArea) + c.lines), std::nullopt);
    EXPECT_EQ(Config.ArchiveMaxBytes, c.megabytes << 20);
    EXPECT_EQ(Config.ArchiveMaxSeconds, c.seconds);
    EXPECT_EQ(Config.ArchiveMaxFiles, c.files);
  }
}

TEST_F(DoorConfigTest, EmptyValueEmptiesAndLongValuesAreCut) {
  ASSERT_EQ(Read(std::string(kOneArea) + "WELCOME x.ans\nWELCOME\nHELPFILENAME\nARCHIVEDIR " +
                 std::string(100, 'a') + "\nCLOSINGSTRING " + std::string(300, 'c') + "\n"),
            std::nullopt);
  EXPECT_EQ(Config.WelcomeFile, "");
  EXPECT_EQ(Config.HelpFileName, "");
  EXPECT_EQ(Config.ArchiveDir, std::string(80, 'a'));
  // The line itself keeps 255 characters: "CLOSINGSTRING " and 241 of the value.
  EXPECT_EQ(Config.ClosingString, std::string(241, 'c'));
}

TEST_F(DoorConfigTest, KeywordFollowedByTabIsNotRecognised) {
  ASSERT_EQ(Read(std::string(kOneArea) + "WELCOME\tx.ans\nDEBUG\t\n"), std::nullopt);
  EXPECT_EQ(Config.WelcomeFile, "");
  EXPECT_FALSE(Config.DebugMode);
}

TEST_F(DoorConfigTest, SingleCharacterLinesAreIgnoredOutsideTables) {
  // "1" alone would be an area line inside a table; here it is nothing.
  EXPECT_EQ(Read("1\n;\nX\n"), 0);
  EXPECT_TRUE(Config.AreaList.Empty());
}

TEST_F(DoorConfigTest, PagedValues) {
  struct Case {
    const char* lines;
    bool paged;
  } cases[] = {
      {"PAGED Y\n", true},       {"PAGING Yes\n", true},    {"PAGED ON\n", true},
      {"PAGED Y\nPAGED N\n", false}, {"PAGED ON\nPAGING OFF\n", false},
      {"PAGED y\n", false},      {"PAGED on\n", false},     {"PAGED Y\nPAGED no\n", true},
      {"PAGED Y\nPAGED ONE\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ResetDoorConfig();
    ASSERT_EQ(Read(std::string(kOneArea) + c.lines), std::nullopt);
    EXPECT_EQ(Config.Paged, c.paged);
  }
}

TEST_F(DoorConfigTest, DisplayLinesAreWrittenInFileOrder) {
  ASSERT_EQ(Read("DISPLAY Hello,\nDISPLAY  world\nDISPLAYLN !\nDISPLAYLN   Second  line  \n" +
                 std::string(kOneArea)),
            std::nullopt);
  EXPECT_EQ(Row(1), "Hello,world!");
  EXPECT_EQ(Row(2), "Second  line");
}

TEST_F(DoorConfigTest, UnpackersAndTheirExtensions) {
  ASSERT_EQ(Read(std::string(kOneArea) +
                 "ARCHIVEDIR C:\\WORK\n"
                 "UNPACKER zip unzip -o %1 -d %2\n"
                 "UNPACKER LHA lha x %1 %2\n"
                 "UNPACKER ZIP pkunzip %1 %2\n"
                 "UNPACKER ARJ\n"
                 "UNPACKER\n"
                 "USEUNPACKER zip .zip,.jar\b.Apk\n"
                 "USEUNPACKER lha .LZH .lharc\n"
                 "USEUNPACKER arj\n"),
            std::nullopt);
  std::vector<std::pair<std::string, std::string>> unpackers;
  for (const UnpackerRecord* u = Config.UnpackerList.Head; u; u = u->Next)
    unpackers.emplace_back(std::string(u->Name), std::string(u->Command));
  EXPECT_EQ(unpackers, (std::vector<std::pair<std::string, std::string>>{{"ZIP", "unzip -o %1 -d %2"},
                                                                         {"LHA", "lha x %1 %2"},
                                                                         {"ZIP", "pkunzip %1 %2"},
                                                                         {"ARJ", ""}}));
  std::vector<std::pair<std::string, std::string>> uses;
  for (const UseUnpackerRecord* u = Config.UseUnpackerList.Head; u; u = u->Next)
    uses.emplace_back(std::string(u->Extension), std::string(u->Unpacker->Command));
  EXPECT_EQ(uses, (std::vector<std::pair<std::string, std::string>>{{".ZIP", "pkunzip %1 %2"},
                                                                    {".JAR", "pkunzip %1 %2"},
                                                                    {".APK", "pkunzip %1 %2"},
                                                                    {".LZH", "lha x %1 %2"},
                                                                    {".LHA", "lha x %1 %2"}}));
  EXPECT_EQ(Config.UnpackerList.Tail->Name, "ARJ");
}

TEST_F(DoorConfigTest, UnpackerNameAndCommandAreCut) {
  ASSERT_EQ(Read(std::string(kOneArea) + "ARCHIVEDIR W\nUNPACKER abcdefghijklmnop " + std::string(90, 'c') +
                 "\nUSEUNPACKER ABCDEFGHIJKL .X\n"),
            std::nullopt);
  EXPECT_EQ(Config.UnpackerList.Head->Name, "ABCDEFGHIJKL");
  EXPECT_EQ(std::string_view(Config.UnpackerList.Head->Command), std::string(80, 'c'));
  ASSERT_NE(Config.UseUnpackerList.Head, nullptr);
}

TEST_F(DoorConfigTest, IncludeAndExcludeLists) {
  ASSERT_EQ(Read(std::string(kOneArea) + "INCLUDE\nEXCLUDE .mus,.Wav\nEXCLUDE .jpeg\n"), std::nullopt);
  EXPECT_TRUE(Config.IncludeList.Empty());
  EXPECT_EQ(Extensions(Config.ExcludeList), (std::vector<std::string>{".MUS", ".WAV", ".JPE"}));
  ResetDoorConfig();
  ASSERT_EQ(Read(std::string(kOneArea) + "INCLUDE .ans .asc\nINCLUDE .gif\n"), std::nullopt);
  EXPECT_EQ(Extensions(Config.IncludeList), (std::vector<std::string>{".ANS", ".ASC", ".GIF"}));
}

// Every way the reader ends the program, with its message and exit code.
TEST_F(DoorConfigTest, FatalProblems) {
  struct Case {
    const char* name;
    std::string config;
    int code;
    std::vector<std::string> screen;
    int beeps;
  } cases[] = {
      {"unknown packer", std::string(kOneArea) + "UNPACKER ZIP unzip\nUSEUNPACKER rar .rar\n", 1,
       {"Packer name RAR is not defined."}, 2},
      {"include then exclude", std::string(kOneArea) + "INCLUDE .ANS\nEXCLUDE .MUS\n", 1,
       {"You can't use INCLUDE & EXCLUDE"}, 2},
      {"exclude then an empty include", std::string(kOneArea) + "EXCLUDE .MUS\nINCLUDE\n", 1,
       {"You can't use INCLUDE & EXCLUDE"}, 2},
      {"no areas", "DISPLAYLN hi\nWELCOME w.ans\nUNPACKER ZIP unzip\nARCHIVEDIR C:\\W\n", 0,
       {"hi", "No Areas specified ... Door Halted"}, 3},
      {"empty area table", "AREATABLE\nENDAREATABLE\n\n", 0, {"No Areas specified ... Door Halted"}, 3},
      {"packers without archive dir",
       "UNPACKER ZIP unzip\nUSEUNPACKER ZIP .ZIP\n" + std::string(kOneArea) + "DISPLAYLN last line\n", 0,
       {"last line", "PACKERS are used without an ARCHIVEDIR"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDoorConfig();
    screen.ClrScr();
    display.beeps = 0;
    EXPECT_EQ(Read(c.config), c.code);
    EXPECT_EQ(ScreenLines(), c.screen);
    EXPECT_EQ(display.beeps, c.beeps);
  }
}

TEST_F(DoorConfigTest, MissingFile) {
  std::optional<int> code = HaltCode([&] { ReadDoorConfig("C:\\NOPE.CTL", arena); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Row(1), "**** Error, Cannot find param file, C:\\NOPE.CTL. Program halted.");
  // A directory is no configuration file either.
  Write("DIR.CTL/x", "");
  screen.ClrScr();
  EXPECT_EQ(HaltCode([&] { ReadDoorConfig("C:\\DIR.CTL", arena); }), 0);
  EXPECT_EQ(Row(1), "**** Error, Cannot find param file, C:\\DIR.CTL. Program halted.");
}

TEST_F(DoorConfigTest, UseUnpackerBeforeAnyUnpackerWaitsForEnterLocally) {
  keyboard.Type("ab\r");
  EXPECT_EQ(Read("USEUNPACKER ZIP\n" + std::string(kOneArea)), 1);
  EXPECT_EQ(Row(1), "You don't have any UNPACKERs defined ....");
  EXPECT_EQ(Row(2), "The UNPACKER lines must appear before the USEUNPACKER lines");
  EXPECT_EQ(Row(3), "Press any key to exit Lumadex ....");
  EXPECT_FALSE(keyboard.KeyPressed());  // it waited for Enter
}

TEST_F(DoorConfigTest, UseUnpackerWithoutExtensionsAddsNothing) {
  ASSERT_EQ(Read(std::string(kOneArea) + "UNPACKER ZIP unzip\nUSEUNPACKER ZIP\nUSEUNPACKER NOSUCH\n"),
            std::nullopt);
  EXPECT_TRUE(Config.UseUnpackerList.Empty());
}

// A table ended on the file's last line is complete, whatever follows its
// end line (nothing, a line end, a DOS line end, Ctrl-Z): no message, no wait.
TEST_F(DoorConfigTest, TableEndedOnTheLastLine) {
  const std::string areas = "AREATABLE\n1 C:\\A\n2 C:\\B\nENDAREATABLE";
  const std::string descs = areas + "\nDESCTABLE\n1 First\n2 Second\nENDDESCTABLE";
  for (const std::string& table : {areas, descs}) {
    for (const char* end : {"", "\n", "\r\n", "\x1a"}) {
      SCOPED_TRACE(table + end);
      ResetDoorConfig();
      screen.ClrScr();
      display.beeps = 0;
      int64_t before = clock.MonotonicMs();
      ASSERT_EQ(Read(table + end), std::nullopt);
      EXPECT_TRUE(ScreenLines().empty());
      EXPECT_EQ(display.beeps, 0);
      EXPECT_EQ(clock.MonotonicMs(), before);
      ASSERT_EQ(Areas().size(), 2u);
      EXPECT_EQ(Areas()[1]->Directory, "C:\\B");
      EXPECT_EQ(Areas()[1]->Description, table == descs ? "Second" : "");
    }
  }
}

// A table the file ends inside: the sysop is told locally and waits, and
// every line of the table that was read stays, its last line included.
TEST_F(DoorConfigTest, EndOfFileInsideTables) {
  struct Case {
    const char* name;
    std::string config;
    const char* message;
    const char* lastDescription;
  } cases[] = {
      {"area line last", "AREATABLE\n1 C:\\A\n2 C:\\B", "EOF during Area Table", ""},
      {"area line last, then a comment and a blank line", "AREATABLE\n1 C:\\A\n2 C:\\B\r\n; a comment\n\n",
       "EOF during Area Table", ""},
      {"desc line last", "AREATABLE\n1 C:\\A\n2 C:\\B\nENDAREATABLE\nDESCTABLE\n2 Title",
       "EOF During Desc Table", "Title"},
      {"desc line last with its line end", "AREATABLE\n1 C:\\A\n2 C:\\B\nENDAREATABLE\nDESCTABLE\n2 Title\n",
       "EOF During Desc Table", "Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDoorConfig();
    screen.ClrScr();
    display.beeps = 0;
    int64_t before = clock.MonotonicMs();
    EXPECT_EQ(Read(c.config), std::nullopt);
    EXPECT_EQ(Row(1), c.message);
    EXPECT_EQ(display.beeps, 2);
    EXPECT_EQ(clock.MonotonicMs() - before, 3000);
    ASSERT_EQ(Areas().size(), 2u);
    EXPECT_EQ(Areas()[1]->Directory, "C:\\B");
    EXPECT_EQ(Areas()[1]->Description, c.lastDescription);
  }
}

TEST_F(DoorConfigTest, OneMoreLineAfterATableAvoidsTheEofMessage) {
  int64_t before = clock.MonotonicMs();
  ASSERT_EQ(Read("AREATABLE\n1 C:\\A\nENDAREATABLE\n\n"), std::nullopt);
  EXPECT_EQ(clock.MonotonicMs(), before);
  EXPECT_TRUE(ScreenLines().empty());
}

TEST_F(DoorConfigTest, DosLineEndsAndAReadOnlyFile) {
  std::string path = Write("Lumadex.ctl", "AREATABLE\r\n1 C:\\A\r\nENDAREATABLE\r\nWELCOME w.ans\r\n");
  if (!MakeReadOnly(path)) GTEST_SKIP() << "cannot make a file read-only here";
  ASSERT_EQ(HaltCode([&] { ReadDoorConfig("C:\\lumadex.ctl", arena); }), std::nullopt);
  EXPECT_EQ(Config.WelcomeFile, "w.ans");
  EXPECT_EQ(Areas()[0]->ListFile, "C:\\A\\Files.BBS");
}

// The sysop's check reads the whole file: every problem the door would stop
// on and every one it passes over, each with its line, and the reading goes
// on after each; nothing is written, nobody waits, the program never ends.
// A binary file, or a line with escape sequences, named as a configuration:
// what the check quotes from it shows its control bytes as ^[ and the like,
// so the report sets no window title and clears no screen of the sysop's.
TEST_F(DoorConfigTest, CheckQuotesControlBytesForWhatTheyAre) {
  ConfigCheckBegin();
  Read("\x1b]0;owned\x07\x1b[2J here\n"
       "ARCHIVEMAXSIZE 1\x1b[8m\n"
       "AREATABLE\n 1 A\nENDAREATABLE\n");
  std::vector<ConfigProblem> problems = ConfigCheckEnd();
  std::string all;
  for (const ConfigProblem& p : problems) all += ConfigProblemText(p) + "\n";
  EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
  EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
  EXPECT_NE(all.find(":1: unknown keyword ^[]0;OWNED^G^[[2J (the line is ignored)"), std::string::npos) << all;
  EXPECT_NE(all.find(":2: ARCHIVEMAXSIZE 1^[[8m: not a whole number"), std::string::npos) << all;
}

TEST_F(DoorConfigTest, CheckReportsEveryProblemByItsLineAndGoesOn) {
  ConfigCheckBegin();
  std::optional<int> code = Read(
      "; the check's own fixture\n"        // 1
      "ARCHIVEDIRR WORK\n"                 // 2
      "USEUNPACKER ZIP .ZIP\n"             // 3
      "UNPACKER ZIP unzip -qqo %1 -d %2\n" // 4
      "USEUNPACKER RAR .RAR\n"             // 5
      "USEUNPACKER ZIP .ZIP\n"             // 6
      "INCLUDE .ANS\n"                     // 7
      "EXCLUDE .ASC\n"                     // 8
      "ARCHIVEMAXSIZE lots\n"              // 9
      "DISPLAYLN shown to nobody\n"        // 10
      "UNPACKER LZH\n"                     // 11
      "DESCTABLE\n"                        // 12
      "4 A title first\n"                  // 13
      "ENDDESCTABLE\n"                     // 14
      "AREATABLE\n");                      // 15
  std::vector<ConfigProblem> problems = ConfigCheckEnd();
  EXPECT_EQ(code, std::nullopt);
  EXPECT_TRUE(ScreenLines().empty());
  EXPECT_EQ(display.beeps, 0);
  std::string file = root_ + "/Lumadex.ctl";
  std::vector<std::string> got;
  for (const ConfigProblem& p : problems) got.push_back(ConfigProblemText(p));
  std::vector<std::string> expect = {
      file + ":2: unknown keyword ARCHIVEDIRR (the line is ignored)",
      file + ":3: USEUNPACKER before any UNPACKER line",
      file + ":5: USEUNPACKER names RAR, which no UNPACKER line above defines",
      file + ":8: INCLUDE and EXCLUDE in one file: only one of them may be used",
      file + ":9: ARCHIVEMAXSIZE lots: not a whole number from 1 to 1048576; the setting before stays",
      file + ":11: UNPACKER LZH has no command",
      file + ":13: a title for area 4, which no area line above defines",
      file + ":15: the file ends inside the AREATABLE (no end line)",
      file + ": no areas: an AREATABLE with at least one area line is needed",
      file + ": USEUNPACKER lines without an ARCHIVEDIR to unpack into",
  };
  EXPECT_EQ(got, expect);
  // What the lines that counted set is there as the door would have it.
  ASSERT_EQ(Extensions(Config.IncludeList), std::vector<std::string>{".ANS"});
  EXPECT_TRUE(Config.ExcludeList.Empty());
  ASSERT_FALSE(Config.UseUnpackerList.Empty());
  EXPECT_EQ(Config.UseUnpackerList.Head->Unpacker->Line, 4);
}

// A running door that stops on its configuration says where, with the
// file and line, in the log (and on standard error), beside the message it
// shows; the log named further down the file is the one it writes.
TEST_F(DoorConfigTest, StopsAreLoggedWithTheirFileAndLine) {
  struct Case {
    std::string config;
    int code;
    std::string where;
    const char* text;
  } cases[] = {
      {"UNPACKER ZIP unzip\nUSEUNPACKER RAR .RAR\n", 1, ":2", "USEUNPACKER names RAR, which no UNPACKER line above defines"},
      {"INCLUDE .ANS\n\n\nEXCLUDE .ASC\n", 1, ":4", "INCLUDE and EXCLUDE in one file: only one of them may be used"},
      {"WELCOME W\n", 0, "", "no areas: an AREATABLE with at least one area line is needed"},
      {std::string(kOneArea) + "UNPACKER ZIP unzip\nUSEUNPACKER ZIP .ZIP\n", 0, "",
       "USEUNPACKER lines without an ARCHIVEDIR to unpack into"},
  };
  std::string log = root_ + "/door.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    ResetDoorConfig();
    OpenLogForConfigStop = [] { DoorLogOpen(DoorConfigLogFile("C:\\LUMADEX.CTL")); };
    EXPECT_EQ(Read(c.config + "LOGFILE " + log + "\n"), c.code);
    OpenLogForConfigStop = nullptr;
    DoorLogClose();
    std::ifstream in(log);
    std::string last, line;
    while (std::getline(in, line)) last = line;
    std::string expect = "configuration error: " + root_ + "/Lumadex.ctl" + c.where + ": " + c.text;
    EXPECT_EQ(last.substr(last.size() - std::min(last.size(), expect.size())), expect);
  }
}

TEST(ConfigWords, Split) {
  std::string w80(80, 'a');
  struct Case {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {" ,\b, ", {}},
      {"  one,,two \b three  ", {"one", "two", "three"}},
      {"tab\tis\tordinary", {"tab\tis\tordinary"}},
      {w80 + "XYZ", {w80, "YZ"}},
      {w80 + "X", {w80}},
      {w80 + " b", {w80, "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitWords(c.text), c.words);
  }
  std::string many;
  for (int i = 1; i <= 25; ++i) many += std::to_string(i) + " ";
  std::vector<std::string> words = SplitWords(many);
  ASSERT_EQ(words.size(), 20u);
  EXPECT_EQ(words.back(), "20");
}

}  // namespace
