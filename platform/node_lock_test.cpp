#include "platform/node_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace plat {
namespace {

namespace fs = std::filesystem;

class NodeLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("luma-lock-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    UnlockNode();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Another door: a child process that takes a node (the number take gives,
  // -1 for none) and holds it until Release (its orderly end) or Kill.
  struct Door {
    pid_t pid;
    int release;
    int node;
  };
  Door HoldingDoor(const std::function<int()>& take) {
    int ready[2], release[2];
    EXPECT_EQ(0, pipe(ready));
    EXPECT_EQ(0, pipe(release));
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(release[1]);
      int node = take();
      (void)!write(ready[1], &node, sizeof node);
      char c;
      (void)!read(release[0], &c, 1);
      UnlockNode();
      _exit(0);
    }
    int node = -2;
    EXPECT_EQ(static_cast<ssize_t>(sizeof node), read(ready[0], &node, sizeof node));
    close(ready[0]);
    close(ready[1]);
    close(release[0]);
    return {pid, release[1], node};
  }
  Door HoldingNode(int node) {
    Door d = HoldingDoor([node] {
      std::string error;
      return LockNode(node, error) ? node : -1;
    });
    EXPECT_EQ(d.node, node);
    return d;
  }
  // A byte, not the end of the pipe: doors forked later hold copies of it.
  void Release(Door d) {
    (void)!write(d.release, "x", 1);
    close(d.release);
    waitpid(d.pid, nullptr, 0);
  }
  void Kill(Door d) {
    kill(d.pid, SIGKILL);
    waitpid(d.pid, nullptr, 0);
    close(d.release);
  }
  // True when node is refused as running; takes it (and gives it up again)
  // when it is free.
  bool Refused(int node) {
    std::string error;
    bool got = LockNode(node, error);
    EXPECT_EQ(got ? "" : "Another Lumadex is running as node " + std::to_string(node) + " in " + fs::current_path().string(),
              error);
    UnlockNode();
    return !got;
  }

  fs::path dir_, old_;
};

TEST_F(NodeLockTest, OneDoorPerNodeNumberInAFolder) {
  Door first = HoldingNode(1);
  EXPECT_TRUE(fs::exists(NodeLockName(1)));
  EXPECT_TRUE(Refused(1)) << "a second door of node 1 is refused";
  EXPECT_FALSE(Refused(2)) << "node 2 runs beside node 1 in the same folder";
  EXPECT_FALSE(Refused(0)) << "and so does a local session (node 0)";
  Release(first);
  EXPECT_FALSE(Refused(1)) << "node 1 is free again";
  EXPECT_TRUE(fs::is_empty(dir_)) << "the doors' ends leave no lock file behind";
}

// A door that dies without its ending (SIGKILL, a crash) leaves its file but
// holds nothing: the next door of the node takes it over and removes it.
TEST_F(NodeLockTest, ADeadDoorHoldsNothing) {
  Door first = HoldingNode(1);
  Kill(first);
  EXPECT_TRUE(fs::exists(NodeLockName(1)));
  EXPECT_FALSE(Refused(1));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A door that picks its node takes the lowest number no running door holds,
// and finds none when they are all held.
TEST_F(NodeLockTest, FreeNodeIsTheLowestNumberNotRunning) {
  Door one = HoldingNode(1);
  Door three = HoldingNode(3);
  Door picked = HoldingDoor([] {
    std::string error;
    return LockFreeNode(1, 4, error);
  });
  EXPECT_EQ(picked.node, 2);
  std::string error;
  EXPECT_EQ(LockFreeNode(1, 3, error), -1);
  EXPECT_EQ(error, "All nodes 1 to 3 are in use in " + fs::current_path().string());
  EXPECT_EQ(LockFreeNode(1, 4, error), 4);
  UnlockNode();
  Release(three);
  EXPECT_EQ(LockFreeNode(1, 4, error), 3) << "a node that ended is free for the next caller";
  UnlockNode();
  Release(one);
  Release(picked);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Each folder has locks of its own; a folder reached through a link is the
// same folder.
TEST_F(NodeLockTest, EachFolderItsOwnNodes) {
  fs::create_directories(dir_ / "node1");
  fs::create_directories(dir_ / "node2");
  fs::create_directory_symlink(dir_ / "node1", dir_ / "linked");
  fs::current_path(dir_ / "node1");
  Door first = HoldingNode(1);
  fs::current_path(dir_ / "node2");
  EXPECT_FALSE(Refused(1));
  fs::current_path(dir_ / "linked");
  std::string error;
  EXPECT_FALSE(LockNode(1, error));
  EXPECT_NE(error.find("Another Lumadex is running as node 1"), std::string::npos) << error;
  fs::current_path(dir_);
  Release(first);
}

// The door that holds a node notes the line its caller is on; a second door
// of that node knows the same connection (or terminal) handed to it again,
// and a line of its own, by what they are, not by their numbers.
TEST_F(NodeLockTest, ASecondDoorKnowsTheRunningDoorsLine) {
  int pair[2], other[2], pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, other));
  ASSERT_GE(pty, 0);
  ASSERT_EQ(0, grantpt(pty));
  ASSERT_EQ(0, unlockpt(pty));
  int terminal = open(ptsname(pty), O_RDWR | O_NOCTTY);
  int terminalAgain = open(ptsname(pty), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_GE(terminalAgain, 0);
  int again = dup(pair[0]);
  struct Case {
    const char* what;
    int noted;  // the running door's line, -1: none noted
    int handed;
    bool same;
  } cases[] = {
      {"the same socket", pair[0], pair[0], true},
      {"the same socket by another number", pair[0], again, true},
      {"another socket", pair[0], other[0], false},
      {"the far end of the same pair", pair[0], pair[1], false},
      {"the same terminal opened again", terminal, terminalAgain, true},
      {"the terminal's other end", terminal, pty, false},
      {"a terminal against a socket", terminal, pair[0], false},
      {"nothing noted", -1, pair[0], false},
      {"no line handed", pair[0], -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door first = HoldingDoor([&c] {
      std::string error;
      if (!LockNode(3, error)) return -1;
      if (c.noted >= 0) NoteNodeLine(c.noted);
      return 3;
    });
    ASSERT_EQ(first.node, 3);
    EXPECT_EQ(NodeLineIs(3, c.handed), c.same);
    EXPECT_FALSE(NodeLineIs(4, c.handed)) << "a node nobody runs";
    Release(first);
  }
  for (int fd : {pair[0], pair[1], other[0], other[1], pty, terminal, terminalAgain, again}) close(fd);
}

// A lock file that cannot be made says which file and why; a link planted
// in its place is not followed.
TEST_F(NodeLockTest, ALockThatCannotBeTakenNamesTheFile) {
  fs::create_symlink("/nonexistent/elsewhere", NodeLockName(5));
  std::string error;
  EXPECT_FALSE(LockNode(5, error));
  EXPECT_EQ(error.rfind(fs::current_path().string() + "/LUMADEX5.LCK: the node cannot be locked: ", 0), 0u) << error;
  EXPECT_FALSE(fs::exists("/nonexistent/elsewhere"));
}

// What a caller or another user may plant at a lock file's name in a shared
// door folder: the door refuses it at once with the reason, never waiting on
// it (a FIFO has no writer), never following it, never writing into it.
TEST_F(NodeLockTest, APlantedLockNameIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& name) { ASSERT_EQ(0, mkfifo(name.c_str(), 0666)); }},
      {"folder", [](const std::string& name) { fs::create_directory(name); }},
      {"link to a file", [](const std::string& name) { fs::create_symlink("target.txt", name); }},
  };
  {
    FILE* f = fopen("target.txt", "w");
    ASSERT_NE(f, nullptr);
    fputs("not a lock", f);
    fclose(f);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(NodeLockName(7));
    pid_t pid = fork();
    if (pid == 0) {
      alarm(5);  // a door that waits on the name never gets this far
      std::string error;
      bool got = LockNode(7, error);
      bool named = error.rfind(fs::current_path().string() + "/LUMADEX7.LCK: the node cannot be locked: ", 0) == 0;
      _exit(!got && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    fs::remove(NodeLockName(7));
  }
  EXPECT_EQ(fs::file_size("target.txt"), 10u);
}

}  // namespace
}  // namespace plat
