#include "kit/drop/door32.h"
#include "kit/drop/bbs_types.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "kit/drop/test_fixture.h"

namespace {

using droptest::DosLines;
using droptest::DropTest;

// The eleven lines, as a BBS package of today writes them.
std::string Door32(const std::string& type, const std::string& handle, const std::string& rate,
                   const std::string& real, const std::string& alias, const std::string& minutes,
                   const std::string& emulation, const std::string& node) {
  return DosLines({type, handle, rate, "Harbourmaster 3.20", "17", real, alias, "90", minutes, emulation, node});
}

// Descriptors of the kinds a BBS hands a door: a connected socket, the
// caller's pseudo-terminal, a pipe.
class Door32Test : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_));
    ASSERT_EQ(0, openpty(&master_, &terminal_, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, pipe(pipe_));
  }
  void TearDown() override {
    for (int fd : {sockets_[0], sockets_[1], master_, terminal_, pipe_[0], pipe_[1]}) close(fd);
    DropTest::TearDown();
  }
  std::string Socket() const { return std::to_string(sockets_[0]); }
  std::string Terminal() const { return std::to_string(terminal_); }
  std::string Pipe() const { return std::to_string(pipe_[0]); }

 private:
  int sockets_[2] = {-1, -1};
  int master_ = -1, terminal_ = -1;
  int pipe_[2] = {-1, -1};
};

TEST_F(Door32Test, Layout) {
  std::string sock = Socket();
  struct {
    const char* name;
    std::string comDevice;  // COMDEVICE from the kit configuration
    std::string file;
    std::string device;
    int32_t baud;
    const char* first;
    const char* last;
    int16_t minutes;
    int16_t graphics;
    uint8_t node;
  } cases[] = {
      {"stdio door on linux", "", Door32("0", "-1", "0", "John Van Dyke", "jvd", "45", "1", "3"), "stdio", 0,
       "John", "Van Dyke", 45, 3, 3},
      {"no handle under comm type 2", "", Door32("2", "-1", "38400", "A B", "ab", "60", "1", "1"), "stdio", 38400,
       "A", "B", 60, 3, 1},
      {"telnet socket", "", Door32("2", sock, "115200", "Ann Other", "ann", "60", "0", "12"), "telnet:" + sock,
       115200, "Ann", "Other", 60, 1, 12},
      {"host strips telnet", "socket", Door32("2", sock, "38400", "A B", "ab", "60", "2", "1"), "socket:" + sock,
       38400, "A", "B", 60, 3, 1},
      {"a caller on a pseudo-terminal under comm type 2", "", Door32("2", Terminal(), "38400", "A B", "ab", "60", "1", "1"),
       "stdio", 38400, "A", "B", 60, 3, 1},
      {"a caller on a pipe under comm type 2", "", Door32("2", Pipe(), "38400", "A B", "ab", "60", "1", "1"),
       "stdio", 38400, "A", "B", 60, 3, 1},
      {"a configured device is the line", "telnet:9", Door32("2", sock, "38400", "A B", "ab", "60", "3", "1"),
       "telnet:9", 38400, "A", "B", 60, 3, 1},
      {"a configured device under comm type 0", "socket:3", Door32("0", "3", "0", "A B", "ab", "60", "4", "1"),
       "socket:3", 0, "A", "B", 60, 3, 1},
      {"serial on an inherited descriptor", "", Door32("1", "4", "19200", "A B", "ab", "60", "1", "1"),
       "/dev/fd/4", 19200, "A", "B", 60, 3, 1},
      {"serial on the configured device", "/dev/ttyS1", Door32("1", "4", "19200", "A B", "ab", "60", "1", "1"),
       "/dev/ttyS1", 19200, "A", "B", 60, 3, 1},
      {"serial ignores the socket hint", "socket", Door32("1", "4", "19200", "A B", "ab", "60", "1", "1"),
       "/dev/fd/4", 19200, "A", "B", 60, 3, 1},
      {"serial without a handle is stdio", "socket", Door32("1", "-1", "19200", "A B", "ab", "60", "1", "1"),
       "stdio", 19200, "A", "B", 60, 3, 1},
      {"alias when there is no real name", "", Door32("0", "-1", "0", "  ", "Night Owl", "60", "1", "1"),
       "stdio", 0, "Night", "Owl", 60, 3, 1},
      {"node 0 keeps the command line's", "", Door32("0", "-1", "0", "A B", "ab", "60", "1", "0"), "stdio", 0,
       "A", "B", 60, 3, 5},
      {"node above 255 keeps the command line's", "", Door32("0", "-1", "0", "A B", "ab", "60", "1", "300"),
       "stdio", 0, "A", "B", 60, 3, 5},
      {"time in seconds", "", Door32("0", "-1", "0", "A B", "ab", "2700", "1", "1"), "stdio", 0, "A", "B", 45,
       3, 1},
  };
  for (const auto& c : cases) {
    Session.ComDevice = c.comDevice;
    Session.LocalMode = true;
    Session.NodeNumber = 5;
    Write("DOOR32.SYS", c.file);
    DoorReadCallerDataOf(kBbsDoor32);
    EXPECT_EQ(Session.ComDevice, c.device) << c.name;
    EXPECT_FALSE(Session.LocalMode) << c.name;
    EXPECT_EQ(Session.CallerBaud, c.baud) << c.name;
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.AccessLevel, 90) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.NodeNumber, c.node) << c.name;
  }
  EXPECT_FALSE(Shows("DOOR32.SYS:")) << Screen();
}

// A telnet line whose handle is no socket, terminal or pipe is a BBS's
// mistake: the sysop reads why the door took standard input/output. (-1,
// "no handle", is said in the Layout table.)
TEST_F(Door32Test, TelnetWithoutASocketIsSaidAndUsesStdio) {
  Write("plain.txt", "not a line\r\n");
  int file = open("plain.txt", O_RDONLY);
  ASSERT_GE(file, 0);
  int closed = dup(file);
  close(closed);
  struct {
    std::string handle;
    std::string said;
  } cases[] = {
      {std::to_string(closed), "DOOR32.SYS: handle " + std::to_string(closed) + " is not a socket; using standard input/output"},
      {std::to_string(file), "DOOR32.SYS: handle " + std::to_string(file) + " is not a socket; using standard input/output"},
  };
  for (const auto& c : cases) {
    Session.ComDevice.clear();
    Write("door32.sys", Door32("2", c.handle, "38400", "A B", "ab", "60", "1", "1"));
    DoorReadCallerDataOf(kBbsDoor32);
    EXPECT_EQ(Session.ComDevice, "stdio") << c.handle;
    EXPECT_TRUE(Shows(c.said)) << c.handle << "\n" << Screen();
  }
  close(file);
}

TEST(Door32Minutes, MinutesOrSeconds) {
  struct {
    int32_t written;
    int16_t minutes;
  } cases[] = {{45, 45}, {0, 0}, {-5, 0}, {1440, 1440}, {1441, 24}, {2700, 45}, {2759, 45},
               {86400, 1440}, {999999, 1440}};
  for (const auto& c : cases) EXPECT_EQ(Door32Minutes(c.written), c.minutes) << c.written;
}

TEST(Door32Minutes, WwivWritesSeconds) {
  struct {
    const char* bbsId;  // line 4
    int32_t written;
    int16_t minutes;
  } cases[] = {
      {"WWIV 5.7.2", 1200, 20},  // 20 minutes, never 1200
      {"WWIV 5.7.2", 59, 0},
      {"WWIV 5.7.2", 86400, 1440},
      {"WWIV", 3600, 60},  // the version can be missing
      {"wwiv 5.8", 600, 10},
      {"WWIV 5.7.2", 2147483647, 32767},
      {"WWIV 5.7.2", -60, 0},
      {"Synchronet BBS for Linux  Version 3.22a", 1200, 1200},
      {"Mystic 1.10 A38", 58, 58},
      {"WWIVnet hub", 1200, 1200},
  };
  for (const auto& c : cases) EXPECT_EQ(Door32Minutes(c.written, c.bbsId), c.minutes) << c.bbsId << " " << c.written;
}

TEST_F(Door32Test, WwivTimeAndHugeHandles) {
  Write("door32.sys", DosLines({"0", "4", "38400", "WWIV 5.7.2", "1", "Ann Other", "ann", "30", "1200", "1", "2"}));
  DoorReadCallerDataOf(kBbsDoor32);
  EXPECT_EQ(Session.TimeLeft, 20);
  // A handle beyond every descriptor is held at the end of the range: never
  // wrapped to 0, which is the door's standard input. Being no socket, it
  // leaves the caller on standard input/output, and the sysop is told.
  Session.ComDevice.clear();  // no COMDEVICE in the kit configuration
  Write("door32.sys", DosLines({"2", "1099511627776", "38400", "Test 1", "1", "A B", "ab", "30", "60", "1", "2"}));
  DoorReadCallerDataOf(kBbsDoor32);
  EXPECT_EQ(Session.ComDevice, "stdio");
  EXPECT_TRUE(Shows("DOOR32.SYS: handle 2147483647 is not a socket")) << Screen();
}

TEST_F(Door32Test, ShortAndMissingFiles) {
  Write("door32.sys", DosLines({"2", Socket(), "57600"}));
  DoorReadCallerDataOf(kBbsDoor32);
  EXPECT_EQ(Session.ComDevice, "telnet:" + Socket());
  EXPECT_EQ(Session.CallerBaud, 57600);
  EXPECT_EQ(Session.UserFirstName, "");
  EXPECT_EQ(Session.TimeLeft, 0);
  EXPECT_EQ(Session.Graphics, 1);

  Remove("door32.sys");
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsDoor32); }), 0);
  EXPECT_TRUE(Shows("Error in opening \"DOOR32.SYS\"\n"));
  EXPECT_EQ(display.beeps, 2);
}

}  // namespace
