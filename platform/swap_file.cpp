#include "platform/swap_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/files/guarded_files.h"
#include "platform/swap_os.h"

namespace plat {

int SwapFileCreate(const std::string& hostPath) {
  // The image is written over whatever file has the name: only the door's
  // own regular file is taken, never one reached through a link.
  int fd = OpenOwnFile(hostPath, 0600);
  if (fd < 0) return -1;
  // One door's image per file: a door that names the swap file of a door
  // still running (one SWAPFILENAME for nodes of several folders) gets none,
  // rather than cutting the other's image away under it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  // The image holds the caller's data: an older file of the name keeps its
  // mode, so the mode is set again.
  fchmod(fd, 0600);
  SetDosAttributes(hostPath, kAttrHidden | kAttrSystem);
  return fd;
}

bool SwapFileRewind(int handle) { return lseek(handle, 0, SEEK_SET) == 0; }

int64_t SwapFileWrite(int handle, const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = write(handle, p + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t SwapFileRead(int handle, void* data, size_t bytes) {
  char* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = read(handle, p + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool SwapFileTrim(int handle, uint64_t bytes) { return ftruncate(handle, static_cast<off_t>(bytes)) == 0; }

void SwapFileRemove(int handle, const std::string& hostPath) {
  if (handle >= 0) close(handle);
  SetDosAttributes(hostPath, 0);
  unlink(hostPath.c_str());
}

}  // namespace plat
