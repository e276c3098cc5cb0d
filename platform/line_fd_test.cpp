// The shared descriptor line: buffering, carrier loss, signals; run over
// socketpairs and pipes.
#include "platform/line_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/line_signals.h"
#include "platform/line_socket.h"
#include "platform/line_stdio.h"
#include "platform/line_test_util.h"

namespace plat {
namespace {

using namespace testing_line;

// A telnet caller's Enter reaches a door on a socket or a stdio host as CR
// NUL or CR LF (hosts that strip telnet commands pass it on): one key, CR,
// even when the pair is split between two reads. A NUL or LF on its own is
// the caller's key.
void ExpectTelnetEndsOfLine(Line& line, int peer) {
  Put(peer, std::string("a\r\0b\r\nc\r", 8));
  EXPECT_EQ("a\rb\rc\r", ReadLine(line, 6));
  Put(peer, std::string("\0d\n\0e\r\r\0f", 9));
  EXPECT_EQ(std::string("d\n\0e\r\rf", 7), ReadLine(line, 7));
  EXPECT_FALSE(line.DataWaiting());
}

class SocketPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearHangup();
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds_));
    std::string error;
    line_ = OpenInheritedSocket(fds_[0], false, error);
    ASSERT_TRUE(line_) << error;
  }
  void TearDown() override {
    line_.reset();
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
    ClearHangup();
  }
  int door() const { return fds_[0]; }
  int peer() const { return fds_[1]; }
  void ClosePeer() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  void Send(const std::string& s) { line_->Write(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

  int fds_[2] = {-1, -1};
  std::unique_ptr<Line> line_;
};

TEST_F(SocketPairTest, BytesBothWays) {
  Send("hello\xff\x80");
  line_->Flush();
  EXPECT_EQ("hello\xff\x80", Drain(peer(), 7));
  Put(peer(), "abc\x1b[A");
  EXPECT_TRUE(Eventually([&] { return line_->DataWaiting(); }));
  EXPECT_EQ("abc\x1b[A", ReadLine(*line_, 6));
  EXPECT_FALSE(line_->DataWaiting());
  EXPECT_TRUE(line_->Carrier());
}

TEST_F(SocketPairTest, TelnetEndOfLineIsOneKey) { ExpectTelnetEndsOfLine(*line_, peer()); }

// Like a FOSSIL's transmit buffer: a few bytes wait for more, and go out
// when the door reads a key or flushes.
TEST_F(SocketPairTest, OutputWaitsInBufferUntilKeyRead) {
  auto* fd = dynamic_cast<FdLine*>(line_.get());
  ASSERT_NE(nullptr, fd);
  Send("a");
  Send("b");
  EXPECT_EQ(2u, fd->Queued());
  uint8_t b;
  EXPECT_EQ(0u, line_->Read(&b, 1));
  EXPECT_EQ(0u, fd->Queued());
  EXPECT_EQ("ab", Drain(peer(), 2));
}

TEST_F(SocketPairTest, OldOutputGoesOutOnKeyPoll) {
  Send("slow");
  EXPECT_TRUE(Eventually(
      [&] {
        line_->DataWaiting();
        return dynamic_cast<FdLine*>(line_.get())->Queued() == 0;
      },
      500));
  EXPECT_EQ("slow", Drain(peer(), 4));
}

// A held line sends nothing before the hold's end, whatever the door does
// meanwhile: a key poll leaves the bytes queued, and what must send them
// (a flush, a key wait, a write past the buffer) sleeps out the rest of the
// hold first; then everything arrives in order.
TEST_F(SocketPairTest, HeldOutputWaitsForTheHoldsEnd) {
  constexpr int kHoldMs = 200;
  const std::string big(FdLine::kTransmitBuffer + 100, 'x');
  struct {
    const char* what;
    std::function<void()> send;
    std::string after;  // what the action itself sends after "held"
  } cases[] = {
      {"a flush", [&] { line_->Flush(); }, ""},
      {"a key wait", [&] {
         uint8_t b;
         line_->Read(&b, 1);
       }, ""},
      {"a write past the buffer", [&] { Send(big); }, big},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(line_->HoldOutput(kHoldMs)) << c.what;
    Send("held");
    line_->DataWaiting();
    pollfd p{peer(), POLLIN, 0};
    EXPECT_EQ(0, poll(&p, 1, 20)) << c.what << ": bytes came during the hold";
    std::string got;
    std::thread reader([&] { got = Drain(peer(), 4 + c.after.size()); });
    c.send();
    auto waited = std::chrono::steady_clock::now() - start;
    line_->Flush();
    reader.join();
    EXPECT_GE(waited, std::chrono::milliseconds(kHoldMs)) << c.what;
    EXPECT_EQ(got, "held" + c.after) << c.what;
  }
  // Once the hold is over, bytes go out as ever.
  Send("free");
  line_->Flush();
  EXPECT_EQ("free", Drain(peer(), 4));
}

TEST_F(SocketPairTest, CarrierLostOnEndOfFileDropsUnreadKeys) {
  Put(peer(), "xyz");
  EXPECT_EQ("x", ReadLine(*line_, 1, 2000, 1));
  ClosePeer();
  // "yz" came before the hang-up but nobody is there to act on them.
  EXPECT_TRUE(Eventually([&] { return !line_->Carrier(); }));
  EXPECT_FALSE(line_->DataWaiting());
  uint8_t b;
  EXPECT_EQ(0u, line_->Read(&b, 1));
  EXPECT_EQ(-1, line_->PollFd());
}

TEST_F(SocketPairTest, WriteToDeadPeerLosesCarrierWithoutSigpipe) {
  // Default SIGPIPE disposition: the test dies if a signal is raised.
  struct sigaction old, dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &old);
  ClosePeer();
  std::string big(200000, 'z');
  Send(big);
  line_->Flush();
  EXPECT_FALSE(line_->Carrier());
  Send("more");  // discarded, no signal either
  line_->Flush();
  sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(SocketPairTest, InheritedSocketKeptOpenAndCloseOnExec) {
  int before = fcntl(door(), F_GETFL);
  EXPECT_TRUE(fcntl(door(), F_GETFD) & FD_CLOEXEC);
  Send("bye");
  line_->Close();
  EXPECT_EQ("bye", Drain(peer(), 3));
  // Not shut down, not closed, blocking mode as it was handed over.
  EXPECT_EQ(before, fcntl(door(), F_GETFL));
  ASSERT_EQ(3, write(door(), "bbs", 3));
  EXPECT_EQ("bbs", Drain(peer(), 3));
  char c;
  EXPECT_EQ(-1, recv(peer(), &c, 1, MSG_DONTWAIT)) << "no end of file reached the peer";
}

TEST_F(SocketPairTest, SuspendFlushesAndKeepsConnection) {
  Send("before child");
  line_->Suspend();
  EXPECT_EQ("before child", Drain(peer(), 12));
  line_->Resume();
  Send("after");
  line_->Flush();
  EXPECT_EQ("after", Drain(peer(), 5));
  EXPECT_TRUE(line_->Carrier());
}

// Each ends the door the one way, through the lost carrier: none may kill
// the process where it stands.
TEST_F(SocketPairTest, HangupSignalDropsCarrier) {
  InstallLineSignals();
  raise(SIGHUP);
  EXPECT_FALSE(line_->Carrier());
  for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
    ClearHangup();
    raise(sig);
    EXPECT_TRUE(HangupRequested()) << strsignal(sig);
  }
  ClearHangup();
}

// A peer that never reads would hold Flush forever; SIGHUP ends the wait.
TEST_F(SocketPairTest, HangupEndsBlockedFlush) {
  InstallLineSignals();
  pthread_t self = pthread_self();
  std::thread killer([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(self, SIGHUP);
  });
  Send(std::string(4 << 20, 'q'));  // far more than the socket buffers hold
  line_->Flush();
  killer.join();
  EXPECT_FALSE(line_->Carrier());
}

// A caller who types without pause: the door keeps a bounded amount of
// it, reads no more while that is full, and loses nothing of it.
TEST_F(SocketPairTest, ReceiveBufferIsBoundedAndLosesNothing) {
  auto* fd = dynamic_cast<FdLine*>(line_.get());
  ASSERT_NE(fd, nullptr);
  std::string typed;
  for (int i = 0; i < 200000; ++i) typed += static_cast<char>('a' + i % 26);
  std::thread caller([this, &typed] {
    size_t at = 0;
    while (at < typed.size()) {
      ssize_t n = write(peer(), typed.data() + at, std::min<size_t>(4096, typed.size() - at));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
  });
  // The carrier test looks at the descriptor every 50 ms whatever the
  // door reads: a second of them must not pile the caller's bytes up.
  size_t most = 0;
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(line_->Carrier());
    most = std::max(most, fd->Unread());
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_LE(most, 2 * FdLine::kReceiveLimit);
  std::string got = ReadLine(*line_, typed.size(), 10000);
  caller.join();
  EXPECT_EQ(got.size(), typed.size());
  EXPECT_TRUE(got == typed) << "bytes lost or reordered";
}

// A caller who takes nothing: after the stall limit the carrier drops and
// the door is free again; a caller who reads slowly is not dropped.
TEST_F(SocketPairTest, StallLimitDropsACallerWhoTakesNothing) {
  line_->SetStallLimitMs(300);
  auto start = std::chrono::steady_clock::now();
  Send(std::string(4 << 20, 'q'));  // far more than the socket buffers hold
  line_->Flush();
  EXPECT_FALSE(line_->Carrier());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(SocketPairTest, StallLimitSparesASlowReader) {
  line_->SetStallLimitMs(300);
  const size_t total = 1 << 20;
  std::thread caller([this, total] {
    size_t got = 0;
    while (got < total) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      got += Drain(peer(), 65536, 5).size();
    }
  });
  Send(std::string(total, 's'));
  line_->Flush();
  EXPECT_TRUE(line_->Carrier());
  caller.join();
}

TEST(InheritedSocketTest, RefusesWhatIsNoSocket) {
  std::string error;
  EXPECT_FALSE(OpenInheritedSocket(987, false, error));
  EXPECT_NE(std::string::npos, error.find("descriptor 987")) << error;
  int p[2];
  ASSERT_EQ(0, pipe(p));
  EXPECT_FALSE(OpenInheritedSocket(p[0], true, error));
  EXPECT_NE(std::string::npos, error.find("not a socket")) << error;
  int s = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_FALSE(OpenInheritedSocket(s, false, error)) << "an unconnected socket has no caller";
  ::close(s);
  ::close(p[0]);
  ::close(p[1]);
}

// stdio over two pipes: the far end is a BBS that runs doors on pipes.
class StdioPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearHangup();
    ASSERT_EQ(0, pipe(toDoor_));
    ASSERT_EQ(0, pipe(fromDoor_));
    std::string error;
    line_ = OpenStdioLine(error, toDoor_[0], fromDoor_[1]);
    ASSERT_TRUE(line_) << error;
  }
  void TearDown() override {
    line_.reset();
    for (int fd : {toDoor_[0], toDoor_[1], fromDoor_[0], fromDoor_[1]})
      if (fd >= 0) ::close(fd);
  }
  int toDoor_[2], fromDoor_[2];
  std::unique_ptr<Line> line_;
};

TEST_F(StdioPipeTest, BytesBothWaysAndEndOfInput) {
  line_->Write(reinterpret_cast<const uint8_t*>("menu"), 4);
  line_->Flush();
  EXPECT_EQ("menu", Drain(fromDoor_[0], 4));
  Put(toDoor_[1], "1\r");
  EXPECT_EQ("1\r", ReadLine(*line_, 2));
  ::close(toDoor_[1]);
  toDoor_[1] = -1;
  EXPECT_TRUE(Eventually([&] { return !line_->Carrier(); }));
}

TEST_F(StdioPipeTest, TelnetEndOfLineIsOneKey) { ExpectTelnetEndsOfLine(*line_, toDoor_[1]); }

TEST_F(StdioPipeTest, BrokenOutputPipeLosesCarrier) {
  InstallLineSignals();  // SIGPIPE ignored: a pipe has no MSG_NOSIGNAL
  ::close(fromDoor_[0]);
  fromDoor_[0] = -1;
  line_->Write(reinterpret_cast<const uint8_t*>("x"), 1);
  line_->Flush();
  EXPECT_FALSE(line_->Carrier());
}

TEST_F(StdioPipeTest, DescriptorsStayOpenAfterClose) {
  line_->Close();
  EXPECT_NE(-1, fcntl(toDoor_[0], F_GETFD));
  EXPECT_NE(-1, fcntl(fromDoor_[1], F_GETFD));
}

}  // namespace
}  // namespace plat
