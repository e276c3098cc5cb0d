#include "platform/files/folder_tails.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& hostPath) {
  struct stat st;
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  FileStamp s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = static_cast<uint64_t>(st.st_size);
  s.modifiedNs = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return s;
}

FolderTails::FolderTails(const std::string& hostFolder) {
  fd_ = open(hostFolder.empty() ? "." : hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderTails::~FolderTails() {
  if (fd_ >= 0) close(fd_);
}

int FolderTails::OpenName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  // O_NOFOLLOW: a link planted in the folder, to anywhere, opens nothing.
  return openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int FolderTails::ReadTail(const std::string& name, char* out, int n) {
  if (fd_ < 0) return -1;
  // Once a name was found only in another case, the folder's names are
  // at hand: the rest are looked up there first, not tried and missed.
  int fd = -1;
  if (listed_) {
    auto found = names_.count(name) ? byUpperName_.end() : byUpperName_.find(Upper(name));
    fd = OpenName(found != byUpperName_.end() ? found->second : name);
  } else {
    fd = OpenName(name);
  }
  if (fd < 0 && errno == ENOENT && !listed_) {
    // Listings name files in upper case that Linux folders hold in lower:
    // the folder is read once for such names.
    if (!listed_) {
      listed_ = true;
      int dup = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (DIR* d = dup >= 0 ? fdopendir(dup) : nullptr) {
        while (dirent* e = readdir(d)) {
          names_.insert(e->d_name);
          byUpperName_.emplace(Upper(e->d_name), e->d_name);
        }
        closedir(d);
      } else if (dup >= 0) {
        close(dup);
      }
    }
    auto found = byUpperName_.find(Upper(name));
    if (found != byUpperName_.end() && found->second != name) fd = OpenName(found->second);
  }
  if (fd < 0) return -1;
  struct stat st;
  int got = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    off_t from = st.st_size > n ? st.st_size - n : 0;
    ssize_t r = pread(fd, out, static_cast<size_t>(st.st_size - from), from);
    if (r >= 0) got = static_cast<int>(r);
  }
  close(fd);
  return got;
}

}  // namespace plat
