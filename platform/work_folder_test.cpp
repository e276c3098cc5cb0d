#include "platform/work_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/workfolder_XXXXXX";
    root_ = mkdtemp(tmpl);
    work_ = root_ + "/WORK/NODE1";
  }
  void TearDown() override {
    plat::ReleaseWorkFolder();
    fs::remove_all(root_);
  }
  void Make(const std::string& path, size_t bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
  }
  std::string root_, work_;
};

// What an archive can leave: files, hidden files, folders within folders,
// links to files and folders outside, dangling links, a FIFO. All of it
// goes; nothing a link leads to is touched.
TEST_F(WorkFolderTest, EmptiedOfEverythingWithoutFollowingLinks) {
  ASSERT_EQ(plat::HoldWorkFolder(work_), "");
  std::string outside = root_ + "/outside";
  Make(outside + "/keep.txt", 10);
  Make(work_ + "/PIC.ANS", 100);
  Make(work_ + "/.hidden", 20);
  Make(work_ + "/sub/deeper/more.ans", 30);
  fs::create_symlink(outside + "/keep.txt", work_ + "/Files.BBS");
  fs::create_symlink(outside, work_ + "/outlink");
  fs::create_symlink("/nonexistent/place", work_ + "/dangling");
  mkfifo((work_ + "/fifo").c_str(), 0600);
  plat::FolderUsage usage = plat::MeasureFolder(work_);
  EXPECT_EQ(usage.bytes, 150);  // links and the FIFO count no bytes
  EXPECT_EQ(usage.entries, 9);  // but they are entries, as the two folders are
  EXPECT_TRUE(usage.whole);
  EXPECT_TRUE(plat::EmptyFolder(work_));
  EXPECT_TRUE(fs::is_directory(work_));
  EXPECT_TRUE(fs::is_empty(work_));
  EXPECT_EQ(fs::file_size(outside + "/keep.txt"), 10u);
  EXPECT_EQ(plat::MeasureFolder(work_).entries, 0);
  EXPECT_TRUE(plat::EmptyFolder(root_ + "/never-made"));
  EXPECT_EQ(plat::MeasureFolder(root_ + "/never-made").entries, 0);
}

// Makes a chain of depth folders named name below dir, one descriptor at a
// time (the chain may be far longer than any path the system takes), and
// puts a file of bytes and a link to target in the deepest.
void MakeChain(const std::string& dir, int depth, const std::string& name, size_t bytes,
               const std::string& target) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << "level " << i;
    int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(sub, 0);
    fd = sub;
  }
  int f = openat(fd, "DEEP.ANS", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(f, 0);
  std::string data(bytes, 'x');
  ASSERT_EQ(write(f, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  close(f);
  ASSERT_EQ(symlinkat(target.c_str(), fd, "out"), 0);
  close(fd);
}

// An archive's folders may go as deep as it likes: whatever lies at the
// bottom is counted and removed, links there are not followed, and no
// depth (nor a path longer than the system takes) stops the walk.
TEST_F(WorkFolderTest, EveryDepthCountedAndEmptied) {
  struct Case {
    int depth;
    size_t nameLength;
  } cases[] = {{1, 1}, {63, 1}, {70, 1}, {200, 3}, {1100, 3}};
  std::string outside = root_ + "/outside";
  Make(outside + "/keep.txt", 10);
  ASSERT_EQ(plat::HoldWorkFolder(work_), "");
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    MakeChain(work_, c.depth, std::string(c.nameLength, 'd'), 12345, outside);
    Make(work_ + "/TOP.ANS", 5);
    plat::FolderUsage usage = plat::MeasureFolder(work_);
    EXPECT_EQ(usage.bytes, 12345 + 5);
    EXPECT_EQ(usage.entries, c.depth + 3);  // the folders, the file and the link, the top file
    EXPECT_TRUE(usage.whole);
    EXPECT_TRUE(plat::EmptyFolder(work_));
    EXPECT_TRUE(fs::is_empty(work_));
    EXPECT_EQ(fs::file_size(outside + "/keep.txt"), 10u);
  }
}

// The count ends once a bound is reached, wherever the bound is passed:
// many small files, many folders, bytes deep down.
TEST_F(WorkFolderTest, MeasuringStopsAtTheBounds) {
  ASSERT_EQ(plat::HoldWorkFolder(work_), "");
  for (int i = 0; i < 500; ++i) Make(work_ + "/many/F" + std::to_string(i), 10);
  for (int i = 0; i < 300; ++i) fs::create_directory(work_ + "/D" + std::to_string(i));
  MakeChain(work_, 100, "x", 1 << 20, "/etc/passwd");
  plat::FolderUsage all = plat::MeasureFolder(work_);
  EXPECT_EQ(all.entries, 1 + 500 + 300 + 100 + 2);
  EXPECT_EQ(all.bytes, 5000 + (1 << 20));
  struct Case {
    int64_t maxBytes, maxEntries;
  } cases[] = {{0, 50}, {0, 903}, {4000, 0}, {(1 << 20) + 10, 0}, {100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxBytes) + " bytes, " + std::to_string(c.maxEntries) + " entries");
    plat::FolderUsage u = plat::MeasureFolder(work_, c.maxBytes, c.maxEntries);
    bool passed = (c.maxBytes > 0 && u.bytes >= c.maxBytes) || (c.maxEntries > 0 && u.entries >= c.maxEntries);
    EXPECT_TRUE(passed);
    // stopped at the bound: no entry counted past it
    if (c.maxBytes == 0) {
      EXPECT_EQ(u.entries, c.maxEntries);
    }
  }
  EXPECT_TRUE(plat::EmptyFolder(work_));
  EXPECT_TRUE(fs::is_empty(work_));
}

// Folders an archive left without the owner's rights (unzip restores a
// folder's mode at its end) are emptied all the same.
TEST_F(WorkFolderTest, FoldersWithoutRightsAreEmptied) {
  ASSERT_EQ(plat::HoldWorkFolder(work_), "");
  Make(work_ + "/locked/inner/PIC.ANS", 10);
  Make(work_ + "/readonly/PIC.ANS", 10);
  fs::permissions(work_ + "/locked/inner", fs::perms::none);
  fs::permissions(work_ + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(work_ + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(plat::EmptyFolder(work_));
  EXPECT_TRUE(fs::is_empty(work_));
}

TEST_F(WorkFolderTest, HeldByOneProgramAtATime) {
  fs::create_directories(root_ + "/WORK");
  int other = open((root_ + "/WORK").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  // made with the folder above it
  ASSERT_EQ(plat::HoldWorkFolder(work_), "");
  EXPECT_EQ(fs::status(work_).permissions() & fs::perms::all, fs::perms::owner_all);
  // another program's lock on the node's folder
  int theirs = open((root_ + "/WORK/NODE2").c_str(), O_RDONLY | O_DIRECTORY);
  if (theirs < 0) {
    fs::create_directories(root_ + "/WORK/NODE2");
    theirs = open((root_ + "/WORK/NODE2").c_str(), O_RDONLY | O_DIRECTORY);
  }
  ASSERT_EQ(flock(theirs, LOCK_EX | LOCK_NB), 0);
  std::string why = plat::HoldWorkFolder(root_ + "/WORK/NODE2");
  EXPECT_TRUE(why.ends_with(plat::kWorkFolderInUse)) << why;
  close(theirs);
  EXPECT_EQ(plat::HoldWorkFolder(root_ + "/WORK/NODE2"), "");
  // a link standing at the name is no work folder
  fs::create_directory_symlink(root_ + "/WORK/NODE2", root_ + "/WORK/NODE3");
  EXPECT_NE(plat::HoldWorkFolder(root_ + "/WORK/NODE3"), "");
  close(other);
}

// A node's work folder in an ARCHIVEDIR other local users can write to: one
// of them made the node's folder first, or opened it to everyone, to watch
// or change what the caller unpacks. The door takes neither, and empties
// nothing in it.
TEST_F(WorkFolderTest, AFolderOthersCanWriteIntoIsNotTaken) {
  struct Case {
    const char* what;
    mode_t mode;
    bool other;  // owned by another user (root only can give it away)
    const char* reason;
  } cases[] = {
      {"writable by all", 0777, false, "writable by other users"},
      {"writable by all, sticky", 01777, false, "writable by other users"},
      {"another user's", 0755, true, "owned by another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.other && geteuid() != 0) continue;
    fs::create_directories(work_);
    Make(work_ + "/THEIRS.ANS", 10);
    ASSERT_EQ(0, chmod(work_.c_str(), c.mode));
    if (c.other) {
      ASSERT_EQ(0, chown(work_.c_str(), 65534, 65534));
    }
    std::string why = plat::HoldWorkFolder(work_);
    EXPECT_EQ(why, work_ + ": " + c.reason);
    EXPECT_TRUE(fs::exists(work_ + "/THEIRS.ANS"));
    plat::ReleaseWorkFolder();
    fs::remove_all(work_);
  }
  // the door's own folder, as it makes it, is taken
  EXPECT_EQ(plat::HoldWorkFolder(work_), "");
}

}  // namespace
