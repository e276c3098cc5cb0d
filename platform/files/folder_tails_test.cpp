#include "platform/files/folder_tails.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FolderTailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/folder_tails_XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "art");
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  std::string Tail(plat::FolderTails& tails, const std::string& name, int n = 8) {
    char buf[64];
    int got = tails.ReadTail(name, buf, n);
    return got < 0 ? "<none>" : std::string(buf, static_cast<size_t>(got));
  }
  fs::path root;
};

TEST_F(FolderTailsTest, LastBytesOfTheFolderRegularFilesOnly) {
  Write(root / "art/pic.ans", "0123456789abcdef");
  Write(root / "art/SHORT.ANS", "abc");
  Write(root / "secret", "the sysop's secret");
  fs::create_symlink(root / "secret", root / "art/link.ans");
  fs::create_symlink("../secret", root / "art/rel.ans");
  ASSERT_EQ(mkfifo((root / "art/fifo.ans").c_str(), 0600), 0);
  fs::create_directory(root / "art/sub.ans");
  plat::FolderTails tails((root / "art").string());
  ASSERT_TRUE(tails.IsOpen());
  struct {
    const char* name;
    const char* tail;
  } cases[] = {
      {"pic.ans", "89abcdef"}, {"PIC.ANS", "89abcdef"}, {"Pic.Ans", "89abcdef"}, {"SHORT.ANS", "abc"},
      {"short.ans", "abc"},    {"link.ans", "<none>"},  {"rel.ans", "<none>"},   {"fifo.ans", "<none>"},
      {"sub.ans", "<none>"},   {"gone.ans", "<none>"},  {"../secret", "<none>"}, {"..", "<none>"},
      {"", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tail(tails, c.name), c.tail) << c.name;
}

TEST_F(FolderTailsTest, MissingFolderReadsNothing) {
  plat::FolderTails tails((root / "none").string());
  EXPECT_FALSE(tails.IsOpen());
  EXPECT_EQ(Tail(tails, "pic.ans"), "<none>");
}

TEST_F(FolderTailsTest, StampChangesWithTheFile) {
  fs::path f = root / "art/Files.BBS";
  EXPECT_FALSE(plat::StampOf(f.string()));
  Write(f, "A.ANS\r\n");
  std::optional<plat::FileStamp> first = plat::StampOf(f.string());
  ASSERT_TRUE(first);
  EXPECT_EQ(plat::StampOf(f.string()), first);
  Write(f, "A.ANS\r\nB.ANS\r\n");
  EXPECT_NE(plat::StampOf(f.string()), first);
  std::optional<plat::FileStamp> folder = plat::StampOf((root / "art").string());
  Write(root / "art/new.ans", "x");
  EXPECT_NE(plat::StampOf((root / "art").string()), folder);
}

}  // namespace
