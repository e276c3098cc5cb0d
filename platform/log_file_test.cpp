#include "platform/log_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/luma-log-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

// A line long enough that a writer which split it into pieces (or a
// buffered stream flushing at 4 KiB) would let the other writer in between.
std::string LineOf(char writer, int n) {
  std::string body(6000 + n % 97, writer);
  return std::string(1, writer) + " " + std::to_string(n) + " " + body + " end";
}

TEST_F(LogFileTest, LinesOfTwoProcessesWritingAtOnceNeverInterleave) {
  const std::string path = dir_ + "/shared.log";
  constexpr int kLines = 400;
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    char writer = w == 0 ? 'a' : 'b';
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      plat::AppendLog log;
      std::string error;
      if (!log.Open(path, error)) _exit(2);
      for (int n = 0; n < kLines; ++n)
        if (!log.WriteLine(LineOf(writer, n))) _exit(3);
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  std::ifstream in(path, std::ios::binary);
  std::map<char, int> next{{'a', 0}, {'b', 0}};
  std::string line;
  int total = 0;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    char writer = line[0];
    ASSERT_TRUE(writer == 'a' || writer == 'b') << line.substr(0, 40);
    // Whole, and in the order its writer wrote it.
    ASSERT_EQ(line, LineOf(writer, next[writer])) << "line " << total;
    ++next[writer];
    ++total;
  }
  EXPECT_EQ(next['a'], kLines);
  EXPECT_EQ(next['b'], kLines);
}

TEST_F(LogFileTest, AppendsToWhatIsThereAndReportsWhyItCannotOpen) {
  const std::string path = dir_ + "/door.log";
  { std::ofstream(path) << "earlier line\n"; }
  plat::AppendLog log;
  std::string error;
  ASSERT_TRUE(log.Open(path, error)) << error;
  ASSERT_TRUE(log.WriteLine("next line"));
  log.Close();
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "earlier line\nnext line\n");

  plat::AppendLog missing;
  EXPECT_FALSE(missing.Open(dir_ + "/no/such/folder/door.log", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(missing.WriteLine("nowhere"));
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Another user plants something at the log's name in a folder that others
// can write: the log is refused with the reason, and whatever the plant
// points to is left as it was (a dangling link's target is not created).
TEST_F(LogFileTest, RefusesWhatOthersPlantAtItsName) {
  const std::string precious = dir_ + "/precious";  // a file of the door's user, elsewhere
  const std::string theirs = dir_ + "/theirs";      // a file of another user
  const std::string folder = dir_ + "/folder";
  fs::create_directory(folder);
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void(const std::string& at)> plant;
    const char* reason;
    bool needsRoot;
  } cases[] = {
      {"symbolic link to a file", [&](const std::string& at) { fs::create_symlink(precious, at); },
       "it is a symbolic link", false},
      {"symbolic link to a folder", [&](const std::string& at) { fs::create_symlink(folder, at); },
       "it is a symbolic link", false},
      {"dangling symbolic link", [&](const std::string& at) { fs::create_symlink(dir_ + "/created", at); },
       "it is a symbolic link", false},
      {"hard link to the door's own file", [&](const std::string& at) { fs::create_hard_link(precious, at); },
       "it has 2 names (a hard link)", false},
      {"hard link to another user's file", [&](const std::string& at) { fs::create_hard_link(theirs, at); },
       "it belongs to user 65534, not to the door's user 0", true},
      {"another user's file", [&](const std::string& at) {
         std::ofstream(at) << "theirs\n";
         ASSERT_EQ(chown(at.c_str(), 65534, 65534), 0);
       }, "it belongs to user 65534", true},
      {"FIFO nobody reads", [&](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); },
       "it is a FIFO, not a regular file", false},
      {"folder", [&](const std::string& at) { fs::create_directory(at); }, "it is a folder", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;  // only root can give a file away
    { std::ofstream(precious, std::ios::trunc) << "root's own\n"; }
    if (root) {
      { std::ofstream(theirs, std::ios::trunc) << "theirs\n"; }
      ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    }
    const std::string at = dir_ + "/node" + std::to_string(++n) + ".log";
    c.plant(at);
    plat::AppendLog log;
    std::string error;
    EXPECT_FALSE(log.Open(at, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(log.WriteLine("caller-chosen text"));
    EXPECT_EQ(Contents(precious), "root's own\n");
    if (root) {
      EXPECT_EQ(Contents(theirs), "theirs\n");
    }
    EXPECT_FALSE(fs::exists(dir_ + "/created"));
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

// A FIFO with a reader opens at once, and is refused all the same: a door
// never writes its lines into someone's pipe.
TEST_F(LogFileTest, AFifoWithAReaderIsRefusedWithoutWaiting) {
  const std::string at = dir_ + "/node1.log";
  ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
  int reader = open(at.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  plat::AppendLog log;
  std::string error;
  EXPECT_FALSE(log.Open(at, error));
  EXPECT_EQ(error, "it is a FIFO, not a regular file");
  char b;
  EXPECT_EQ(read(reader, &b, 1), 0);  // nothing came, no writer is left
  close(reader);
}

// Every byte that a terminal could take for a control is written as \xHH;
// the rest stands as it is. One write is still one line.
TEST_F(LogFileTest, HoldsPrintableTextOnly) {
  struct Case {
    std::string text;
    std::string logged;
  } cases[] = {
      {"\x1B]2;owned\x07\x1B[2J", "\\x1B]2;owned\\x07\\x1B[2J"},
      {std::string("ADA\0LOVELACE", 12), "ADA\\x00LOVELACE"},
      {"tab\tcr\rlf\nend", "tab\\x09cr\\x0Dlf\\x0Aend"},
      {"del\x7F us\x1F", "del\\x7F us\\x1F"},
      {"c1 \x9B" "2J \x90 \x80", "c1 \\x9B2J \\x90 \\x80"},
      {"utf-8 c1 \xC2\x9B" "2J", "utf-8 c1 \xC2\\x9B2J"},
      {"J\xA0rgen \xE1 \xFF C:\\PICS\\ART.ANS ~", "J\xA0rgen \xE1 \xFF C:\\PICS\\ART.ANS ~"},
  };
  const std::string path = dir_ + "/door.log";
  plat::AppendLog log;
  std::string error;
  ASSERT_TRUE(log.Open(path, error)) << error;
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(plat::PrintableLogText(c.text), c.logged);
    ASSERT_TRUE(log.WriteLine(c.text));
    expected += c.logged + "\n";
  }
  log.Close();
  std::string all = Contents(path);
  EXPECT_EQ(all, expected);
  for (unsigned char b : all)
    EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F && (b < 0x80 || b >= 0xA0))) << int(b);
}

TEST(IsoTimestamp, IsLocalTimeWithItsOffset) {
  // POSIX TZ offsets are west of Greenwich, ISO 8601 ones east of it.
  const std::pair<const char*, const char*> kZones[] = {
      {"<IST>-05:30", "+05:30"}, {"<BRT>+03", "-03:00"}, {"UTC0", "+00:00"}};
  const char* saved = std::getenv("TZ");
  std::string zone = saved ? saved : "";
  for (auto [tz, offset] : kZones) {
    setenv("TZ", tz, 1);
    tzset();
    std::string stamp = plat::IsoTimestamp();
    ASSERT_EQ(stamp.size(), 25u) << stamp;
    EXPECT_TRUE(std::regex_match(stamp.substr(0, 19), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")))
        << stamp;
    EXPECT_EQ(stamp.substr(19), offset) << tz;
  }
  if (saved) setenv("TZ", zone.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
