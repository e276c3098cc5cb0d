#include "platform/line_open.h"

#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/line_serial.h"
#include "platform/line_socket.h"
#include "platform/line_stdio.h"

namespace plat {
namespace {

// A decimal number of at most 9 digits, nothing else.
bool Decimal(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool HostPort(const std::string& rest, bool anyPort, LineSpec& device, std::string& error) {
  size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    error = "HOST:PORT expected";
    return false;
  }
  device.host = rest.substr(0, colon);
  if (!Decimal(rest.substr(colon + 1), device.port) || device.port > 65535 || (device.port == 0 && !anyPort)) {
    error = "bad port \"" + rest.substr(colon + 1) + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool ParseComDevice(const std::string& text, LineSpec& device, std::string& error) {
  device = LineSpec{};
  if (text.empty()) return true;  // stdio
  if (text[0] == '/') {
    device.kind = LineSpec::Kind::kSerial;
    device.path = text;
    return true;
  }
  size_t colon = text.find(':');
  std::string kind = text.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  auto is = [&](const char* name) { return strcasecmp(kind.c_str(), name) == 0; };
  bool ok = true;
  if (is("stdio") && colon == std::string::npos) {
    device.kind = LineSpec::Kind::kStdio;
  } else if (is("socket") || is("telnet")) {
    device.kind = is("socket") ? LineSpec::Kind::kSocket : LineSpec::Kind::kTelnet;
    ok = Decimal(rest, device.fd);
    if (!ok) error = "bad descriptor \"" + rest + "\"";
  } else if (is("tcp")) {
    device.kind = LineSpec::Kind::kTcp;
    ok = HostPort(rest, false, device, error);
  } else if (is("listen")) {
    device.kind = LineSpec::Kind::kListen;
    ok = HostPort(rest, true, device, error);
  } else if (is("unix")) {
    device.kind = LineSpec::Kind::kUnix;
    device.path = rest;
    ok = !rest.empty();
    if (!ok) error = "socket path expected";
  } else {
    ok = false;
    error = "unknown line kind";
  }
  if (!ok) error = "COMDEVICE " + text + ": " + error;
  return ok;
}

std::unique_ptr<Line> OpenLine(const LineSpec& device, std::string& error,
                               const std::function<void(int)>& onListening) {
  std::unique_ptr<Line> line;
  switch (device.kind) {
    case LineSpec::Kind::kStdio:
      line = OpenStdioLine(error);
      break;
    case LineSpec::Kind::kSocket:
      line = OpenInheritedSocket(device.fd, false, error);
      break;
    case LineSpec::Kind::kTelnet:
      line = OpenInheritedSocket(device.fd, true, error);
      break;
    case LineSpec::Kind::kTcp:
      line = ConnectTcp(device.host, device.port, error);
      break;
    case LineSpec::Kind::kUnix:
      line = ConnectUnix(device.path, error);
      break;
    case LineSpec::Kind::kListen:
      line = ListenForCaller(device.host, device.port, error, onListening);
      break;
    case LineSpec::Kind::kSerial:
      line = OpenSerialLine(device.path, error);
      break;
  }
  return line;
}

std::unique_ptr<Line> OpenComDevice(const std::string& text, std::string& error) {
  LineSpec device;
  if (!ParseComDevice(text, device, error)) return nullptr;
  return OpenLine(device, error);
}

HandleKind InheritedHandleKind(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return HandleKind::kInvalid;
  if (S_ISSOCK(st.st_mode)) return HandleKind::kSocket;
  if (isatty(fd)) return HandleKind::kTerminal;
  if (S_ISFIFO(st.st_mode)) return HandleKind::kPipe;
  return HandleKind::kOther;
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsStandardIo(const struct stat& line) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && SameFile(line, st)) return true;
  }
  return false;
}

}  // namespace

bool LineSharesStandardIo(const LineSpec& device) {
  struct stat st {};
  switch (device.kind) {
    case LineSpec::Kind::kStdio:
      return true;
    case LineSpec::Kind::kSocket:
    case LineSpec::Kind::kTelnet:
      return fstat(device.fd, &st) == 0 && IsStandardIo(st);
    case LineSpec::Kind::kSerial: {
      // /dev/tty is whichever terminal controls the door: the one its
      // standard streams are on when they are on one.
      char real[PATH_MAX];
      if (realpath(device.path.c_str(), real) && std::strcmp(real, "/dev/tty") == 0)
        return isatty(STDIN_FILENO) || isatty(STDOUT_FILENO);
      return stat(device.path.c_str(), &st) == 0 && IsStandardIo(st);
    }
    case LineSpec::Kind::kTcp:
    case LineSpec::Kind::kUnix:
    case LineSpec::Kind::kListen:
      return false;
  }
  return false;
}

int HandedLineFd(const LineSpec& device) {
  switch (device.kind) {
    case LineSpec::Kind::kStdio:
      return STDIN_FILENO;
    case LineSpec::Kind::kSocket:
    case LineSpec::Kind::kTelnet:
      return device.fd;
    case LineSpec::Kind::kSerial: {
      // /dev/fd/N: a serial line handed over by its descriptor (DOOR32.SYS
      // comm type 1), not a port named on this machine.
      int fd = -1;
      constexpr std::string_view kHanded = "/dev/fd/";
      if (device.path.starts_with(kHanded) && Decimal(device.path.substr(kHanded.size()), fd)) return fd;
      return -1;
    }
    case LineSpec::Kind::kTcp:
    case LineSpec::Kind::kUnix:
    case LineSpec::Kind::kListen:
      return -1;
  }
  return -1;
}

void SayOnHandedLine(const LineSpec& device, std::string_view text) {
  int fd = device.kind == LineSpec::Kind::kStdio ? STDOUT_FILENO : HandedLineFd(device);
  if (fd < 0) return;
  // The line's own signal handling is not in place yet: a caller gone from
  // a pipe ends nothing.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  while (!text.empty()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0 || !(p.revents & POLLOUT)) break;
    // MSG_NOSIGNAL where it is a socket; a gone caller is no signal either
    // way (the door ignores SIGPIPE).
    ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = write(fd, text.data(), text.size());
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace plat
