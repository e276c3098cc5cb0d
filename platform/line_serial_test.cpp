// The serial backend on a pseudo-terminal standing in for the port, and
// stdio on a terminal (raw mode, given back).
#include "platform/line_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/line_fd.h"
#include "platform/line_stdio.h"
#include "platform/line_test_util.h"

namespace plat {
namespace {

using namespace testing_line;

TEST(SerialLineTest, RateTableOfLineParameterBytes) {
  struct {
    uint8_t code;
    int bps;
  } table[] = {{0x43, 300},   {0x63, 600},   {0x83, 1200},  {0xA3, 2400},
               {0xC3, 4800},  {0xE3, 9600},  {0x03, 19200}, {0x23, 38400}};
  for (auto& t : table) EXPECT_EQ(t.bps, RateOfLineParameters(t.code)) << int(t.code);
}

struct Pty {
  Pty() { EXPECT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr)); }
  ~Pty() {
    ::close(master);
    if (slave >= 0) ::close(slave);
  }
  int master = -1, slave = -1;
  char name[256] = {};
};

TEST(SerialLineTest, OpensPortRawEightN1AtTheRate) {
  Pty pty;
  std::string error;
  auto line = OpenSerialLine(pty.name, error);
  ASSERT_TRUE(line) << error;
  line->SetLineParameters(0x83);
  termios t;
  ASSERT_EQ(0, tcgetattr(pty.slave, &t));
  EXPECT_EQ(B1200, cfgetospeed(&t));
  EXPECT_EQ(static_cast<tcflag_t>(CS8), t.c_cflag & CSIZE);
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | HUPCL));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

  line->Write(reinterpret_cast<const uint8_t*>("ATH\r\xb3"), 5);
  line->Flush();
  EXPECT_EQ("ATH\r\xb3", Drain(pty.master, 5));
  Put(pty.master, "y\r");
  EXPECT_EQ("y\r", ReadLine(*line, 2));
  EXPECT_TRUE(line->Carrier());
  line->Close();
  ASSERT_EQ(0, tcgetattr(pty.slave, &t));
  EXPECT_TRUE(t.c_lflag & ICANON) << "the port's settings came back";
  EXPECT_FALSE(t.c_cflag & HUPCL) << "closing must not hang up the caller";
}

// A modem line holds about a second of characters at its rate: with the
// port's own buffer full, what the door has queued never grows past it,
// so the picture loop gets to look for a key at least that often.
TEST(SerialLineTest, HoldsAboutASecondOfCharactersAtItsRate) {
  EXPECT_EQ(TransmitBufferAt(300), 64u);
  EXPECT_EQ(TransmitBufferAt(2400), 240u);
  EXPECT_EQ(TransmitBufferAt(38400), 3840u);
  Pty pty;
  std::string error;
  auto line = OpenSerialLine(pty.name, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->TransmitBuffer(), Line::kTransmitBuffer) << "no rate set yet";
  line->SetLineParameters(0xA3);  // 2400 bps
  ASSERT_EQ(line->TransmitBuffer(), 240u);
  // Fill the port's own buffer, then let the far end take a little at a
  // time while the door writes.
  int fill = ::open(pty.name, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  ASSERT_GE(fill, 0);
  std::string block(1024, 'x');
  while (::write(fill, block.data(), block.size()) > 0) {
  }
  ::close(fill);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buf[256];
    while (!done) {
      pollfd p{pty.master, POLLIN, 0};
      if (::poll(&p, 1, 10) == 1 && ::read(pty.master, buf, sizeof buf) <= 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto* fd = static_cast<FdLine*>(line.get());
  size_t most = 0;
  std::string piece(64, 'y');
  for (int i = 0; i < 64; ++i) {
    line->Write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    most = std::max(most, fd->Queued());
  }
  line->Flush();  // the far end still takes what is left
  done = true;
  reader.join();
  EXPECT_LE(most, 240u + piece.size());
}

TEST(SerialLineTest, FailuresNameTheDevice) {
  std::string error;
  EXPECT_FALSE(OpenSerialLine("/dev/ttyNoSuchPort", error));
  EXPECT_NE(std::string::npos, error.find("/dev/ttyNoSuchPort")) << error;
  EXPECT_FALSE(OpenSerialLine("/dev/null", error)) << "not a terminal";
  EXPECT_NE(std::string::npos, error.find("/dev/null")) << error;
}

TEST(StdioLineTest, TerminalIsRawAndGivenBack) {
  Pty pty;
  std::string error;
  auto line = OpenStdioLine(error, pty.slave, pty.slave);
  ASSERT_TRUE(line) << error;
  termios t;
  tcgetattr(pty.slave, &t);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  Put(pty.master, "\x03q");  // Ctrl-C is the caller's key, not a signal
  EXPECT_EQ("\x03q", ReadLine(*line, 2));

  line->Suspend();
  tcgetattr(pty.slave, &t);
  EXPECT_TRUE(t.c_lflag & ICANON) << "a child program gets the terminal as it was";
  line->Resume();
  tcgetattr(pty.slave, &t);
  EXPECT_FALSE(t.c_lflag & ICANON);
  line->Close();
  tcgetattr(pty.slave, &t);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
}

}  // namespace
}  // namespace plat
