#include "door/area_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/door_state.h"
#include "door/door_test_files.h"
#include "door/text_file.h"
#include "platform/arena.h"

namespace {

class AreaListTest : public doortest::DoorFilesTest {
 protected:
  void SetUp() override {
    DoorFilesTest::SetUp();
    ResetDoorConfig();
    area.Directory = "C:\\PICS\\ANSI";
    area.ListFile = "C:\\PICS\\ANSI\\Files.BBS";
    area.Description = "ANSI pictures";
    context.Area = &area;
  }
  void TearDown() override {
    FreeAreaList();
    DoorFilesTest::TearDown();
  }
  // Reads the door configuration lines (one area is added).
  void Configure(const std::string& lines) {
    Write("Lumadex.ctl", "AREATABLE\n1 C:\\PICS\\ANSI\nENDAREATABLE\nARCHIVEDIR C:\\WORK\n" + lines);
    ASSERT_EQ(HaltCode([&] { ReadDoorConfig("C:\\LUMADEX.CTL", configMemory); }), std::nullopt);
  }
  bool ReadList(const std::string& listing) {
    Write("PICS/ANSI/Files.BBS", listing);
    return ReadAreaList(context, arena);
  }
  // The kept lines, in list order, checking the links both ways.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    const FileEntry* prev = nullptr;
    for (const FileEntry* e = AreaFiles.Head; e; prev = e, e = e->Next) {
      EXPECT_EQ(e->Prev, prev);
      out.emplace_back(e->Text);
    }
    EXPECT_EQ(AreaFiles.Tail, prev);
    return out;
  }
  static std::string Lines(int n, const std::string& prefix = "F") {
    std::string s;
    for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + ".ANS  picture " + std::to_string(i) + "\r\n";
    return s;
  }

  AreaRecord area;
  BrowseContext context;
  plat::Arena configMemory{1 << 20};
  plat::Arena arena{8 << 20};
};

TEST_F(AreaListTest, EmptyListingGivesAnEmptyList) {
  EXPECT_TRUE(ReadList(""));
  EXPECT_EQ(AreaFiles.Head, nullptr);
  EXPECT_EQ(AreaFiles.Tail, nullptr);
  EXPECT_EQ(AreaFiles.PageCount, 0);
  EXPECT_EQ(AreaFiles.PageFirst(1), nullptr);
  EXPECT_EQ(AreaFiles.ListTitle, "ANSI pictures");
}

TEST_F(AreaListTest, PagesOfTwentyLines) {
  struct Case {
    int lines;
    int pages;
    int onLastPage;
  } cases[] = {{1, 1, 1}, {20, 1, 20}, {21, 2, 1}, {1000, 50, 20}, {1001, 51, 1}, {2345, 118, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    FreeAreaList();
    ASSERT_TRUE(ReadList(Lines(c.lines)));
    ASSERT_EQ(AreaFiles.PageCount, c.pages);
    for (int p = 1; p <= c.pages; ++p)
      ASSERT_EQ(std::string_view(AreaFiles.PageFirst(p)->Name), "F" + std::to_string((p - 1) * 20 + 1) + ".ANS");
    int last = 0;
    for (const FileEntry* e = AreaFiles.PageFirst(c.pages); e; e = e->Next) ++last;
    EXPECT_EQ(last, c.onLastPage);
    EXPECT_EQ(AreaFiles.PageFirst(c.pages + 1), nullptr);
    EXPECT_EQ(AreaFiles.PageFirst(0), nullptr);
    EXPECT_EQ(Texts().size(), static_cast<size_t>(c.lines));
  }
}

TEST_F(AreaListTest, NamesAndShownText) {
  std::string hundred = "LONG.ANS " + std::string(91, 'x');
  ASSERT_TRUE(ReadList("PIC1.ANS  Sunset\r\n"
                       "   over the sea\r\n"
                       "README\r\n"
                       "ABCDEFGHIJKLMNOP.ANS big\r\n"
                       "AmigaFax1_42.lha  fax software for the Amiga\r\n"
                       "!Comment line\r\n"
                       "\r\n"
                       "|bar\n"
                       "-dash\n"
                       "9LIVES.TXT cat\n"
                       "\tTAB.ANS\n" +
                       hundred + "\n" + std::string(200, 'y') + "\n"));
  struct Row {
    std::string name, text;
  };
  std::vector<Row> rows;
  for (const FileEntry* e = AreaFiles.Head; e; e = e->Next) {
    rows.push_back({std::string(e->Name), std::string(e->Text)});
    EXPECT_FALSE(e->Tagged);
    EXPECT_EQ(e->Unpacker, nullptr);
  }
  std::vector<std::pair<std::string, std::string>> got;
  for (const Row& r : rows) got.emplace_back(r.name, r.text);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"PIC1.ANS", "PIC1.ANS  Sunset"},
                     {"", "   over the sea"},
                     {"README", "README"},
                     {"ABCDEFGHIJKLMNOP.ANS", "ABCDEFGHIJKLMNOP.ANS big"},
                     {"AmigaFax1_42.lha", "AmigaFax1_42.lha  fax software for the Amiga"},
                     {"", "!Comment line"},
                     {"", ""},
                     {"", "|bar"},
                     {"", "-dash"},
                     {"9LIVES.TXT", "9LIVES.TXT cat"},
                     {"", "\tTAB.ANS"},
                     {"LONG.ANS", hundred.substr(0, 79)},
                     {std::string(128, 'y'), std::string(79, 'y')},  // a line is read up to 128
                 }));
}

TEST_F(AreaListTest, ArchivesGetTheirUnpacker) {
  Configure("UNPACKER ZIP unzip %1 -d %2\nUNPACKER ZIP2 other %1\nUNPACKER LHA lha\n"
            "USEUNPACKER ZIP .ZIP .ARJ\nUSEUNPACKER ZIP2 .ZIP\nUSEUNPACKER LHA .LZH\n");
  std::string full = "FULL.ZIP " + std::string(80, 'f');
  ASSERT_TRUE(ReadList("ART.ZIP   12345  Packed art\n"
                       "art.zip   lower case is no archive\n"
                       "OLD.ARJ\n"
                       "TUNES.LZH\n"
                       "NOTE.ZIPPED\n"
                       "PIC.ANS\n" +
                       full + "\n"));
  const UnpackerRecord* zip2 = Config.UnpackerList.Head->Next;
  const UnpackerRecord* zip = Config.UnpackerList.Head;
  const UnpackerRecord* lha = Config.UnpackerList.Tail;
  struct Expect {
    const char* text;
    const UnpackerRecord* unpacker;
  };
  std::vector<Expect> expected = {
      {"ART.ZIP   12345  Packed art (a)", zip2},  // the later .ZIP wins
      {"art.zip   lower case is no archive", nullptr},
      {"OLD.ARJ (a)", zip},
      {"TUNES.LZH (a)", lha},
      {"NOTE.ZIPPED (a)", zip2},  // the extension is cut to four characters
      {"PIC.ANS", nullptr},
  };
  const FileEntry* e = AreaFiles.Head;
  for (const Expect& x : expected) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string_view(e->Text), x.text);
    EXPECT_EQ(e->Unpacker, x.unpacker) << x.text;
    e = e->Next;
  }
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string_view(e->Text), full.substr(0, 79));  // no room left for " (a)"
  EXPECT_EQ(e->Unpacker, zip2);
}

TEST_F(AreaListTest, ExcludeHidesAnEntryWithItsContinuationLines) {
  Configure("EXCLUDE .MUS\n");
  ASSERT_TRUE(ReadList("PIC.ANS  a picture\n"
                       "TUNE.MUS  music\n"
                       "   more about the tune\n"
                       "|  and more\n"
                       "\n"
                       "!Next section\n"
                       "   kept with its header\n"
                       "tune2.mus lower case is hidden too\n"
                       "LAST.ANS\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"PIC.ANS  a picture", "!Next section", "   kept with its header",
                                               "LAST.ANS "}));
}

TEST_F(AreaListTest, IncludeKeepsOnlyItsExtensionsWhereTheTestApplies) {
  Configure("INCLUDE .ANS\n");
  ASSERT_TRUE(ReadList("CAT.ANS cat\n"
                       "dog.ans dog\n"
                       "BIRD.GIF hidden\n"
                       "   hidden with it\n"
                       "NODOT keep\n"
                       "ABCDEFGHI.GIF dot at 10 keeps\n"
                       "ABCDEFGH.GIF dot at 9 hides\n"
                       "ABCDEFGH.GIFX blank at 14 keeps\n"
                       "ABCDEFG.GIFX blank at 13 hides\n"
                       "X.ANSI kept as .ANS\n"
                       "NOTE.GIF\n"
                       "KEEP.ANS\n"
                       "|x.GIF a continuation line can hide itself\n"
                       "  and the lines after it\n"
                       "END.ANS\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"CAT.ANS cat", "dog.ans dog", "NODOT keep",
                                               "ABCDEFGHI.GIF dot at 10 keeps", "ABCDEFGH.GIFX blank at 14 keeps",
                                               "X.ANSI kept as .ANS", "KEEP.ANS ", "END.ANS "}));
}

TEST_F(AreaListTest, MissingListingFileTellsTheCaller) {
  keyboard.Type("x");
  EXPECT_FALSE(ReadAreaList(context, arena));
  EXPECT_EQ(Row(1), "C:\\PICS\\ANSI has no C:\\PICS\\ANSI\\Files.BBS");
  EXPECT_EQ(Row(2), "Press <Enter> to continue");
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(AreaFiles.Head, nullptr);
  EXPECT_EQ(AreaFiles.PageCount, 0);
}

// The message names the folder and the listing in the way each was
// written: a Linux path with slashes throughout (not /SRV/ART\Files.BBS), a
// DOS name with its backslashes.
TEST_F(AreaListTest, MissingListingIsNamedWithTheSeparatorsItWasWrittenWith) {
  struct Case {
    const char* areaLine;
    const char* said;
  } cases[] = {
      {"1 C:\\PICS\\ANSI", "C:\\PICS\\ANSI has no C:\\PICS\\ANSI\\Files.BBS"},
      {"1 C:\\PICS\\ANSI\\ ART.LST", "C:\\PICS\\ANSI has no C:\\PICS\\ANSI\\ART.LST"},
      {"1 /srv/bbs/art", "/SRV/BBS/ART has no /SRV/BBS/ART/Files.BBS"},
      {"1 /srv/bbs/art/ art.lst", "/SRV/BBS/ART has no /SRV/BBS/ART/ART.LST"},
      {"1 pics/ansi", "PICS/ANSI has no PICS/ANSI/Files.BBS"},
      {"1 /srv/bbs/art D:\\LISTS\\ART.LST", "/SRV/BBS/ART has no D:\\LISTS\\ART.LST"},
      {"1 C:\\PICS /srv/lists/art.lst", "C:\\PICS has no /SRV/LISTS/ART.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.areaLine);
    ResetDoorConfig();
    Write("Lumadex.ctl", std::string("AREATABLE\n") + c.areaLine + "\nENDAREATABLE\nARCHIVEDIR C:\\WORK\n");
    ASSERT_EQ(HaltCode([&] { ReadDoorConfig("C:\\LUMADEX.CTL", configMemory); }), std::nullopt);
    ASSERT_NE(Config.AreaList.Head, nullptr);
    context.Area = Config.AreaList.Head;
    screen.ClrScr();
    keyboard.Type("x");
    EXPECT_FALSE(ReadAreaList(context, arena));
    EXPECT_EQ(Row(1), c.said);
    EXPECT_EQ(Row(2), "Press <Enter> to continue");
    FreeAreaList();
  }
}

TEST_F(AreaListTest, TitleFromDirBbs) {
  struct Case {
    const char* name;
    const char* dirBbs;  // nullptr: no DIR.BBS
    std::string title;
  } cases[] = {
      {"first line", "Best of the month\r\nsecond line\r\n", "Best of the month"},
      {"empty first line", "\r\nsecond line\r\n", "ANSI pictures"},
      {"missing", nullptr, "ANSI pictures"},
      {"long", nullptr, ""},
  };
  std::string longTitle(300, 't');
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeAreaList();
    std::filesystem::remove(root_ + "/PICS/ANSI/dir.bbs");
    if (c.dirBbs) Write("PICS/ANSI/dir.bbs", c.dirBbs);
    if (c.title.empty()) {
      Write("PICS/ANSI/dir.bbs", longTitle + "\n");
      c.title = longTitle.substr(0, 255);
    }
    ASSERT_TRUE(ReadList("A.ANS\n"));
    EXPECT_EQ(AreaFiles.ListTitle, c.title);
  }
}

TEST_F(AreaListTest, ListingEndsAtCtrlZ) {
  ASSERT_TRUE(ReadList("A.ANS first\r\nB.ANS second\r\n\x1a\x1a\0\0C.ANS after the end\r\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A.ANS first", "B.ANS second"}));
  FreeAreaList();
  ASSERT_TRUE(ReadList("A.ANS no line end\x1a"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A.ANS no line end"}));
}

// What an uploaded archive can leave at the listing's or the title's name:
// links out of the folder, a FIFO, a device. None is read; each is a
// listing the area has not, or a title it has not. A link that stays in
// the folder is read as the file it names.
TEST_F(AreaListTest, OnlyRegularFilesInTheFolderAreListingsOrTitles) {
  std::string outside = Write("SECRET/shadow", "root:$6$secret:19000::::::\r\n");
  std::string folder = root_ + "/PICS/ANSI/";
  Write("PICS/ANSI/real.lst", "INSIDE.ANS a listing beside it\r\n");
  Write("PICS/ANSI/title.txt", "A title beside it\r\n");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool readable;
    std::string text;
  } cases[] = {
      {"link out of the folder", [&](const std::string& at) { symlink(outside.c_str(), at.c_str()); }, false, ""},
      {"relative link out", [&](const std::string& at) { symlink("../../SECRET/shadow", at.c_str()); }, false, ""},
      {"dangling link", [&](const std::string& at) { symlink("/nonexistent/x", at.c_str()); }, false, ""},
      {"fifo", [&](const std::string& at) { mkfifo(at.c_str(), 0600); }, false, ""},
      {"/dev/zero", [&](const std::string& at) { symlink("/dev/zero", at.c_str()); }, false, ""},
      {"folder", [&](const std::string& at) { mkdir(at.c_str(), 0700); }, false, ""},
      {"link inside", [&](const std::string& at) { symlink("real.lst", at.c_str()); }, true, "INSIDE.ANS a listing beside it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeAreaList();
    std::filesystem::remove_all(folder + "Files.BBS");
    std::filesystem::remove_all(folder + "DIR.BBS");
    c.make(folder + "Files.BBS");
    screen.ClrScr();
    keyboard.Type("x");
    EXPECT_EQ(ReadAreaList(context, arena), c.readable);
    if (c.readable) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    } else {
      EXPECT_EQ(Row(1), "C:\\PICS\\ANSI has no C:\\PICS\\ANSI\\Files.BBS");
      EXPECT_EQ(AreaFiles.Head, nullptr);
    }
    // the same thing as the title file
    FreeAreaList();
    std::filesystem::remove_all(folder + "Files.BBS");
    Write("PICS/ANSI/Files.BBS", "A.ANS\r\n");
    std::string title = folder + "DIR.BBS";
    if (c.readable) symlink("title.txt", title.c_str());
    else c.make(title);
    ASSERT_TRUE(ReadAreaList(context, arena));
    EXPECT_EQ(AreaFiles.ListTitle, c.readable ? "A title beside it" : "ANSI pictures");
    for (const std::string& row : ScreenLines()) EXPECT_EQ(row.find("root:"), std::string::npos) << row;
  }
}

TEST_F(AreaListTest, ReadOnlyListingIsRead) {
  std::string path = Write("PICS/ANSI/Files.BBS", "ONLY.ANS readable\r\n");
  if (!MakeReadOnly(path)) GTEST_SKIP() << "cannot make a file read-only here";
  ASSERT_TRUE(ReadAreaList(context, arena));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"ONLY.ANS readable"}));
}

TEST_F(AreaListTest, FreeGivesTheMemoryBack) {
  size_t before = arena.Top();
  ASSERT_TRUE(ReadList(Lines(500)));
  EXPECT_GT(arena.Top(), before);
  FreeAreaList();
  EXPECT_EQ(arena.Top(), before);
  EXPECT_EQ(AreaFiles.Head, nullptr);
  EXPECT_EQ(AreaFiles.PageCount, 0);
  ASSERT_TRUE(ReadList(Lines(3)));
  EXPECT_EQ(Texts().size(), 3u);
}

// A listing or a title that is no text (a sparse file of gigabytes of
// zeros, a line that never ends) is read to its bound only: the lines
// before it are the list, and the caller is told.
TEST_F(AreaListTest, HugeListingIsReadToItsBoundAndSaysSo) {
  struct Case {
    const char* what;
    std::string head;
    long long size;  // made sparse past head; 0: as written
    std::vector<std::string> texts;
  } cases[] = {
      {"20 GB of zeros after two lines", "A.ANS first\r\nB.ANS second\r\n", 20LL << 30,
       {"A.ANS first", "B.ANS second", std::string(kEntryTextBound, '\0')}},
      {"a line of letters that never ends", "A.ANS first\r\n" + std::string(kTextLineBytesBound + 10, 'x'), 0,
       {"A.ANS first", std::string(kEntryTextBound, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeAreaList();
    Write("PICS/ANSI/Files.BBS", c.head);
    Write("PICS/ANSI/DIR.BBS", "");
    for (const char* name : {"PICS/ANSI/Files.BBS", "PICS/ANSI/DIR.BBS"})
      if (c.size) {
        ASSERT_EQ(truncate((root_ + "/" + name).c_str(), c.size), 0);
      }
    keyboard.Type("\r");
    ASSERT_TRUE(ReadAreaList(context, arena));
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Row(1), "Only the first " + std::to_string(c.texts.size()) +
                          " lines of C:\\PICS\\ANSI\\Files.BBS are read.");
    EXPECT_EQ(Row(2), "Press <Enter> to continue");
    EXPECT_FALSE(keyboard.KeyPressed());
    // the title file of zeros gives its first line (kept to the bound) or none
    EXPECT_EQ(AreaFiles.ListTitle, c.size ? std::string(kListTitleBound, '\0') : "ANSI pictures");
    screen.ClrScr();
  }
}

// The listing and title of an unpacked archive are an uploader's: their
// control bytes are shown as ^[ and the like. The sysop's own listing keeps
// its colours.
TEST_F(AreaListTest, ControlBytesOfAnArchiveAreShownAsText) {
  const std::string hostile = "PIC.ANS \x1b]2;owned\x07\x1b[2J\x1b[1;31mred\r\n";
  const std::string title = "Title \x1b[5mblink\x9b\x1b[H\r\n";
  struct Case {
    bool insideArchive;
    std::string text, title;
  } cases[] = {
      {true, "PIC.ANS ^[]2;owned^G^[[2J^[[1;31mred", "Title ^[[5mblink\x9b^[[H"},
      {false, "PIC.ANS \x1b]2;owned\x07\x1b[2J\x1b[1;31mred", "Title \x1b[5mblink\x9b\x1b[H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insideArchive);
    FreeAreaList();
    InsideArchive = c.insideArchive;
    Write("PICS/ANSI/DIR.BBS", title);
    bool read = ReadList(hostile);
    InsideArchive = false;
    ASSERT_TRUE(read);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text.substr(0, kEntryTextBound)});
    EXPECT_EQ(std::string_view(AreaFiles.Head->Name), "PIC.ANS");
    EXPECT_EQ(AreaFiles.ListTitle, c.title);
  }
}

TEST_F(AreaListTest, FullArenaKeepsWhatFitsAndSaysSo) {
  plat::Arena small(64 * 1024);
  Write("PICS/ANSI/Files.BBS", Lines(5000));
  keyboard.Type("\r");
  ASSERT_TRUE(ReadAreaList(context, small));
  size_t kept = Texts().size();
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, 5000u);
  EXPECT_EQ(AreaFiles.PageCount, static_cast<int>((kept + 19) / 20));
  EXPECT_EQ(std::string_view(AreaFiles.Tail->Name), "F" + std::to_string(kept) + ".ANS");
  EXPECT_EQ(Row(1), "Only the first " + std::to_string(kept) + " lines of C:\\PICS\\ANSI\\Files.BBS fit in memory.");
  EXPECT_EQ(Row(2), "Press <Enter> to continue");
  EXPECT_FALSE(keyboard.KeyPressed());
  EXPECT_EQ(AreaFiles.ListTitle, "ANSI pictures");
  FreeAreaList();
  EXPECT_EQ(small.Top(), 0u);
}

}  // namespace
