#include "platform/files/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/files/dos_drives.h"
#include "platform/files/dos_names.h"

namespace fs = std::filesystem;

namespace {

// A temp folder mapped as drive D:, with helpers to fill it.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dosfs_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    setenv("LANTHORN_DRIVES", ("D=" + root_).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LANTHORN_DRIVES");
    fs::remove_all(root_);
  }
  std::string Make(const std::string& rel, size_t size = 0) {
    fs::path p = fs::path(root_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << std::string(size, 'x');
    return p.string();
  }
  std::vector<std::string> Names(std::string_view pattern, uint8_t mask = 0) {
    std::vector<std::string> out;
    for (const auto& e : plat::FindFiles(pattern, mask)) out.push_back(e.name);
    return out;
  }
  std::string root_;
};

TEST(DosNames, ShortNames) {
  struct { const char* name; bool ok; } cases[] = {
      {"PIC.ANS", true},      {"pic.ans", true},     {"EXECUTE", true},   {"$$LUMA$$.BAT", true},
      {"MOVIE.MU", true},     {"ABCDEFGH.IJK", true}, {"ABCDEFGHI", false}, {"A.ABCD", false},
      {"my pict.ans", false}, {"a.b.c", false},      {".profile", false}, {"NAME.", false},
      {"a+b.txt", false},     {"caf\xc3\xa9.ans", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::IsShortName(c.name), c.ok) << c.name;
}

TEST(DosNames, AliasesAreStableAndUnique) {
  // Sorted as a folder listing is: upper case before lower case.
  std::vector<std::string> hosts = {"My Picture One.ans", "My Picture Two.ans", "README.TXT",
                                    "ReadMe.txt", "archive.tar.gz", "plain.ans", "readme.txt"};
  std::vector<std::string> want = {"MYPICT~1.ANS", "MYPICT~2.ANS", "README.TXT", "README~1.TXT",
                                   "ARCHIV~1.GZ",  "PLAIN.ANS",    "README~2.TXT"};
  EXPECT_EQ(plat::DosNamesFor(hosts), want);
  EXPECT_EQ(plat::DosNamesFor(hosts), plat::DosNamesFor(hosts));
}

TEST(DosNames, AliasSkipsNamesTakenByRealFiles) {
  std::vector<std::string> hosts = {"MYPICT~1.ANS", "my picture.ans"};
  EXPECT_EQ(plat::DosNamesFor(hosts), (std::vector<std::string>{"MYPICT~1.ANS", "MYPICT~2.ANS"}));
}

TEST(DosNames, Wildcards) {
  struct { const char* pattern; const char* name; bool match; } cases[] = {
      {"*.*", "PIC.ANS", true},    {"*.*", "EXECUTE", true},   {"*.ANS", "PIC.ANS", true},
      {"*.ans", "PIC.ANS", true},  {"*.ANS", "PIC.ASC", false}, {"P?C.*", "PIC.ANS", true},
      {"PIC?.ANS", "PIC.ANS", true}, {"?.ANS", "PIC.ANS", false}, {"*", "EXECUTE", true},
      {"*", "PIC.ANS", false},     {"PIC.ANS", "PIC.ANS", true}, {"P*.A*", "PX.AB", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST_F(DosFilesTest, DriveSettingAndUnmappedDrives) {
  EXPECT_EQ(plat::DriveRoot('d'), root_);
  EXPECT_EQ(plat::DriveRoot('C'), "/");
  EXPECT_FALSE(plat::DriveRoot('E').has_value());
  EXPECT_EQ(plat::HostPath("E:\\PICS\\ART.ANS"), "");
  EXPECT_TRUE(plat::FindFiles("E:\\*.*", 0xff).empty());
  EXPECT_FALSE(plat::DosFileExists("E:\\ANY"));
}

TEST_F(DosFilesTest, ResolvesWithoutRegardToCaseAndSeparator) {
  std::string host = Make("Pics/Art/Sunset.ans");
  for (const char* name : {"D:\\PICS\\ART\\SUNSET.ANS", "d:/pics/art/sunset.ans", "D:\\Pics/ART\\\\SunSet.Ans",
                           "D:PICS\\.\\ART\\SUNSET.ANS"})
    EXPECT_EQ(plat::HostPath(name), host) << name;
  // Host paths in the configs work as written and case-blind too.
  EXPECT_EQ(plat::HostPath(root_ + "/PICS/art/SUNSET.ANS"), host);
}

TEST_F(DosFilesTest, MissingComponentsKeptAsWritten) {
  Make("Work/keep.txt");
  EXPECT_EQ(plat::HostPath("D:\\WORK\\Files.BBS"), root_ + "/Work/Files.BBS");
  EXPECT_EQ(plat::HostPath("D:\\NEW\\Sub\\X.TXT"), root_ + "/NEW/Sub/X.TXT");
}

TEST_F(DosFilesTest, AliasesResolveBack) {
  std::string longName = Make("Art/My Picture.ans", 5);
  std::string upper = Make("Art/NOTES.TXT");
  std::string lower = Make("Art/notes.txt");
  EXPECT_EQ(Names("D:\\ART\\*.*"), (std::vector<std::string>{"MYPICT~1.ANS", "NOTES.TXT", "NOTES~1.TXT"}));
  EXPECT_EQ(plat::HostPath("D:\\ART\\MYPICT~1.ANS"), longName);
  EXPECT_EQ(plat::HostPath("D:\\ART\\mypict~1.ans"), longName);
  EXPECT_EQ(plat::HostPath("D:\\ART\\NOTES~1.TXT"), lower);
  EXPECT_EQ(plat::HostPath("D:\\ART\\NOTES.TXT"), upper);
  EXPECT_EQ(plat::HostPath("D:\\ART\\notes.txt"), lower);  // the host name as written wins
  EXPECT_EQ(plat::HostPath("D:\\ART\\My Picture.ans"), longName);
  auto found = plat::FindFiles("D:\\ART\\MYPICT~1.ANS", 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].size, 5);
  EXPECT_EQ(found[0].hostPath, longName);
}

TEST_F(DosFilesTest, SearchSortedWithAttributesAndMask) {
  Make("zeta.ans", 3);
  Make("Alpha.ANS", 7);
  Make(".hidden");
  fs::create_directories(fs::path(root_) / "Sub");
  auto normal = plat::FindFiles("D:\\*.*", 0);
  ASSERT_EQ(normal.size(), 2u);
  EXPECT_EQ(normal[0].name, "ALPHA.ANS");
  EXPECT_EQ(normal[0].size, 7);
  EXPECT_EQ(normal[1].name, "ZETA.ANS");
  EXPECT_EQ(normal[1].attr & (plat::kAttrHidden | plat::kAttrDirectory), 0);

  EXPECT_EQ(Names("D:\\*.*", plat::kAttrDirectory), (std::vector<std::string>{"ALPHA.ANS", "SUB", "ZETA.ANS"}));
  auto all = plat::FindFiles("D:\\*.*", plat::kAttrDirectory | plat::kAttrHidden);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].name, "HIDDEN~1");
  EXPECT_EQ(all[1].attr & plat::kAttrHidden, plat::kAttrHidden);
  EXPECT_EQ(all[2].attr & plat::kAttrDirectory, plat::kAttrDirectory);
  EXPECT_TRUE(plat::FindFiles("D:\\NOWHERE\\*.*", 0xff).empty());
}

TEST_F(DosFilesTest, SambaAttributeGivesHiddenSystemAndReadOnly) {
  std::string hid = Make("HID.TXT");
  std::string sys = Make("SYS.TXT");
  std::string ro = Make("RO.TXT");
  if (setxattr(hid.c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  // Newer Samba puts a NUL and a binary record after the text.
  const char sysValue[] = "0x4\0\x03\x00\x04\x00";
  ASSERT_EQ(setxattr(sys.c_str(), "user.DOSATTRIB", sysValue, sizeof sysValue - 1, 0), 0);
  ASSERT_EQ(setxattr(ro.c_str(), "user.DOSATTRIB", "0x21", 4, 0), 0);
  EXPECT_EQ(Names("D:\\*.*"), (std::vector<std::string>{"RO.TXT"}));
  auto all = plat::FindFiles("D:\\*.*", plat::kAttrHidden | plat::kAttrSystem);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].attr, plat::kAttrHidden);
  EXPECT_EQ(all[1].attr, plat::kAttrReadOnly | plat::kAttrArchive);
  EXPECT_EQ(all[2].attr, plat::kAttrSystem);
  EXPECT_FALSE(plat::DosFileExists("D:\\HID.TXT"));
  EXPECT_FALSE(plat::DosFileExists("D:\\SYS.TXT"));
  EXPECT_TRUE(plat::DosFileExists("D:\\RO.TXT"));
}

TEST_F(DosFilesTest, NotWritableIsReadOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "everything is writable for root";
  std::string p = Make("LOCKED.TXT");
  chmod(p.c_str(), 0444);
  auto e = plat::FindFiles("D:\\LOCKED.TXT", 0);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].attr & plat::kAttrReadOnly, plat::kAttrReadOnly);
  EXPECT_TRUE(plat::DosFileExists("D:\\LOCKED.TXT"));
}

TEST_F(DosFilesTest, FileExistsLikeTheKit) {
  Make("DIR.BBS");
  Make(".secret");
  fs::create_directories(fs::path(root_) / "AREA");
  struct { const char* name; bool exists; } cases[] = {
      {"D:\\DIR.BBS", true},  {"d:\\dir.bbs", true},   {"D:\\*.BBS", true}, {"D:\\D?R.*", true},
      {"D:\\*.ANS", false},   {"D:\\AREA", false},     {"D:\\.secret", false}, {"D:\\NONE.TXT", false},
      {"D:\\AREA\\*.*", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::DosFileExists(c.name), c.exists) << c.name;
}

TEST_F(DosFilesTest, RelativeNamesUseTheCurrentDirectory) {
  std::string host = Make("Here/Thing.Txt");
  std::string old = fs::current_path();
  fs::current_path(fs::path(root_) / "Here");
  EXPECT_EQ(plat::HostPath("THING.TXT"), "Thing.Txt");
  EXPECT_TRUE(plat::DosFileExists("thing.txt"));
  EXPECT_EQ(plat::HostPath("..\\HERE\\THING.TXT"), "../Here/Thing.Txt");
  fs::current_path(old);
}

}  // namespace

namespace {

// A link is what it leads to; one that leads nowhere is still a name in the
// folder (a normal file of no bytes), so ERASE can take it away.
TEST_F(DosFilesTest, LinksAsTheSearchSeesThem) {
  Make("REAL.ANS", 7);
  fs::create_directories(fs::path(root_) / "SUB");
  fs::create_symlink("REAL.ANS", fs::path(root_) / "LIVE.ANS");
  fs::create_symlink("SUB", fs::path(root_) / "DIRLINK");
  fs::create_symlink("/nonexistent/place", fs::path(root_) / "DANGLING.BBS");
  auto all = plat::FindFiles("D:\\*.*", plat::kAttrDirectory);
  std::vector<std::tuple<std::string, int, int64_t>> got;
  for (const auto& e : all) got.emplace_back(e.name, e.attr & ~plat::kAttrArchive, e.size);
  EXPECT_EQ(got, (std::vector<std::tuple<std::string, int, int64_t>>{
                     {"DANGLING.BBS", 0, 0},
                     {"DIRLINK", plat::kAttrDirectory, 0},
                     {"LIVE.ANS", 0, 7},
                     {"REAL.ANS", 0, 7},
                     {"SUB", plat::kAttrDirectory, 0},
                 }));
  EXPECT_TRUE(plat::DosFileExists("D:\\DANGLING.BBS"));
}

}  // namespace
