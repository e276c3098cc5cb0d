// The door's line opened as listen:127.0.0.1:PORT with a client socket as
// the caller: the telnet offer and its answers, bytes both ways, and the end
// of the call.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kit/fossil.h"
#include "kit/line_life.h"
#include "platform/telnet_parser.h"
#include "kit/session.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "tests/fakes/fakes.h"

namespace {

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// The caller: connects (the door may not be listening yet) and talks.
class Client {
 public:
  bool Connect(int port) {
    for (int i = 0; i < 200; ++i) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
      close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Send(const std::string& s) { (void)!write(fd_, s.data(), s.size()); }
  // Reads until want bytes came or 2 s passed.
  std::string Receive(size_t want) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) != 1) continue;
      char buf[512];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void Hangup() {
    close(fd_);
    fd_ = -1;
  }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

class ListenLineTest : public fakes::KitTest {};

TEST_F(ListenLineTest, TelnetCallerOnLoopback) {
  int port = FreeLoopbackPort();
  Session.LocalMode = false;
  Session.ComDevice = "listen:127.0.0.1:" + std::to_string(port);
  Session.CallerBaud = 38400;

  Client client;
  std::string offer, answersToClient, picture;
  std::thread caller([&] {
    ASSERT_TRUE(client.Connect(port));
    offer = client.Receive(12);
    // What a telnet client answers, then its own offers, then keys: "A",
    // Enter as CR NUL, a 255 as IAC IAC, Enter as CR LF.
    client.Send(B({255, 253, 1, 255, 253, 3, 255, 251, 31, 255, 251, 24}));
    client.Send(B({255, 250, 31, 0, 80, 0, 24, 255, 240}));
    client.Send(B({'A', '\r', 0, 255, 255, '\r', '\n'}));
    // One byte stream: the answers and the picture may come in one read.
    std::string rest = client.Receive(6 + 8);
    answersToClient = rest.substr(0, 6);
    picture = rest.size() > 6 ? rest.substr(6) : std::string();
    client.Hangup();
  });

  FossilOpen();
  EXPECT_TRUE(Session.FossilActive);
  std::string keys;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (keys.size() < 4 && std::chrono::steady_clock::now() < end) {
    uint8_t ch;
    if (FossilReadChar(ch)) keys += static_cast<char>(ch);
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(B({'A', '\r', 255, '\r'}), keys) << "no telnet byte reaches the door as a key";
  FossilSendString("\x1b[0mArt\xff\xdb");
  FossilFlush();

  // The caller hangs up: the carrier is gone within the input loop's reach.
  bool lost = false;
  end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!lost && std::chrono::steady_clock::now() < end) {
    uint8_t ch;
    FossilReadChar(ch);
    lost = !FossilCarrier();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  caller.join();

  EXPECT_EQ(B({255, 251, 1, 255, 251, 3, 255, 253, 24, 255, 253, 31}), offer)
      << "WILL ECHO, WILL SGA, DO TERMINAL-TYPE, DO NAWS";
  EXPECT_EQ(B({255, 250, 24, 1, 255, 240}), answersToClient) << "the terminal type asked for";
  ASSERT_NE(FossilLine()->Client(), nullptr);
  EXPECT_EQ(FossilLine()->Client()->columns, 80) << "the window size told";
  EXPECT_EQ(FossilLine()->Client()->rows, 24);
  EXPECT_EQ("\x1b[0mArt\xff\xff\xdb", picture) << "a 255 goes out doubled";
  EXPECT_TRUE(lost);
  FossilClose();
  bool said = false;
  for (int y = 1; y <= 25; ++y) said = said || Row(y) == "De-initializing fossil.";
  EXPECT_TRUE(said) << "the local screen says the line was released";
}


// The sysop's screen that a caller reads: the moment it shows the waiting
// notice, the caller calls, once.
class CallsWhenTold : public plat::Display {
 public:
  explicit CallsWhenTold(int port) : port_(port) {}
  void Show(const plat::Screen& s) override {
    if (tried_) return;
    for (int y = 1; y <= s.Lines(); ++y)
      if (s.RowText(y).rfind("Waiting for a telnet caller on 127.0.0.1:", 0) == 0) tried_ = true;
    if (!tried_) return;
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    answered = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~CallsWhenTold() override {
    if (fd_ >= 0) close(fd_);
  }
  std::atomic<bool> answered{false};
  bool tried_ = false;

 private:
  int port_;
  int fd_ = -1;
};

// "Waiting for a telnet caller" is shown once the door listens: a caller who
// calls the moment it is read is not refused.
TEST_F(ListenLineTest, TheWaitingNoticeComesOnceTheDoorListens) {
  int port = FreeLoopbackPort();
  Session.LocalMode = false;
  Session.ComDevice = "listen:127.0.0.1:" + std::to_string(port);
  Session.CallerBaud = 38400;
  CallsWhenTold told(port);
  plat::Dev().display = &told;
  // Should the first call be refused, a later one ends the wait for a caller.
  Client late;
  std::thread backup([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!told.answered) late.Connect(port);
  });
  FossilOpen();
  backup.join();
  plat::Dev().display = &display;
  EXPECT_TRUE(told.tried_) << "the notice was never shown";
  EXPECT_TRUE(told.answered) << "the caller who read the notice was refused";
  FossilClose();
}

}  // namespace
