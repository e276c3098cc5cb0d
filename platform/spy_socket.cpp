#include "platform/spy_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr, std::string& error) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    error = path + ": the name is too long for a socket";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string SpyFolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/lumadex";
  return "/tmp/lumadex-" + std::to_string(geteuid());
}

bool EnsureSpyFolder(const std::string& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason(folder);
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    error = Reason(folder);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = folder + ": not a folder";
    return false;
  }
  if (st.st_uid != geteuid()) {
    error = folder + ": belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    error = folder + ": others may enter it (it must be mode 0700)";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = Reason(folder);
    return false;
  }
  return true;
}

std::string SpySocketName(int node, uint64_t device, uint64_t inode) {
  char name[80];
  std::snprintf(name, sizeof name, "node%d-%llx-%llx.sock", node, static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode));
  return name;
}

std::string SpySocketPath(int node, std::string& error) {
  // The folder itself, as the node lock takes it: the same door whatever
  // path (or link) led to it.
  struct stat st {};
  if (::stat(".", &st) != 0) {
    error = Reason("the current folder");
    return "";
  }
  return SpyFolderPath() + "/" + SpySocketName(node, st.st_dev, st.st_ino);
}

int ListenSpySocket(const std::string& path, std::string& error) {
  sockaddr_un addr;
  if (!FillAddress(path, addr, error)) return -1;
  int fd = NewSocket();
  if (fd < 0) {
    error = Reason("socket");
    return -1;
  }
  // The socket is never reachable by others, not even for a moment.
  mode_t old = ::umask(0177);
  int r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (r != 0 && errno == EADDRINUSE) {
    // A door that answers (or whose queue of connections is full) is alive.
    int probe = NewSocket();
    bool alive = probe >= 0 && (::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                                errno == EAGAIN);
    if (probe >= 0) ::close(probe);
    if (alive) {
      ::umask(old);
      ::close(fd);
      error = path + ": another door publishes this node";
      return -1;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  ::umask(old);
  if (r != 0 || ::listen(fd, 8) != 0) {
    error = Reason(path);
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectSpySocket(const std::string& path, std::string& error) {
  sockaddr_un addr;
  if (!FillAddress(path, addr, error)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = Reason("socket");
    return -1;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = Reason(path);
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectToDoor(const std::string& path, int owner, std::string& error, bool& refused) {
  refused = true;
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    refused = false;
    error = Reason(folder);
    return -1;
  }
  if (S_ISLNK(st.st_mode)) {
    error = folder + " is a symbolic link, not a spy folder";
    return -1;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = folder + " is not a folder";
    return -1;
  }
  if (owner < 0) {
    owner = static_cast<int>(st.st_uid);
    // /tmp/lumadex-UID is UID's: another user who made it first does not
    // become the owner of that user's doors.
    std::string base = folder.substr(folder.find_last_of('/') + 1);
    const std::string prefix = "lumadex-";
    if (base.size() > prefix.size() && base.compare(0, prefix.size(), prefix) == 0 &&
        base.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
        base.substr(prefix.size()) != std::to_string(st.st_uid)) {
      error = folder + " belongs to user " + std::to_string(st.st_uid) + ", not to user " +
              base.substr(prefix.size()) + " it is named for";
      return -1;
    }
  }
  if (st.st_uid != static_cast<uid_t>(owner)) {
    error = folder + " belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(owner);
    return -1;
  }
  if ((st.st_mode & 022) != 0) {
    error = folder + " may be written by others";
    return -1;
  }
  if (::lstat(path.c_str(), &st) != 0) {
    refused = false;
    error = Reason(path);
    return -1;
  }
  if (!S_ISSOCK(st.st_mode)) {
    error = path + " is not a socket";
    return -1;
  }
  if (st.st_uid != static_cast<uid_t>(owner)) {
    error = path + " belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(owner);
    return -1;
  }
  if ((st.st_mode & 022) != 0) {
    error = path + " may be written by others";
    return -1;
  }
  int fd = ConnectSpySocket(path, error);
  if (fd < 0) {
    refused = false;
    return -1;
  }
  // What counts is who listens, whatever the names said a moment before.
  int uid = -1, pid = 0;
  if (!PeerCredentials(fd, uid, pid) || uid != owner) {
    ::close(fd);
    error = path + " is served by user " + std::to_string(uid) + " (process " + std::to_string(pid) +
            "), not by user " + std::to_string(owner);
    return -1;
  }
  refused = false;
  return fd;
}

bool PeerCredentials(int fd, int& uid, int& pid) {
  ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = static_cast<int>(cred.uid);
  pid = static_cast<int>(cred.pid);
  return true;
}

bool PeerIsOwnUser(int fd) {
  int uid = -1, pid = 0;
  if (!PeerCredentials(fd, uid, pid)) return false;
  return static_cast<uid_t>(uid) == geteuid() || uid == 0;
}

}  // namespace plat
