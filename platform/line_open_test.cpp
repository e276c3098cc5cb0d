#include "platform/line_open.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace plat {
namespace {

using K = LineSpec::Kind;

TEST(LineOpenTest, ParsesComDeviceTexts) {
  struct {
    const char* text;
    K kind;
    int fd;
    const char* host;
    int port;
    const char* path;
  } table[] = {
      {"stdio", K::kStdio, -1, "", 0, ""},
      {"STDIO", K::kStdio, -1, "", 0, ""},
      {"socket:5", K::kSocket, 5, "", 0, ""},
      {"Telnet:12", K::kTelnet, 12, "", 0, ""},
      {"tcp:127.0.0.1:2323", K::kTcp, -1, "127.0.0.1", 2323, ""},
      {"tcp:bbs.local:23", K::kTcp, -1, "bbs.local", 23, ""},
      {"tcp:[::1]:23", K::kTcp, -1, "[::1]", 23, ""},
      {"listen:127.0.0.1:0", K::kListen, -1, "127.0.0.1", 0, ""},
      {"unix:/run/bbs/node1", K::kUnix, -1, "", 0, "/run/bbs/node1"},
      {"/dev/ttyUSB0", K::kSerial, -1, "", 0, "/dev/ttyUSB0"},
      // No COMDEVICE: the caller is on standard input/output, whatever COM
      // port the drop file names.
      {"", K::kStdio, -1, "", 0, ""},
  };
  for (auto& t : table) {
    LineSpec device;
    std::string error;
    ASSERT_TRUE(ParseComDevice(t.text, device, error)) << t.text << ": " << error;
    EXPECT_EQ(t.kind, device.kind) << t.text;
    EXPECT_EQ(t.fd, device.fd) << t.text;
    EXPECT_EQ(t.host, device.host) << t.text;
    EXPECT_EQ(t.port, device.port) << t.text;
    EXPECT_EQ(t.path, device.path) << t.text;
  }
}

TEST(LineOpenTest, RefusesTextsThatNameNoLine) {
  for (const char* text : {"socket:", "socket:x", "socket:-1", "tcp:host", "tcp:host:0", "tcp::23", "tcp:h:70000",
                           "listen:h:port", "unix:", "modem", "stdio:1", "COM1"}) {
    LineSpec device;
    std::string error;
    EXPECT_FALSE(ParseComDevice(text, device, error)) << text;
    EXPECT_NE(std::string::npos, error.find(text)) << "the reason names the text: " << error;
  }
}

// Which lines are on the door's own standard streams, here a pseudo-terminal
// pair (the caller's side, as a BBS that runs doors on one gives it) and a
// socket pair.
TEST(LineOpenTest, KnowsTheLinesOnStandardIo) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  int other = -1, otherSlave = -1;
  ASSERT_EQ(0, openpty(&other, &otherSlave, nullptr, nullptr, nullptr));
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  int pipeFds[2];
  ASSERT_EQ(0, pipe(pipeFds));
  int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
  ASSERT_EQ(STDIN_FILENO, dup2(slave, STDIN_FILENO));
  ASSERT_EQ(STDOUT_FILENO, dup2(slave, STDOUT_FILENO));

  std::string callerTty = ttyname(slave);
  std::string otherTty = ttyname(otherSlave);
  struct {
    std::string text;
    bool shared;
  } table[] = {
      {"stdio", true},
      {"", true},
      {callerTty, true},
      {"/dev/fd/" + std::to_string(slave), true},
      {"/dev/tty", true},  // the controlling terminal is the caller's too
      {otherTty, false},   // a serial port of its own
      {"socket:" + std::to_string(pair[0]), false},
      {"telnet:" + std::to_string(STDIN_FILENO), true},
      {"tcp:127.0.0.1:23", false},
      {"listen:127.0.0.1:0", false},
  };
  std::vector<std::string> wrong;
  for (auto& t : table) {
    LineSpec device;
    std::string error;
    if (!ParseComDevice(t.text, device, error) || LineSharesStandardIo(device) != t.shared) wrong.push_back(t.text);
  }
  HandleKind kinds[] = {InheritedHandleKind(slave), InheritedHandleKind(pair[0]), InheritedHandleKind(pipeFds[0]),
                        InheritedHandleKind(-1), InheritedHandleKind(999)};

  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  for (int fd : {savedIn, savedOut, master, slave, other, otherSlave, pair[0], pair[1], pipeFds[0], pipeFds[1]})
    close(fd);
  EXPECT_EQ(std::vector<std::string>{}, wrong);
  EXPECT_EQ(HandleKind::kTerminal, kinds[0]);
  EXPECT_EQ(HandleKind::kSocket, kinds[1]);
  EXPECT_EQ(HandleKind::kPipe, kinds[2]);
  EXPECT_EQ(HandleKind::kInvalid, kinds[3]);
  EXPECT_EQ(HandleKind::kInvalid, kinds[4]);
}

// A refused door's one word to its caller goes only where its BBS handed
// it a line, as it is; a line it would reach by a name is never opened,
// connected to or bound.
TEST(LineOpenTest, AWordOnAHandedLineOnly) {
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  std::string slaveName = ttyname(slave);
  termios raw{};
  ASSERT_EQ(0, tcgetattr(slave, &raw));
  cfmakeraw(&raw);
  ASSERT_EQ(0, tcsetattr(slave, TCSANOW, &raw));
  for (int fd : {master, pair[1]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ASSERT_EQ(0, listen(listener, 4));
  ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len));
  std::string port = std::to_string(ntohs(addr.sin_port));
  struct Case {
    std::string text;
    int handed;
    int reader;  // where a word said shows, -1: nowhere to look
  } cases[] = {
      {"socket:" + std::to_string(pair[0]), pair[0], pair[1]},
      {"telnet:" + std::to_string(pair[0]), pair[0], pair[1]},
      {"/dev/fd/" + std::to_string(slave), slave, master},
      {slaveName, -1, master},
      {"tcp:127.0.0.1:" + port, -1, -1},
      {"listen:127.0.0.1:" + port, -1, -1},
      {"unix:/nonexistent/node1", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineSpec device;
    std::string error;
    ASSERT_TRUE(ParseComDevice(c.text, device, error)) << error;
    EXPECT_EQ(HandedLineFd(device), c.handed);
    SayOnHandedLine(device, "This node is busy.\r\n");
    if (c.reader >= 0) {
      char got[64] = {};
      usleep(20000);
      ssize_t n = read(c.reader, got, sizeof got);
      EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0),
                c.handed >= 0 ? "This node is busy.\r\n" : "");
    }
  }
  // nothing connected to the address it would have connected to
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);
  for (int fd : {pair[0], pair[1], master, slave, listener}) close(fd);
}

TEST(LineOpenTest, OpenReportsTheBackendsReason) {
  std::string error;
  EXPECT_FALSE(OpenComDevice("unix:/nonexistent/lumadex.sock", error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/lumadex.sock")) << error;
}

}  // namespace
}  // namespace plat
