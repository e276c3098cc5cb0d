#include "platform/swap_os.h"

#include <sys/mman.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plat {
namespace {

size_t PageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t WholePages(size_t bytes) {
  size_t page = PageBytes();
  return (bytes + page - 1) / page * page;
}

}  // namespace

int64_t FreeDiskBytes(const std::string& hostPath) {
  if (hostPath.empty()) return -1;
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

bool ReleasePages(void* base, size_t bytes) {
  size_t len = WholePages(bytes);
  if (len == 0) return true;
  if (mprotect(base, len, PROT_NONE) != 0) return false;
  if (madvise(base, len, MADV_DONTNEED) != 0) {
    mprotect(base, len, PROT_READ | PROT_WRITE);
    return false;
  }
  return true;
}

bool ReclaimPages(void* base, size_t bytes) {
  size_t len = WholePages(bytes);
  return len == 0 || mprotect(base, len, PROT_READ | PROT_WRITE) == 0;
}

bool PagesGone(const void* base, size_t bytes) {
  size_t len = WholePages(bytes);
  std::vector<unsigned char> vec(len / PageBytes());
  if (len == 0) return true;
  if (mincore(const_cast<void*>(base), len, vec.data()) != 0) return false;
  for (unsigned char v : vec)
    if (v & 1) return false;
  return true;
}

bool SetDosAttributes(const std::string& hostPath, uint8_t attr) {
  if (attr == 0) return removexattr(hostPath.c_str(), "user.DOSATTRIB") == 0 || errno == ENODATA;
  char value[8];
  int n = std::snprintf(value, sizeof value, "0x%x", attr);
  return setxattr(hostPath.c_str(), "user.DOSATTRIB", value, static_cast<size_t>(n), 0) == 0;
}

void StopAtOnce(int code, const char* reason) {
  static const char prefix[] = "lumadex: ";
  ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
  ignored = write(STDERR_FILENO, reason, std::strlen(reason));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
  _exit(code);
}

}  // namespace plat
