#include "platform/line_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/line_fd.h"

namespace plat {
namespace {

constexpr int kRates[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};

speed_t SpeedOf(int bps) {
  switch (bps) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 38400: return B38400;
    default: return B19200;
  }
}

// How often DCD is asked for; a carrier test per character sent would
// otherwise cost a system call each.
constexpr int64_t kDcdEveryMs = 50;

class SerialLine : public FdLine {
 public:
  SerialLine(int fd, const termios& saved) : FdLine(Setup{fd, fd, false, true}), saved_(saved) {}

  void SetLineParameters(uint8_t code) override {
    termios t;
    if (tcgetattr(setup().in, &t) != 0) return;
    int rate = RateOfLineParameters(code);
    speed_t sp = SpeedOf(rate);
    cfsetispeed(&t, sp);
    cfsetospeed(&t, sp);
    tcsetattr(setup().in, TCSADRAIN, &t);
    SetTransmitBuffer(TransmitBufferAt(rate));
  }

  // The port's own settings come back, except that closing it still must
  // not hang up a caller the BBS takes over again.
  void Close() override {
    Flush();
    termios t = saved_;
    t.c_cflag &= ~HUPCL;
    tcsetattr(setup().in, TCSADRAIN, &t);
    FdLine::Close();
  }

 protected:
  bool LineCarrier() override {
    int64_t now = LineNowMs();
    if (now - lastDcdMs_ < kDcdEveryMs) return dcd_;
    lastDcdMs_ = now;
    int bits = 0;
    // A port without modem lines (a pty, some adapters) cannot tell; it
    // counts as connected, and end of file still ends the session.
    if (ioctl(setup().in, TIOCMGET, &bits) != 0) return dcd_ = true;
    return dcd_ = (bits & TIOCM_CD) != 0;
  }

 private:
  termios saved_;
  int64_t lastDcdMs_ = -1000;
  bool dcd_ = true;
};

}  // namespace

int RateOfLineParameters(uint8_t code) { return kRates[code >> 5]; }

size_t TransmitBufferAt(int bitsPerSecond) {
  return std::max<size_t>(64, static_cast<size_t>(bitsPerSecond > 0 ? bitsPerSecond : 0) / 10);
}

std::unique_ptr<Line> OpenSerialLine(const std::string& device, std::string& error) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = device + ": " + std::strerror(errno);
    return nullptr;
  }
  termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    error = device + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  termios t = saved;
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | HUPCL);
  // CLOCAL: the door watches DCD itself; without HUPCL closing the port
  // does not drop DTR, so the caller stays on line for the BBS.
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    error = device + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<SerialLine>(fd, saved);
}

}  // namespace plat
