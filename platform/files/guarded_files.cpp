#include "platform/files/guarded_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace plat {
namespace {

std::string FolderOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// Where the open descriptor really is, every link resolved.
std::string RealPathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buf[PATH_MAX];
  ssize_t n = readlink(link, buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool Below(std::string_view folder, std::string_view file) {
  if (folder == "/") return file.size() > 1 && file.front() == '/';
  return file.size() > folder.size() + 1 && file.substr(0, folder.size()) == folder && file[folder.size()] == '/';
}

}  // namespace

std::FILE* OpenRegularForReading(const std::string& hostPath, Confine confine) {
  if (hostPath.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO with no writer, or a device, returns at once.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // What the name itself holds, opened without following a link, lies in
  // the folder the name is in: only a link needs its real place looked up
  // (a look at every folder above it).
  bool link = false;
  int fd = open(hostPath.c_str(), flags | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    link = true;
    fd = open(hostPath.c_str(), flags);
  }
  if (fd < 0) return nullptr;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;
  if (err == 0 && link && confine == Confine::kFolder) {
    char* folder = realpath(FolderOf(hostPath).c_str(), nullptr);
    std::string file = RealPathOf(fd);
    if (folder == nullptr || file.empty()) err = folder ? EACCES : errno;
    else if (!Below(folder, file)) err = ELOOP;
    std::free(folder);
  }
  if (err == 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = err ? nullptr : fdopen(fd, "rb");
  if (f == nullptr) {
    if (err == 0) err = errno;
    close(fd);
    errno = err;
  }
  return f;
}

long long OpenFileSize(std::FILE* file) {
  struct stat st;
  if (file == nullptr || fstat(fileno(file), &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

std::FILE* CreateNewFile(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return f;
}

int OpenOwnFile(const std::string& hostPath, unsigned mode) {
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;
  else if (st.st_uid != geteuid()) err = EPERM;
  else if (st.st_nlink != 1) err = EMLINK;
  if (err != 0) {
    close(fd);
    errno = err;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* RewriteOwnFile(const std::string& hostPath) {
  int fd = OpenOwnFile(hostPath, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ftruncate(fd, 0) == 0 ? fdopen(fd, "wb") : nullptr;
  if (f == nullptr) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return f;
}

bool IsSymbolicLink(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace plat
