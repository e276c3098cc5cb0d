#include "platform/files/guarded_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

class GuardedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/guarded_XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ + "/area/sub");
    fs::create_directories(root_ + "/outside");
    std::ofstream(root_ + "/area/own.txt") << "own";
    std::ofstream(root_ + "/area/sub/deeper.txt") << "deeper";
    std::ofstream(root_ + "/outside/secret") << "secret";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

std::string ReadAll(std::FILE* f) {
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

// Each thing that can stand at a name in a folder callers fill, opened both
// ways; a FIFO or a device must give its answer at once, never wait.
TEST_F(GuardedFilesTest, OnlyRegularFilesThatLieInTheirFolder) {
  std::string at = root_ + "/area/NAME";
  struct Case {
    const char* what;
    std::function<void()> make;
    int confinedErrno;  // 0: opens, reads `text`
    int freeErrno;
    std::string text;
  } cases[] = {
      {"regular file", [&] { std::ofstream(at) << "plain"; }, 0, 0, "plain"},
      {"link inside", [&] { fs::create_symlink("own.txt", at); }, 0, 0, "own"},
      {"link to a sub-folder's file", [&] { fs::create_symlink("sub/deeper.txt", at); }, 0, 0, "deeper"},
      {"absolute link out", [&] { fs::create_symlink(root_ + "/outside/secret", at); }, ELOOP, 0, "secret"},
      {"relative link out", [&] { fs::create_symlink("../outside/secret", at); }, ELOOP, 0, "secret"},
      {"link to /etc/passwd", [&] { fs::create_symlink("/etc/passwd", at); }, ELOOP, 0, ""},
      {"dangling link", [&] { fs::create_symlink("/nonexistent/x", at); }, ENOENT, ENOENT, ""},
      {"fifo", [&] { mkfifo(at.c_str(), 0600); }, EINVAL, EINVAL, ""},
      {"/dev/zero", [&] { fs::create_symlink("/dev/zero", at); }, EINVAL, EINVAL, ""},
      {"folder", [&] { fs::create_directory(at); }, EISDIR, EISDIR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(at);
    c.make();
    for (plat::Confine confine : {plat::Confine::kFolder, plat::Confine::kNone}) {
      int want = confine == plat::Confine::kFolder ? c.confinedErrno : c.freeErrno;
      auto start = std::chrono::steady_clock::now();
      errno = 0;
      std::FILE* f = plat::OpenRegularForReading(at, confine);
      int err = errno;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      if (want == 0) {
        ASSERT_NE(f, nullptr);
        if (!c.text.empty()) EXPECT_EQ(ReadAll(f), c.text);
        else std::fclose(f);
      } else {
        EXPECT_EQ(f, nullptr);
        if (f) std::fclose(f);
        EXPECT_EQ(err, want) << std::strerror(err);
      }
    }
  }
}

// The folder itself may be reached through links (a sysop's /srv/bbs ->
// /data/bbs): what counts is where the file is against where its folder is.
TEST_F(GuardedFilesTest, FolderReachedThroughALink) {
  fs::create_directory_symlink(root_ + "/area", root_ + "/alias");
  std::FILE* f = plat::OpenRegularForReading(root_ + "/alias/own.txt", plat::Confine::kFolder);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat::OpenFileSize(f), 3);
  EXPECT_EQ(ReadAll(f), "own");
}

TEST_F(GuardedFilesTest, CreateNewFileNeverFollowsALink) {
  std::string target = root_ + "/outside/created";
  std::string at = root_ + "/area/Files.BBS";
  fs::create_symlink(target, at);
  errno = 0;
  EXPECT_EQ(plat::CreateNewFile(at), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(plat::IsSymbolicLink(at));

  std::string fresh = root_ + "/area/NEW.BBS";
  std::FILE* f = plat::CreateNewFile(fresh);
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_EQ(fs::file_size(fresh), 1u);
  EXPECT_FALSE(plat::IsSymbolicLink(fresh));
  EXPECT_EQ(plat::CreateNewFile(fresh), nullptr);  // an existing file is not replaced
}

// The door's own files (batch file, swap file) are rewritten at their name
// each time; in a shared door folder whatever else stands there is refused
// and left as it was, and a file of the door's user is emptied and written.
TEST_F(GuardedFilesTest, RewriteOwnFileTakesOnlyTheDoorsOwnFile) {
  std::string secret = root_ + "/outside/secret";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
    int error;  // 0: the file is taken
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, 0},
      {"own file", [](const std::string& at) { std::ofstream(at) << "an older and longer batch"; }, 0},
      {"link to a file", [&](const std::string& at) { fs::create_symlink(secret, at); }, ELOOP},
      {"dangling link", [&](const std::string& at) { fs::create_symlink(root_ + "/outside/made", at); }, ELOOP},
      {"hard link", [&](const std::string& at) { fs::create_hard_link(secret, at); }, EMLINK},
      {"FIFO", [](const std::string& at) { ASSERT_EQ(0, mkfifo(at.c_str(), 0666)); }, EINVAL},
      {"folder", [](const std::string& at) { fs::create_directory(at); }, EISDIR},
      {"another user's file",
       [](const std::string& at) {
         std::ofstream(at) << "theirs";
         if (geteuid() == 0) {
           ASSERT_EQ(0, chown(at.c_str(), 65534, 65534));
         }
       },
       EPERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error == EPERM && geteuid() != 0) continue;  // only root can give a file away
    std::string at = root_ + "/area/$$LUMA3.BAT";
    c.plant(at);
    errno = 0;
    std::FILE* f = plat::RewriteOwnFile(at);
    if (c.error == 0) {
      ASSERT_NE(f, nullptr) << std::strerror(errno);
      std::fputs("new", f);
      std::fclose(f);
      std::ifstream in(at);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, "new");
    } else {
      EXPECT_EQ(f, nullptr);
      if (f) std::fclose(f);
      EXPECT_EQ(errno, c.error) << std::strerror(errno);
    }
    std::ifstream in(secret);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "secret");
    EXPECT_FALSE(fs::exists(root_ + "/outside/made"));
    fs::remove_all(at);
  }
}

}  // namespace
