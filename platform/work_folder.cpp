#include "platform/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace plat {

const char kWorkFolderInUse[] = "in use by another door";

namespace {

int heldFd = -1;

bool MakeFolder(const std::string& hostDir) {
  if (mkdir(hostDir.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  size_t slash = hostDir.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return false;
  return MakeFolder(hostDir.substr(0, slash)) && (mkdir(hostDir.c_str(), 0700) == 0 || errno == EEXIST);
}

int OpenFolderAt(int parentFd, const char* name) {
  return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsDotName(const char* n) { return std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0; }

// One folder on the way down: how to know it again on the way back up, its
// name in the folder above, and the sub-folders still to walk.
struct Level {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;
  std::vector<std::string> folders;
};

// Reads every entry of the folder open at fd (a descriptor of its own, so
// fd stays open and untouched); each name but "." and ".." goes to onEntry
// with its own status, links not followed. onEntry returns false to stop
// the reading. False when the folder cannot be read.
template <class OnEntry>
bool ReadEntries(int fd, OnEntry onEntry) {
  int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = own >= 0 ? fdopendir(own) : nullptr;
  if (d == nullptr) {
    if (own >= 0) close(own);
    return false;
  }
  while (dirent* e = readdir(d)) {
    if (IsDotName(e->d_name)) continue;
    struct stat st;
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!onEntry(e->d_name, st)) break;
  }
  closedir(d);
  return true;
}

// Walks the tree below the folder open at top depth first, however deep it
// goes, holding one descriptor of it at a time: no depth a folder could
// hide below, and no descriptor limit to run into. The way back up is
// through "..", checked against the folder that was come down from.
//   visit(fd, level)  reads the folder open at fd and fills level.folders
//                     with the sub-folders to walk; false ends the walk.
//   enter(parentFd, name) opens a sub-folder (a descriptor, or -1 when it
//                     cannot be opened: it is left out).
//   leave(parentFd, name) runs in the parent once a sub-folder is walked.
// Takes top over (closes it). False when the walk could not find its way
// back up; true when it went through or visit ended it.
template <class Visit, class Enter, class Leave>
bool WalkTree(int top, Visit visit, Enter enter, Leave leave) {
  std::vector<Level> path(1);
  struct stat st;
  if (fstat(top, &st) != 0) {
    close(top);
    return false;
  }
  path.back().dev = st.st_dev;
  path.back().ino = st.st_ino;
  int cur = top;
  if (!visit(cur, path.back())) {
    close(cur);
    return true;
  }
  for (;;) {
    Level& here = path.back();
    if (!here.folders.empty()) {
      std::string name = std::move(here.folders.back());
      here.folders.pop_back();
      int sub = enter(cur, name.c_str());
      if (sub < 0) continue;
      if (fstat(sub, &st) != 0) {
        close(sub);
        continue;
      }
      close(cur);
      cur = sub;
      Level next;
      next.dev = st.st_dev;
      next.ino = st.st_ino;
      next.name = std::move(name);
      path.push_back(std::move(next));
      if (!visit(cur, path.back())) {
        close(cur);
        return true;
      }
      continue;
    }
    if (path.size() == 1) {
      close(cur);
      return true;
    }
    int up = openat(cur, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(cur);
    const Level& parent = path[path.size() - 2];
    if (up < 0 || fstat(up, &st) != 0 || st.st_dev != parent.dev || st.st_ino != parent.ino) {
      if (up >= 0) close(up);
      return false;  // moved away beneath us: never act on a folder found that way
    }
    cur = up;
    std::string name = std::move(path.back().name);
    path.pop_back();
    leave(cur, name.c_str());
  }
}

constexpr mode_t kOwnerAll = S_IRWXU;

// Opens a sub-folder for emptying: one the archive left unreadable or
// unwritable is first made the owner's own to read, enter and change.
int OpenForEmptying(int parentFd, const char* name) {
  int fd = OpenFolderAt(parentFd, name);
  if (fd < 0 && errno == EACCES && fchmodat(parentFd, name, kOwnerAll, AT_SYMLINK_NOFOLLOW) == 0)
    fd = OpenFolderAt(parentFd, name);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & kOwnerAll) != kOwnerAll)
    fchmod(fd, st.st_mode | kOwnerAll);
  return fd;
}

// Removes every name in the folder open at fd that is not a folder; the
// folders are the walk's to enter (and remove once they are empty). A
// folder read while names go from it may skip some: it is read again until
// a reading removes nothing.
bool EmptyOneFolder(int fd, Level& level, bool& ok) {
  for (bool again = true; again;) {
    again = false;
    level.folders.clear();
    bool read = ReadEntries(fd, [&](const char* n, const struct stat& st) {
      if (S_ISDIR(st.st_mode)) {
        level.folders.emplace_back(n);
      } else if (unlinkat(fd, n, 0) == 0) {
        again = true;
      } else {
        ok = false;
      }
      return true;
    });
    if (!read) {
      ok = false;
      break;
    }
  }
  return true;
}

}  // namespace

std::string HoldWorkFolder(const std::string& hostDir) {
  if (!MakeFolder(hostDir)) return hostDir + ": " + std::strerror(errno);
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return hostDir + ": " + (errno == ELOOP || errno == ENOTDIR ? "not a folder" : std::strerror(errno));
  // The caller's files are unpacked, looked at and removed here: a folder
  // another local user made in its place, or may write into, is not taken.
  struct stat st;
  const char* refused = nullptr;
  if (fstat(fd, &st) != 0) refused = std::strerror(errno);
  else if (st.st_uid != geteuid()) refused = "owned by another user";
  else if (st.st_mode & S_IWOTH) refused = "writable by other users";
  if (refused != nullptr) {
    close(fd);
    return hostDir + ": " + refused;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return hostDir + ": " + (err == EWOULDBLOCK ? kWorkFolderInUse : std::strerror(err));
  }
  ReleaseWorkFolder();
  heldFd = fd;
  return "";
}

void ReleaseWorkFolder() {
  if (heldFd >= 0) close(heldFd);
  heldFd = -1;
}

bool EmptyFolder(const std::string& hostDir) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  bool ok = true;
  bool walked = WalkTree(
      fd, [&](int dirFd, Level& level) { return EmptyOneFolder(dirFd, level, ok); },
      [](int parentFd, const char* name) { return OpenForEmptying(parentFd, name); },
      [&](int parentFd, const char* name) {
        if (unlinkat(parentFd, name, AT_REMOVEDIR) != 0) ok = false;
      });
  return walked && ok;
}

FolderUsage MeasureFolder(const std::string& hostDir, int64_t maxBytes, int64_t maxEntries) {
  FolderUsage usage;
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    usage.whole = errno == ENOENT;
    return usage;
  }
  auto passed = [&] {
    return (maxBytes > 0 && usage.bytes >= maxBytes) || (maxEntries > 0 && usage.entries >= maxEntries);
  };
  bool walked = WalkTree(
      fd,
      [&](int dirFd, Level& level) {
        bool read = ReadEntries(dirFd, [&](const char* n, const struct stat& st) {
          ++usage.entries;
          if (S_ISREG(st.st_mode)) usage.bytes += static_cast<int64_t>(st.st_size);
          else if (S_ISDIR(st.st_mode)) level.folders.emplace_back(n);
          return !passed();
        });
        if (!read) usage.whole = false;
        return !passed();
      },
      [&](int parentFd, const char* name) {
        int sub = OpenFolderAt(parentFd, name);
        if (sub < 0 && errno != ENOENT) usage.whole = false;
        return sub;
      },
      [](int, const char*) {});
  if (!walked) usage.whole = false;
  return usage;
}

}  // namespace plat
