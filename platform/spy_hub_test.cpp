#include "platform/spy_hub.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/spy_frame.h"
#include "platform/spy_socket.h"
#include "tests/fakes/fakes.h"

namespace {

namespace fs = std::filesystem;

plat::Screen Painted(int lines, uint8_t seed) {
  plat::Screen s(lines);
  for (int y = 1; y <= lines; ++y)
    for (int x = 1; x <= plat::Screen::kColumns; ++x)
      s.Set(x, y, plat::Cell{static_cast<uint8_t>(seed + x * 7 + y), static_cast<uint8_t>(x + y * 3)});
  return s;
}

void ExpectSameCells(const plat::SpyFrame& f, const plat::Screen& s) {
  ASSERT_EQ(f.lines, s.Lines());
  for (int y = 1; y <= s.Lines(); ++y)
    for (int x = 1; x <= plat::Screen::kColumns; ++x)
      ASSERT_EQ(f.At(x, y), s.At(x, y)) << x << "," << y;
}

TEST(SpyFrame, CarriesEveryCellAndTheCursorAndRefusesWhatIsNotAFrame) {
  struct Case {
    int lines, column, row;
    bool visible;
  } cases[] = {{25, 1, 1, true}, {25, 80, 25, true}, {43, 17, 40, false}};
  for (const Case& c : cases) {
    plat::Screen s = Painted(c.lines, static_cast<uint8_t>(c.column));
    s.GotoXY(c.column, c.row);
    s.SetCursorVisible(c.visible);
    std::string m = plat::EncodeSpyFrame(s);
    plat::SpyFrame f;
    ASSERT_TRUE(plat::DecodeSpyFrame(m, f)) << c.lines;
    ExpectSameCells(f, s);
    EXPECT_EQ(f.cursorColumn, c.column);
    EXPECT_EQ(f.cursorRow, c.row);
    EXPECT_EQ(f.cursorVisible, c.visible);
  }
  std::string good = plat::EncodeSpyFrame(plat::Screen(25));
  std::string badTag = good, noLines = good, rowBelow = good;
  badTag[0] = 'K';
  noLines[1] = 0;
  rowBelow[3] = 26;
  for (const std::string& bad : {std::string(), good.substr(0, good.size() - 1), good + "x", badTag,
                                 noLines, rowBelow}) {
    plat::SpyFrame f;
    EXPECT_FALSE(plat::DecodeSpyFrame(bad, f)) << bad.size();
  }
}

std::vector<std::string> hubEvents;
void RecordEvent(const std::string& event) { hubEvents.push_back(event); }

class SpyHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/luma-spy-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    folder_ = dir_ + "/lumadex";
    std::string error;
    ASSERT_TRUE(plat::EnsureSpyFolder(folder_, error)) << error;
    path_ = folder_ + "/node1.sock";
    int fd = plat::ListenSpySocket(path_, error);
    ASSERT_GE(fd, 0) << error;
    keys_.absent = true;
    hub_ = std::make_unique<plat::SpyHub>(fd, path_, display_, keys_, plat::SystemClock());
    hubEvents.clear();
    hub_->SetEventSink(RecordEvent);
  }
  void TearDown() override {
    for (int fd : clients_) close(fd);
    hub_.reset();
    fs::remove_all(dir_);
  }
  int Connect() {
    std::string error;
    int fd = plat::ConnectSpySocket(path_, error);
    EXPECT_GE(fd, 0) << error;
    clients_.push_back(fd);
    // The hub takes it in at its next look at the sockets.
    for (int i = 0; i < 200 && hub_->Spies() < clients_.size(); ++i) {
      hub_->Service();
      if (hub_->Spies() < clients_.size()) usleep(1000);
    }
    return fd;
  }
  // The next message waiting on fd ("" when none comes within timeoutMs).
  static std::string Receive(int fd, int timeoutMs = 2000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return {};
    std::string m(plat::SpyFrameBytes(plat::kSpyMaxLines), '\0');
    ssize_t n = recv(fd, m.data(), m.size(), MSG_DONTWAIT);
    m.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return m;
  }
  // Services the hub until its keyboard has a key (or a second passed).
  bool AwaitKey() {
    for (int i = 0; i < 1000; ++i) {
      hub_->Service();
      if (hub_->keyboard().KeyPressed()) return true;
      usleep(1000);
    }
    return false;
  }

  std::string dir_, folder_, path_;
  plat::NoDisplay display_;
  fakes::FakeKeyboard keys_;
  std::unique_ptr<plat::SpyHub> hub_;
  std::vector<int> clients_;
};

TEST_F(SpyHubTest, EverySpyGetsTheScreenAndTheirKeysReachTheDoorButAltD) {
  int a = Connect(), b = Connect();
  plat::Screen s = Painted(25, 1);
  s.GotoXY(10, 5);
  hub_->display().Show(s);
  for (int fd : {a, b}) {
    plat::SpyFrame f;
    std::string m = Receive(fd);
    ASSERT_TRUE(plat::DecodeSpyFrame(m, f)) << m.size();
    ExpectSameCells(f, s);
    EXPECT_EQ(f.cursorColumn, 10);
  }
  // a types "a", Alt-C, Alt-D (not taken), "b"; the sysop's own console
  // has Up waiting: both halves of each extended key stay together.
  keys_.absent = false;
  keys_.Extended(72);
  const uint8_t typed[] = {'a', 0, 46, 0, 32, 'b'};
  ASSERT_EQ(send(a, typed, sizeof typed, 0), static_cast<ssize_t>(sizeof typed));
  std::vector<int> got;
  while (AwaitKey()) got.push_back(hub_->keyboard().ReadKey());
  EXPECT_EQ(got, (std::vector<int>{0, 72, 'a', 0, 46, 'b'}));
}

// Reads every key the hub gives until none comes for a while.
std::vector<int> TakeAll(plat::SpyHub& hub, size_t atLeast) {
  std::vector<int> got;
  for (int idle = 0; idle < 300 && (got.size() < atLeast || idle < 20); ++idle) {
    hub.Service();
    while (hub.keyboard().KeyPressed()) {
      got.push_back(hub.keyboard().ReadKey());
      idle = 0;
    }
    usleep(1000);
  }
  return got;
}

// A spy may send far more keys than the hub queues: the rest wait in its
// socket and come in their order, none lost; an extended key split over two
// sends stays one key.
TEST_F(SpyHubTest, EveryKeyOfASpyArrivesInOrderHoweverManyAndHoweverSplit) {
  int a = Connect();
  std::vector<uint8_t> sent;
  for (int i = 0; i < 5000; ++i) sent.push_back(static_cast<uint8_t>('a' + i % 26));
  for (int i = 0; i < 5; ++i) sent.insert(sent.end(), {0, 72});  // Up, five times
  ASSERT_EQ(send(a, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
  std::vector<int> got = TakeAll(*hub_, sent.size());
  EXPECT_EQ(got, std::vector<int>(sent.begin(), sent.end()));

  for (size_t split = 1; split <= 3; ++split) {
    SCOPED_TRACE(split);
    const uint8_t keys[] = {'x', 0, 80, 'y'};  // x, Down, y
    ASSERT_EQ(send(a, keys, split, 0), static_cast<ssize_t>(split));
    for (int i = 0; i < 20; ++i) hub_->Service(), usleep(1000);
    ASSERT_EQ(send(a, keys + split, sizeof keys - split, 0), static_cast<ssize_t>(sizeof keys - split));
    EXPECT_EQ(TakeAll(*hub_, 4), (std::vector<int>{'x', 0, 80, 'y'}));
  }
}

// One source floods: the console's keyboard and another spy are still
// heard at once, every key of each in its order; and what a spy typed
// before it left is still delivered.
TEST_F(SpyHubTest, AFloodingSpyHoldsBackNeitherTheConsoleNorAnotherSpy) {
  int flood = Connect(), other = Connect();
  std::vector<uint8_t> lots(3000, 'f');
  ASSERT_EQ(send(flood, lots.data(), lots.size(), 0), static_cast<ssize_t>(lots.size()));
  for (int i = 0; i < 20; ++i) hub_->Service(), usleep(1000);
  ASSERT_TRUE(hub_->keyboard().KeyPressed());
  keys_.absent = false;
  keys_.Type("CON");
  keys_.Extended(72);
  const uint8_t typed[] = {'o', 0, 46, 't'};  // o, Alt-C, t
  ASSERT_EQ(send(other, typed, sizeof typed, 0), static_cast<ssize_t>(sizeof typed));
  std::vector<int> got = TakeAll(*hub_, lots.size() + 9);
  ASSERT_EQ(got.size(), lots.size() + 9);
  std::string console, second;
  size_t floods = 0, lastOther = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    int k = got[i];
    if (k == 'f') {
      ++floods;
    } else if (k == 'C' || k == 'O' || k == 'N' || k == 72) {
      console += static_cast<char>(k);
      lastOther = i;
    } else if (k != 0) {
      second += static_cast<char>(k);
      lastOther = i;
    }
  }
  EXPECT_EQ(floods, lots.size());
  EXPECT_EQ(console, std::string("CON") + char(72));
  EXPECT_EQ(second, std::string("o") + char(46) + "t");
  // Taken in turn: the other two sources are done within a few keys.
  EXPECT_LT(lastOther, 16u);

  // Keys queued by a spy that then leaves.
  std::vector<uint8_t> parting(100, 'p');
  ASSERT_EQ(send(other, parting.data(), parting.size(), 0), static_cast<ssize_t>(parting.size()));
  for (int i = 0; i < 20; ++i) hub_->Service(), usleep(1000);
  close(other);
  clients_.pop_back();
  for (int i = 0; i < 200 && hub_->Spies() > 1; ++i) hub_->Service(), usleep(1000);
  EXPECT_EQ(hub_->Spies(), 1u);
  EXPECT_EQ(TakeAll(*hub_, parting.size()), std::vector<int>(parting.begin(), parting.end()));
}

TEST_F(SpyHubTest, ASpyThatDoesNotReadMissesFramesNeverStopsTheDoorAndGetsTheNewest) {
  int slow = Connect(), quick = Connect();
  plat::Screen s(25);
  constexpr int kFrames = 400;
  int quickFrames = 0;
  for (int n = 0; n < kFrames; ++n) {
    s.GotoXY(1, 1);
    s.Write("frame " + std::to_string(n));
    hub_->Flush();  // a frame at once each time, more than any spy is sent
    hub_->display().Show(s);
    if (!Receive(quick, 0).empty()) ++quickFrames;
  }
  while (!Receive(quick, 50).empty()) ++quickFrames;
  EXPECT_GE(quickFrames, kFrames / 2);  // the one that reads keeps up
  EXPECT_EQ(hub_->Spies(), 2u);          // nobody was dropped for being slow
  std::vector<std::string> late;
  for (std::string m; !(m = Receive(slow, 50)).empty();) late.push_back(m);
  ASSERT_FALSE(late.empty());
  EXPECT_LT(late.size(), static_cast<size_t>(kFrames / 4));
  // The next frame it gets is the screen as it is now.
  s.GotoXY(1, 2);
  s.Write("latest");
  hub_->Flush();
  plat::SpyFrame f;
  std::string newest = Receive(slow);
  ASSERT_TRUE(plat::DecodeSpyFrame(newest, f));
  ExpectSameCells(f, s);
}

TEST_F(SpyHubTest, ASpyThatGoesAwayIsForgotten) {
  int fd = Connect();
  EXPECT_FALSE(hub_->keyboard().Absent());  // someone may press a key now
  close(fd);
  clients_.clear();
  plat::Screen s(25);
  for (int i = 0; i < 1000 && hub_->Spies() > 0; ++i) {
    s.Write("x");
    hub_->display().Show(s);
    hub_->Flush();
    usleep(1000);
  }
  EXPECT_EQ(hub_->Spies(), 0u);
  EXPECT_TRUE(hub_->keyboard().Absent());
  std::string me = "(process " + std::to_string(getpid()) + ")";
  EXPECT_EQ(hubEvents, (std::vector<std::string>{"spy joined " + me, "spy left " + me}));
}

// Headless, the model is looked at to render it only while a spy watches
// (a picture drawn beside the caller's line is then not waited for); a spy
// who joins is still sent the screen.
TEST_F(SpyHubTest, TheScreenIsWatchedWhileASpyIs) {
  plat::Display& d = hub_->display();
  EXPECT_TRUE(d.Watched()) << "the hub has not seen the model yet";
  plat::Screen s = Painted(25, 1);
  d.Show(s);
  EXPECT_FALSE(d.Watched()) << "nobody watches";
  int fd = Connect();
  EXPECT_TRUE(d.Watched());
  plat::SpyFrame f;
  EXPECT_TRUE(plat::DecodeSpyFrame(Receive(fd), f)) << "the spy who joined gets a screen";
  close(fd);
  clients_.clear();
  for (int i = 0; i < 1000 && hub_->Spies() > 0; ++i) {
    hub_->Service();
    usleep(1000);
  }
  EXPECT_FALSE(d.Watched());
}

int modelLooks = 0;
void CountLook() { ++modelLooks; }

TEST(Present, LooksAtTheModelOnlyWhenSomeoneWatches) {
  plat::Devices saved = plat::Dev();
  plat::Screen s(25);
  s.Write("x");
  s.SetCatchUp(&CountLook);
  plat::NoDisplay none;
  fakes::CountingDisplay counting;
  struct {
    plat::Display* display;
    bool looks;
  } cases[] = {{&none, false}, {&counting, true}};
  plat::PresentAfresh();  // whatever an earlier test showed
  for (const auto& c : cases) {
    plat::Dev().screen = &s;
    plat::Dev().display = c.display;
    modelLooks = 0;
    plat::Present(true);
    EXPECT_EQ(modelLooks > 0, c.looks);
  }
  EXPECT_EQ(counting.shows, 1);
  s.SetCatchUp(nullptr);
  plat::Dev() = saved;
}

// Run as root only: another user is needed. The socket's mode would keep
// that user out; here it is opened up to show the peer check on its own.
TEST_F(SpyHubTest, AnotherUsersProgramIsRefusedEvenWhenTheModeLetsItIn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a program as another user";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    std::string error;
    int fd = plat::ConnectSpySocket(path_, error);
    if (fd < 0) _exit(3);
    const uint8_t altC[] = {0, 46};
    send(fd, altC, sizeof altC, MSG_NOSIGNAL);
    // What it reads before the door closes the connection.
    char verdict = Receive(fd, 3000).empty() ? 'n' : 'f';
    if (write(report[1], &verdict, 1) != 1) _exit(4);
    _exit(0);
  }
  close(report[1]);
  plat::Screen s = Painted(25, 9);
  char verdict = 0;
  for (int i = 0; i < 3000; ++i) {
    hub_->display().Show(s);
    hub_->Flush();
    pollfd p{report[0], POLLIN, 0};
    if (poll(&p, 1, 1) > 0) {
      ASSERT_EQ(read(report[0], &verdict, 1), 1);
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(report[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(verdict, 'n') << "another user's program was sent a frame";
  EXPECT_EQ(hub_->Spies(), 0u);
  EXPECT_FALSE(hub_->keyboard().KeyPressed()) << "another user's keys reached the door";
  EXPECT_EQ(hubEvents, (std::vector<std::string>{"spy refused: user 65534 (process " +
                                                 std::to_string(child) + ") is not the door's"}));
}

TEST(SpySocket, TheFolderMustBeThisUsersAlone) {
  char tmpl[] = "/tmp/luma-spyf-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  fs::create_directory(dir + "/open");
  chmod((dir + "/open").c_str(), 0755);
  fs::create_directory(dir + "/real");
  chmod((dir + "/real").c_str(), 0700);
  fs::create_directory_symlink(dir + "/real", dir + "/link");
  struct Case {
    std::string folder;
    const char* reason;  // nullptr: accepted
  } cases[] = {
      {dir + "/fresh", nullptr},
      {dir + "/real", nullptr},
      {dir + "/open", "it must be mode 0700"},
      {dir + "/link", "not a folder"},
      {dir + "/none/deeper", "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    bool ok = plat::EnsureSpyFolder(c.folder, error);
    EXPECT_EQ(ok, c.reason == nullptr) << c.folder << ": " << error;
    if (c.reason) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  struct stat st {};
  ASSERT_EQ(stat((dir + "/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (geteuid() == 0) {
    fs::create_directory(dir + "/theirs");
    chmod((dir + "/theirs").c_str(), 0700);
    ASSERT_EQ(chown((dir + "/theirs").c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(plat::EnsureSpyFolder(dir + "/theirs", error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

TEST(SpySocket, ADeadDoorsSocketIsReplacedALiveOnesIsNot) {
  char tmpl[] = "/tmp/luma-spys-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, path = dir + "/node2.sock", error;
  int first = plat::ListenSpySocket(path, error);
  ASSERT_GE(first, 0) << error;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_LT(plat::ListenSpySocket(path, error), 0);
  EXPECT_NE(error.find("another door publishes this node"), std::string::npos) << error;
  close(first);  // the door died: its name stays behind
  int second = plat::ListenSpySocket(path, error);
  EXPECT_GE(second, 0) << error;
  close(second);
  fs::remove_all(dir);
}

}  // namespace
