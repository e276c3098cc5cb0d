#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace plat {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link (the log is never written through a link)";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  return "not a regular file";
}

// Why the file open at fd is not one the log may be written to; empty when
// it is one.
std::string Refusal(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "it is " + KindOf(st.st_mode);
  if (st.st_uid != ::geteuid())
    return "it belongs to user " + std::to_string(st.st_uid) + ", not to the door's user " +
           std::to_string(::geteuid());
  if (st.st_nlink != 1)
    return "it has " + std::to_string(st.st_nlink) + " names (a hard link); the log must be a file of its own";
  return "";
}

}  // namespace

bool AppendLog::Open(const std::string& hostPath, std::string& error) {
  Close();
  // O_NOFOLLOW: a link planted at the log's name is not followed, nor is
  // the file a dangling one points to created. O_NONBLOCK: a FIFO planted
  // there never holds the door up (without a reader it does not open).
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  0640);
  if (fd < 0) {
    int why = errno;
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) error = "it is " + KindOf(st.st_mode);
    else error = std::strerror(why);
    return false;
  }
  // What was opened is checked, not the name a moment before.
  struct stat st {};
  if (::fstat(fd, &st) != 0) error = std::strerror(errno);
  else error = Refusal(st);
  if (!error.empty()) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

void AppendLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AppendLog::WriteLine(std::string_view text) {
  if (fd_ < 0) return false;
  std::string line = PrintableLogText(text);
  line += '\n';
  ssize_t n;
  do {
    n = ::write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(line.size());
}

std::string PrintableLogText(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string IsoTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  long offset = local.tm_gmtoff / 60;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char zone[24];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
  return std::string(stamp) + zone;
}

}  // namespace plat
