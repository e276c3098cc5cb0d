#include "platform/spy_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The spy's checks that any user can set up: the folder and the socket of
// its own user, opened up or replaced. (Other users' folders, sockets and
// programs are the end-to-end test's, which runs as root.)
class ConnectToDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/luma-spysock-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    folder_ = dir_ + "/lumadex";
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    path_ = folder_ + "/node1-1-2.sock";
  }
  void TearDown() override {
    if (listen_ >= 0) close(listen_);
    fs::remove_all(dir_);
  }
  void Listen() {
    std::string error;
    listen_ = plat::ListenSpySocket(path_, error);
    ASSERT_GE(listen_, 0) << error;
  }
  std::string dir_, folder_, path_;
  int listen_ = -1;
};

TEST_F(ConnectToDoorTest, TalksOnlyThroughAFolderAndSocketNoOneElseMayWrite) {
  const int me = static_cast<int>(geteuid());
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int owner;  // as the spy gives it: its own user, or -1 for the folder's owner
    bool connects;
    bool refused;
    std::string reason;
  } cases[] = {
      {"a door of this user", [&] { Listen(); }, me, true, false, ""},
      {"named by its path", [&] { Listen(); }, -1, true, false, ""},
      {"no door", [] {}, me, false, false, path_ + ": No such file or directory"},
      {"folder others may write", [&] { Listen(); chmod(folder_.c_str(), 0777); }, me, false, true,
       folder_ + " may be written by others"},
      {"socket others may write", [&] { Listen(); chmod(path_.c_str(), 0666); }, me, false, true,
       path_ + " may be written by others"},
      {"a file where the socket should be", [&] { std::ofstream(path_) << "x"; }, me, false, true,
       path_ + " is not a socket"},
      {"the folder a link to a folder of this user's", [&] {
         fs::rename(folder_, dir_ + "/real");
         fs::create_directory_symlink(dir_ + "/real", folder_);
         Listen();
       }, me, false, true, folder_ + " is a symbolic link, not a spy folder"},
      {"a folder of another user", [&] { Listen(); }, me + 1, false, true,
       folder_ + " belongs to user " + std::to_string(me) + ", not to user " + std::to_string(me + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    std::string error;
    bool refused = !c.refused;
    int fd = plat::ConnectToDoor(path_, c.owner, error, refused);
    EXPECT_EQ(fd >= 0, c.connects) << error;
    EXPECT_EQ(refused, c.refused);
    if (!c.connects) {
      EXPECT_EQ(error, c.reason);
    }
    if (fd >= 0) close(fd);
    // back to a folder of this user's with nothing in it
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
    fs::remove_all(folder_);
    fs::remove_all(dir_ + "/real");
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  }
}

// Two node folders, each with a node 1, get two sockets; the node number
// alone does not name one.
TEST(SpySocketPath, IsNamedForTheNodeAndTheNodeFolder) {
  char tmpl[] = "/tmp/luma-spyname-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  fs::create_directory(dir + "/live");
  fs::create_directory(dir + "/test");
  fs::create_directory_symlink(dir + "/live", dir + "/link");
  fs::path old = fs::current_path();
  auto pathIn = [](const std::string& folder, int node) {
    fs::current_path(folder);
    std::string error;
    std::string path = plat::SpySocketPath(node, error);
    EXPECT_FALSE(path.empty()) << error;
    return path;
  };
  std::string live1 = pathIn(dir + "/live", 1);
  EXPECT_NE(live1, pathIn(dir + "/test", 1));
  EXPECT_NE(live1, pathIn(dir + "/live", 2));
  EXPECT_EQ(live1, pathIn(dir + "/link", 1));
  struct stat st {};
  ASSERT_EQ(stat((dir + "/live").c_str(), &st), 0);
  EXPECT_EQ(live1, plat::SpyFolderPath() + "/" + plat::SpySocketName(1, st.st_dev, st.st_ino));
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
