#include "platform/node_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace plat {
namespace {

int lockFd = -1;
int lockNode = -1;
std::string lockPath;  // the file as named when it was taken

std::string Folder() {
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  return ec ? "." : here;
}

enum class Take { kTaken, kBusy, kFailed };

// Opens (or makes) the lock file and locks it. A door that ends removes its
// file while it still holds the lock; a door that opened that file just
// before finds it gone from the folder once it has the lock, and tries again
// on the file now named so.
Take TakeFile(const std::string& name, int& fdOut, std::string& why) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Never through a link, and never waiting on a FIFO planted at the name.
    // Written to when it can be (the line is noted there); a file left by a
    // door of another user is locked for reading all the same.
    int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(name.c_str(), O_RDWR | flags, 0644);
    if (fd < 0 && errno == EACCES) fd = open(name.c_str(), O_RDONLY | flags, 0644);
    if (fd < 0) {
      why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
      return Take::kFailed;
    }
    if (struct stat st {}; fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      why = "it is not a regular file";
      return Take::kFailed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      close(fd);
      if (e == EWOULDBLOCK) return Take::kBusy;
      why = std::strerror(e);
      return Take::kFailed;
    }
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fdOut = fd;
      return Take::kTaken;
    }
    close(fd);
  }
  why = "the file keeps being replaced";
  return Take::kFailed;
}

// What a line's descriptor is on, as one text: a terminal or other device
// by its device number, a socket, pipe or file by its inode.
std::string LineIdentity(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return "";
  if (S_ISCHR(st.st_mode)) return "line device " + std::to_string(st.st_rdev) + "\n";
  return "line inode " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n";
}

}  // namespace

std::string NodeLockName(int node) { return "LUMADEX" + std::to_string(node) + ".LCK"; }

bool LockNode(int node, std::string& error) {
  if (lockFd >= 0) {
    if (lockNode == node) return true;
    error = "This door already holds node " + std::to_string(lockNode);
    return false;
  }
  std::string name = NodeLockName(node);
  std::string why;
  int fd = -1;
  switch (TakeFile(name, fd, why)) {
    case Take::kTaken:
      // What a door killed earlier noted there is not this door's line.
      if (ftruncate(fd, 0) != 0) {
        // a file taken for reading only: nothing is noted in it
      }
      lockFd = fd;
      lockNode = node;
      lockPath = Folder() + "/" + name;
      return true;
    case Take::kBusy:
      error = "Another Lumadex is running as node " + std::to_string(node) + " in " + Folder();
      return false;
    case Take::kFailed:
      error = Folder() + "/" + name + ": the node cannot be locked: " + why;
      return false;
  }
  return false;
}

int LockFreeNode(int first, int last, std::string& error) {
  for (int node = first; node <= last; ++node) {
    std::string why;
    if (LockNode(node, why)) return node;
    if (why.rfind("Another Lumadex is running", 0) != 0) {
      error = why;
      return -1;
    }
  }
  error = "All nodes " + std::to_string(first) + " to " + std::to_string(last) + " are in use in " + Folder();
  return -1;
}

void NoteNodeLine(int fd) {
  std::string identity = LineIdentity(fd);
  if (lockFd < 0 || identity.empty()) return;
  if (ftruncate(lockFd, 0) == 0) {
    ssize_t n = pwrite(lockFd, identity.data(), identity.size(), 0);
    (void)n;  // a line not noted is one a second door may speak on
  }
}

bool NodeLineIs(int node, int fd) {
  std::string identity = LineIdentity(fd);
  if (identity.empty()) return false;
  int lock = open(NodeLockName(node).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (lock < 0) return false;
  char text[128];
  ssize_t n = -1;
  if (struct stat st {}; fstat(lock, &st) == 0 && S_ISREG(st.st_mode)) n = pread(lock, text, sizeof text, 0);
  close(lock);
  return n > 0 && std::string(text, static_cast<size_t>(n)) == identity;
}

void UnlockNode() {
  if (lockFd < 0) return;
  // Removed while still held: whoever opens the name afterwards gets a new
  // file, and one that opened the old file sees that it is gone.
  unlink(lockPath.c_str());
  close(lockFd);
  lockFd = -1;
  lockNode = -1;
}

}  // namespace plat
