#include "door/art_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/area_list.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/door_test_files.h"
#include "door/file_browser.h"
#include "door/sauce_test_record.h"
#include "kit/ansi_local.h"
#include "kit/session.h"
#include "platform/arena.h"
#include "tests/fakes/answer_keyboard.h"
#include "tests/fakes/corpus.h"

namespace {

namespace fs = std::filesystem;

// A picture: some ANSI, Ctrl-Z and its SAUCE record.
std::string Picture(const std::string& title, const std::string& author, const std::string& group) {
  doortest::SauceRecord r;
  r.title = title;
  r.author = author;
  r.group = group;
  return "\x1b[1;31mart\r\n\x1a" + r.Bytes();
}

TEST(SauceDescriptionTest, NamesThePartsTheRecordHas) {
  struct {
    const char *title, *artist, *group, *text;
  } cases[] = {
      {"Ansi Academy", "LDA", "Mistigris", "Ansi Academy by LDA/Mistigris"},
      {"Ansi Academy", "LDA", "", "Ansi Academy by LDA"},
      {"Ansi Academy", "", "Mistigris", "Ansi Academy by Mistigris"},
      {"", "LDA", "Mistigris", "by LDA/Mistigris"},
      {"", "", "Mistigris", "by Mistigris"},
      {"Ansi Academy", "", "", "Ansi Academy"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SauceDescription(c.title, c.artist, c.group), c.text) << c.title << c.artist;
}

TEST(SauceDescriptionTest, EntryTextStandsInTheListingsColumns) {
  EXPECT_EQ(DescribedEntryText("A.ANS", "Mist by Lord"), "A.ANS        Mist by Lord");
  EXPECT_EQ(DescribedEntryText("ABCDEFGH.ANS", "Mist"), "ABCDEFGH.ANS Mist");
  EXPECT_EQ(DescribedEntryText("zO-flyingEagleTutorial.ANS", "x"), "zO-flyingEagleTutorial.ANS x");
  std::string longer = DescribedEntryText("A.ANS", std::string(100, 'x'));
  EXPECT_EQ(longer.size(), kEntryTextBound);
  EXPECT_EQ(longer.substr(0, 14), "A.ANS        x");
}

class ArtDescriptionTest : public doortest::DoorFilesTest {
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
  void List(const std::string& listing) {
    Write("PICS/Files.BBS", listing);
    ASSERT_TRUE(ReadAreaList(context, arena));
  }
  void Browse(std::string_view answers) {
    keys.Answer(answers);
    FileBrowser(context);
    EXPECT_TRUE(keys.Empty());
  }
  std::vector<std::string> Rows(int from, int to) const {
    std::vector<std::string> out;
    for (int y = from; y <= to; ++y) out.push_back(Row(y));
    return out;
  }

  AreaRecord area;
  BrowseContext context;
  UnpackerRecord zip;
  UseUnpackerRecord useZip;
  plat::Arena arena{8 << 20};
  fakes::AnswerKeyboard keys{clock};
};

// Only entries the listing leaves undescribed take the art's words; the
// listing's own, an archive, a file without a record, one whose record
// names nothing and one that leads out of the area keep their lines.
TEST_F(ArtDescriptionTest, BareEntriesShowTheirSauce) {
  Write("PICS/BARE.ANS", Picture("Mist", "Lord Jazz", "ACiD"));
  Write("PICS/SAID.ANS", Picture("Mist", "Lord Jazz", "ACiD"));
  Write("PICS/UNDER.ANS", Picture("Mist", "Lord Jazz", "ACiD"));
  Write("PICS/PLAIN.ANS", "\x1b[0mno record\r\n");
  Write("PICS/EMPTY.ANS", Picture("", "", ""));
  Write("OUTSIDE/SECRET.ANS", Picture("Secret", "Someone", "Else"));
  fs::create_symlink(fs::path(root_) / "OUTSIDE/SECRET.ANS", fs::path(root_) / "PICS/LINK.ANS");
  Write("PICS/PACK.ZIP", Picture("Zip", "Not", "Read"));
  Config.ArtDescriptions = true;
  List("BARE.ANS\r\nSAID.ANS     the sysop's words\r\nUNDER.ANS   \r\n  | said below\r\nPLAIN.ANS\r\n"
       "EMPTY.ANS\r\nLINK.ANS\r\nPACK.ZIP\r\nGONE.ANS\r\n");
  Browse("Q");
  EXPECT_EQ(Rows(2, 10), (std::vector<std::string>{
                             " BARE.ANS     Mist by Lord Jazz/ACiD",
                             " SAID.ANS     the sysop's words",
                             " UNDER.ANS",
                             "   | said below",
                             " PLAIN.ANS",
                             " EMPTY.ANS",
                             " LINK.ANS",
                             " PACK.ZIP (a)",
                             " GONE.ANS",
                         }));
}

TEST_F(ArtDescriptionTest, OffLeavesTheListingAsItIs) {
  Write("PICS/BARE.ANS", Picture("Mist", "Lord Jazz", "ACiD"));
  List("BARE.ANS\r\n");
  Browse("Q");
  EXPECT_EQ(Row(2), " BARE.ANS");
  EXPECT_FALSE(AreaFiles.Head->ArtLooked);
}

// A page reads the records of its own entries only: the 20 shown, not the
// thousand listed; the next page reads its own when it is drawn.
TEST_F(ArtDescriptionTest, OnlyTheShownPageIsRead) {
  std::string listing;
  for (int i = 1; i <= 45; ++i) {
    std::string name = "P" + std::to_string(i) + ".ANS";
    Write("PICS/" + name, Picture("Title " + std::to_string(i), "Artist", ""));
    listing += name + "\r\n";
  }
  Config.ArtDescriptions = true;
  List(listing);
  Browse("Q");
  std::vector<int> looked;
  int i = 1;
  for (const FileEntry* e = AreaFiles.Head; e; e = e->Next, ++i)
    if (e->ArtLooked) looked.push_back(i);
  std::vector<int> firstPage;
  for (int k = 1; k <= 20; ++k) firstPage.push_back(k);
  EXPECT_EQ(looked, firstPage);
  EXPECT_EQ(Row(21), " P20.ANS      Title 20 by Artist");
  Browse("NQ");
  EXPECT_EQ(Row(2), " P21.ANS      Title 21 by Artist");
  EXPECT_FALSE(AreaFiles.PageFirst(3)->ArtLooked);
}

// The corpus's pictures, read where they lie: each with a record that
// names something shows what its record says.
TEST_F(ArtDescriptionTest, CorpusPicturesDescribeThemselves) {
  fs::path art = fakes::CorpusPath("art/static");
  if (art.empty()) GTEST_SKIP() << "no corpus on this machine";
  fs::create_symlink(art, fs::path(root_) / "CORPUS");
  area.Directory = "C:\\CORPUS";
  area.ListFile = "C:\\LISTS\\CORPUS.BBS";
  Write("LISTS/CORPUS.BBS",
        "rad2m-maxtronics.ans\r\nLDA-ANSIACADEMY.ANS\r\nus-path.ans\r\nfuel25-mem.ans\r\navg-anti.ans\r\n"
        "kia3a.ans\r\n");
  Config.ArtDescriptions = true;
  ASSERT_TRUE(ReadAreaList(context, arena));
  Browse("Q");
  EXPECT_EQ(Rows(2, 7), (std::vector<std::string>{
                            " rad2m-maxtronics.ans MAXTRONiCS by RaD Man & Matt^2/ACiD Productions",
                            " LDA-ANSIACADEMY.ANS Ansi Academy by LDA/Mistigris",
                            " us-path.ans  Pathology of Power by Otium, Cthulu/Galza",
                            " fuel25-mem.ans memberlist fuel25 by the knight/FUEL",
                            " avg-anti.ans",
                            " kia3a.ans",
                        }));
}

// An unpacked pack's FILE_ID.DIZ stands above its contents; its escape
// sequences, bells and cursor moves are shown for what they are.
TEST_F(ArtDescriptionTest, PackDescriptionAboveTheContents) {
  struct {
    const char* name;
    std::string text;
    bool archive, on;
    std::vector<std::string> rows;
  } cases[] = {
      {"FILE_ID.DIZ", "\r\n\x1b[2J\x1b[31mACiD Pack 50\a\r\nart by\tmany\x08\r\n\r\n", true, true,
       {" ^[[2J^[[31mACiD Pack 50^G", " art by^Imany^H", " A.ANS"}},
      {"file_id.diz", "lower case name\r\n", true, true, {" lower case name", " A.ANS", ""}},
      {"DESC.SDI", "from DESC.SDI\r\n", true, true, {" from DESC.SDI", " A.ANS", ""}},
      {"FILE_ID.DIZ", "not in an archive\r\n", false, true, {" A.ANS", "", ""}},
      {"FILE_ID.DIZ", "switched off\r\n", true, false, {" A.ANS", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove_all(fs::path(root_) / "PICS");
    Write(std::string("PICS/") + c.name, c.text);
    Config.ArtDescriptions = c.on;
    InsideArchive = c.archive;
    List("A.ANS\r\n");
    Browse("Q");
    EXPECT_EQ(Rows(2, 4), c.rows);
    FreeAreaList();
  }
}

// A description the archive carried as a link to a file outside its
// folder, or as a FIFO, is no description.
TEST_F(ArtDescriptionTest, PackDescriptionOnlyFromTheFolder) {
  Write("OUTSIDE/SECRET", "root:x:0:0\r\n");
  Write("PICS/A.ANS", "x");
  fs::create_symlink(fs::path(root_) / "OUTSIDE/SECRET", fs::path(root_) / "PICS/FILE_ID.DIZ");
  Config.ArtDescriptions = true;
  InsideArchive = true;
  List("A.ANS\r\n");
  Browse("Q");
  EXPECT_EQ(Row(2), " A.ANS");
  FreeAreaList();
  fs::remove(fs::path(root_) / "PICS/FILE_ID.DIZ");
  ASSERT_EQ(mkfifo((fs::path(root_) / "PICS/FILE_ID.DIZ").c_str(), 0600), 0);
  List("A.ANS\r\n");
  Browse("Q");
  EXPECT_EQ(Row(2), " A.ANS");
}

// A search's hits come from several areas: each is viewed, tagged, shown
// in the slide show and described from its own area's folder.
TEST_F(ArtDescriptionTest, HitsFromSeveralAreasBrowseLikeAnArea) {
  AreaRecord acid, ice;
  acid.Directory = "C:\\ACID";
  ice.Directory = "C:\\ICE";
  Write("ACID/MIST.ANS", "PICTURE-MIST");
  Write("ICE/MIST.ANS", "PICTURE-ICE-MIST");
  Write("PICS/MIST.ANS", "PICTURE-OF-THE-BROWSED-AREA");
  Config.ArtDescriptions = true;
  BeginAreaList(arena, "Found 2 for mist");
  AddListLine("MIST.ANS     Mist by Lord Jazz/ACiD", "MIST.ANS", &acid);
  AddListLine("MIST.ANS     Mist by Somebody/iCE", "MIST.ANS", &ice);
  fakes::FakeLine& l = UseLine();
  Browse(" D S\r\rD\r\rQ");
  std::string sent = l.Sent();
  size_t first = sent.find("PICTURE-MIST"), second = sent.find("PICTURE-ICE-MIST");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(sent.find("PICTURE-OF-THE-BROWSED-AREA"), std::string::npos);
  EXPECT_NE(sent.find("PICTURE-ICE-MIST", second + 1), std::string::npos);  // viewed again with Enter
  EXPECT_EQ(Row(1), "Found 2 for mist");
  EXPECT_EQ(Rows(2, 3), (std::vector<std::string>{" MIST.ANS     Mist by Lord Jazz/ACiD",
                                                  " MIST.ANS     Mist by Somebody/iCE"}));
}

}  // namespace
