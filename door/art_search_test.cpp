#include "door/art_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/door_test_files.h"
#include "door/sauce_test_record.h"
#include "platform/files/dos_files.h"

namespace {

namespace fs = std::filesystem;

std::string Picture(const std::string& title, const std::string& author, const std::string& group) {
  doortest::SauceRecord r;
  r.title = title;
  r.author = author;
  r.group = group;
  return "\x1b[0mart\r\n\x1a" + r.Bytes();
}

TEST(ArtMatchTest, EveryWordSomewhereInAnyCase) {
  ArtRecord r{"MIST.ANS", "a misty morning", "Mist Over Lakes", "Lord Jazz", "ACiD Productions"};
  struct {
    const char* typed;
    bool match;
  } cases[] = {
      {"lord", true},          {"LORD JAZZ", true},   {"  jazz   acid ", true}, {"mist.ans", true},
      {"morning acid", true},  {"lakes", true},       {"lord zorg", false},     {"", false},
      {"   ", false},          {"jazzacid", false},   {"jazz\nacid", true},    {"productions lord mist", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ArtMatches(r, SearchWords(c.typed)), c.match) << c.typed;
  EXPECT_EQ(SearchWords(" Lord\tJAZZ "), (std::vector<std::string>{"lord", "jazz"}));
}

class ArtSearchTest : public doortest::DoorFilesTest {
 protected:
  void SetUp() override {
    DoorFilesTest::SetUp();
    ResetDoorConfig();
    zip.Name = "ZIP";
    useZip.Extension = ".ZIP";
    useZip.Unpacker = &zip;
    Config.UseUnpackerList.Append(&useZip);
  }
  void TearDown() override {
    Config.AreaList.Clear();
    Config.UseUnpackerList.Clear();
    DoorFilesTest::TearDown();
  }
  AreaRecord& Area(int number, const std::string& folder) {
    AreaRecord& a = areas.emplace_back();
    a.Number = static_cast<int16_t>(number);
    a.Directory = "C:\\" + folder;
    a.ListFile = "C:\\" + folder + "\\FILES.BBS";
    Config.AreaList.Append(&a);
    return a;
  }
  // Two areas, pictures in lower case on disk as Linux mirrors hold them.
  void Gallery() {
    Area(1, "ACID");
    Write("ACID/Files.BBS", "MIST.ANS\r\nLAKE.ANS    the sysop's lake\r\nDUNE.ANS\r\n   | a dune at night\r\n"
                            "PACK.ZIP\r\nGONE.ANS\r\n");
    Write("ACID/mist.ans", Picture("Mist", "Lord Jazz", "ACiD"));
    Write("ACID/lake.ans", Picture("Lake", "Somebody", "iCE"));
    Write("ACID/dune.ans", "\x1b[0mno record");
    Write("ACID/pack.zip", Picture("Pack", "Lord Jazz", "ACiD"));
    Area(2, "ICE");
    Write("ICE/FILES.BBS", "FIRE.ANS\r\n");
    Write("ICE/FIRE.ANS", Picture("Fire", "Lord Jazz", "iCE"));
  }
  std::vector<std::string> Found(const std::string& typed, const std::string& index = "") {
    std::vector<std::string> out;
    for (const FoundArt& f : FindArt(SearchWords(typed), index))
      out.push_back(std::to_string(f.Area->Number) + " " + f.Name + " | " + f.Text);
    return out;
  }

  std::deque<AreaRecord> areas;
  UnpackerRecord zip;
  UseUnpackerRecord useZip;
};

TEST_F(ArtSearchTest, FindsInNamesListingsAndSauceOfEveryArea) {
  Gallery();
  EXPECT_EQ(Found("lord jazz"), (std::vector<std::string>{"1 MIST.ANS | MIST.ANS     Mist by Lord Jazz/ACiD",
                                                          "2 FIRE.ANS | FIRE.ANS     Fire by Lord Jazz/iCE"}));
  EXPECT_EQ(Found("ice"), (std::vector<std::string>{"1 LAKE.ANS | LAKE.ANS     the sysop's lake",
                                                    "2 FIRE.ANS | FIRE.ANS     Fire by Lord Jazz/iCE"}));
  EXPECT_EQ(Found("dune night"), (std::vector<std::string>{"1 DUNE.ANS | DUNE.ANS     | a dune at night"}));
  EXPECT_EQ(Found("gone"), (std::vector<std::string>{"1 GONE.ANS | GONE.ANS"}));
  EXPECT_EQ(Found("pack"), std::vector<std::string>{});  // archives are opened, not found
  EXPECT_EQ(Found("lord zorg"), std::vector<std::string>{});
}

int areasAllowed = 0;
bool Allowed() { return areasAllowed-- > 0; }

// A search that must stop (the caller hung up) stops before the next area.
TEST_F(ArtSearchTest, StopsBetweenAreasWhenToldTo) {
  Gallery();
  areasAllowed = 1;
  EXPECT_EQ(FindArt(SearchWords("lord jazz"), "", Allowed).size(), 1u);
  areasAllowed = 0;
  EXPECT_EQ(FindArt(SearchWords("lord jazz"), "", Allowed).size(), 0u);
  areasAllowed = 2;
  EXPECT_EQ(FindArt(SearchWords("lord jazz"), "", Allowed).size(), 2u);
}

TEST_F(ArtSearchTest, ListingFilterAppliesToTheSearch) {
  Gallery();
  Write("ICE/FILES.BBS", "FIRE.ANS\r\nFIRE.ASC\r\n");
  Write("ICE/FIRE.ASC", Picture("Fire in ASCII", "Lord Jazz", "iCE"));
  ExtensionRecord asc;
  asc.Extension = ".ASC";
  Config.ExcludeList.Append(&asc);
  EXPECT_EQ(Found("fire"), (std::vector<std::string>{"2 FIRE.ANS | FIRE.ANS     Fire by Lord Jazz/iCE"}));
  Config.ExcludeList.Clear();
}

// A picture planted as a link, to a file with a record anywhere, is read
// for nothing; nor is a FIFO waited on.
TEST_F(ArtSearchTest, OnlyThePicturesOfTheFolderAreRead) {
  Area(1, "ART");
  Write("ART/Files.BBS", "LINK.ANS\r\nFIFO.ANS\r\n");
  Write("ELSE/SECRET.ANS", Picture("Secret", "Lord Jazz", "x"));
  fs::create_symlink(fs::path(root_) / "ELSE/SECRET.ANS", fs::path(root_) / "ART/LINK.ANS");
  ASSERT_EQ(mkfifo((fs::path(root_) / "ART/FIFO.ANS").c_str(), 0600), 0);
  EXPECT_EQ(Found("lord"), std::vector<std::string>{});
  EXPECT_EQ(Found("link").size(), 1u);
}

class ArtIndexTest : public ArtSearchTest {
 protected:
  void SetUp() override {
    ArtSearchTest::SetUp();
    Gallery();
    index = (fs::path(root_) / "CACHE").string();
    fs::create_directory(index);
  }
  // Whether each area had to be read afresh.
  std::vector<bool> Rebuilt() {
    std::vector<bool> out;
    plat::HostPathMemo memo;
    for (const AreaRecord& a : areas) {
      bool rebuilt = false;
      AreaArt(a, memo, index, &rebuilt);
      out.push_back(rebuilt);
    }
    return out;
  }
  std::vector<fs::path> IndexFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(index)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string index;
};

TEST_F(ArtIndexTest, WrittenOnceAndReadUntilTheAreaChanges) {
  std::vector<std::string> fresh = Found("lord jazz");
  EXPECT_EQ(IndexFiles().size(), 0u);  // no index asked for, none written
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{true, true}));
  EXPECT_EQ(IndexFiles().size(), 2u);
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{false, false}));
  EXPECT_EQ(Found("lord jazz", index), fresh);
  // The index answers even when the pictures say something else now:
  // it is their record as it was read.
  Write("ICE/FIRE.ANS", Picture("Fire", "Nobody", "iCE"));
  EXPECT_EQ(Found("lord jazz", index), fresh);
  // A listing edited, a picture added: that area is read again.
  Write("ACID/Files.BBS", "MIST.ANS\r\nNEW.ANS\r\n");
  Write("ACID/new.ans", Picture("New", "Lord Jazz", "ACiD"));
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{true, false}));
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{false, false}));
  fs::remove(fs::path(root_) / "ICE/FIRE.ANS");
  Write("ICE/OTHER.ANS", "x");
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{false, true}));
  EXPECT_EQ(Found("lord jazz", index), (std::vector<std::string>{"1 MIST.ANS | MIST.ANS     Mist by Lord Jazz/ACiD",
                                                                 "1 NEW.ANS | NEW.ANS      New by Lord Jazz/ACiD"}));
  // The art folders hold what they held: the index lives in its folder only.
  std::vector<std::string> acid;
  for (const auto& e : fs::directory_iterator(fs::path(root_) / "ACID")) acid.push_back(e.path().filename());
  std::sort(acid.begin(), acid.end());
  EXPECT_EQ(acid, (std::vector<std::string>{"Files.BBS", "dune.ans", "lake.ans", "mist.ans", "new.ans", "pack.zip"}));
}

// A damaged index (cut short anywhere, a byte changed, emptied, replaced
// by rubbish or by a folder) is read afresh and written again, and the
// search answers as it would without one.
TEST_F(ArtIndexTest, DamagedIndexIsRebuilt) {
  std::vector<std::string> fresh = Found("lord jazz");
  Found("x", index);
  fs::path file = IndexFiles()[0];
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto damage = [&](const std::string& bytes) {
    fs::remove_all(file);
    std::ofstream(file, std::ios::binary) << bytes;
  };
  std::vector<std::string> damaged;
  for (size_t n = 0; n < good.size(); n += 7) damaged.push_back(good.substr(0, n));
  for (size_t at : {size_t{0}, good.size() / 3, good.size() / 2, good.size() - 1}) {
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
    damaged.push_back(flipped);
  }
  damaged.push_back(std::string(100000, '\xff'));
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    damage(bytes);
    EXPECT_EQ(Found("lord jazz", index), fresh);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
  }
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(Found("lord jazz", index), fresh);
}

// A link planted at an index's name (by whoever can write the index
// folder) is neither read as the index nor written through.
TEST_F(ArtIndexTest, PlantedLinkIsNeitherReadNorWrittenThrough) {
  Found("x", index);
  std::vector<fs::path> files = IndexFiles();
  std::string target = Write("PRECIOUS", "the sysop's own file");
  for (const fs::path& f : files) {
    fs::remove(f);
    fs::create_symlink(target, f);
  }
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{true, true}));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the sysop's own file");
  for (const fs::path& f : files) EXPECT_FALSE(fs::is_symlink(f)) << f;
  EXPECT_EQ(Rebuilt(), (std::vector<bool>{false, false}));
}

TEST_F(ArtIndexTest, IndexFolderIsMadeWhenMissingAndNamedWhenItCannotBe) {
  Config.FindIndex = "C:\\NEWCACHE";
  std::string why;
  EXPECT_EQ(ArtIndexFolder(&why), (fs::path(root_) / "NEWCACHE").string());
  EXPECT_TRUE(fs::is_directory(fs::path(root_) / "NEWCACHE"));
  Write("AFILE", "x");
  Config.FindIndex = "C:\\AFILE";
  EXPECT_EQ(ArtIndexFolder(&why), "");
  EXPECT_EQ(why, "FINDINDEX C:\\AFILE is no folder and cannot be made");
  Config.FindIndex = "C:\\NO\\SUCH\\PARENT";
  EXPECT_EQ(ArtIndexFolder(&why), "");
}

TEST(ArtIndexCodingTest, OnlyAWholeIndexOfItsOwnKeyDecodes) {
  ArtIndexKey key{"/srv/art/acid", "/srv/art/acid/FILES.BBS", "I: E: U:.ZIP,", {1, 2, 3, 4}, {5, 6, 7, 8}};
  std::vector<ArtRecord> records{{"A.ANS", "", "Mist", "Lord Jazz", "ACiD"}, {"B.ANS", "desc", "", "", ""}};
  std::string bytes = EncodeArtIndex(key, records);
  std::optional<std::vector<ArtRecord>> back = DecodeArtIndex(bytes, key);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].Artist, "Lord Jazz");
  EXPECT_EQ((*back)[1].Description, "desc");
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(DecodeArtIndex(bytes.substr(0, n), key)) << n;
  EXPECT_FALSE(DecodeArtIndex(bytes + "x", key));
  for (auto change : std::vector<std::function<void(ArtIndexKey&)>>{
           [](ArtIndexKey& k) { k.Folder += "x"; }, [](ArtIndexKey& k) { k.Listing = "/other"; },
           [](ArtIndexKey& k) { k.Settings = "I:.ANS,"; }, [](ArtIndexKey& k) { k.FolderStamp.modifiedNs++; },
           [](ArtIndexKey& k) { k.ListingStamp.size++; }, [](ArtIndexKey& k) { k.ListingStamp.inode++; }}) {
    ArtIndexKey other = key;
    change(other);
    EXPECT_FALSE(DecodeArtIndex(bytes, other));
  }
  EXPECT_TRUE(DecodeArtIndex(EncodeArtIndex(key, {}), key));
}

}  // namespace
