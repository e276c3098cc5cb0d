#include "platform/files/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/files/dos_drives.h"
#include "platform/files/dos_names.h"

namespace plat {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The folder as DOS sees it: host names sorted, each with its DOS name.
std::vector<FolderEntry> ReadFolder(const std::string& hostDir) {
  std::vector<std::string> hosts;
  if (DIR* d = opendir(hostDir.empty() ? "." : hostDir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      hosts.emplace_back(n);
    }
    closedir(d);
  }
  std::sort(hosts.begin(), hosts.end());
  std::vector<std::string> dos = DosNamesFor(hosts);
  std::vector<FolderEntry> out(hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) out[i] = {std::move(hosts[i]), std::move(dos[i])};
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return DosUpper(a) == DosUpper(b); }

// The entry a name without wildcards means: the host name as written, else
// the DOS name, else the host name in another case.
const FolderEntry* FindEntry(const std::vector<FolderEntry>& folder, std::string_view name) {
  for (const auto& e : folder)
    if (e.host == name) return &e;
  std::string upper = DosUpper(name);
  for (const auto& e : folder)
    if (e.dos == upper) return &e;
  for (const auto& e : folder)
    if (EqualNoCase(e.host, name)) return &e;
  return nullptr;
}

// DOS attribute bits kept by Samba: a text "0xNN" at the start of the value
// (newer versions follow it with a NUL and a binary record).
uint8_t SambaAttributes(const std::string& path) {
  char buf[256];
  ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n <= 2) return 0;
  buf[n] = 0;
  if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return 0;
  return static_cast<uint8_t>(std::strtoul(buf + 2, nullptr, 16));
}

bool EntryFor(const std::string& hostDir, const FolderEntry& e, DosDirEntry& out) {
  std::string path = Join(hostDir, e.host);
  struct stat st;
  bool dangling = false;
  if (stat(path.c_str(), &st) != 0) {
    // A link that leads nowhere is still a name in the folder: a normal file
    // of no bytes, so that ERASE takes it away and nothing is created at it.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    st.st_size = 0;
    dangling = true;
  }
  uint8_t attr = dangling ? 0 : SambaAttributes(path) & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
  if (e.host.front() == '.') attr |= kAttrHidden;
  if (S_ISDIR(st.st_mode)) {
    attr |= kAttrDirectory;
  } else if (!dangling && access(path.c_str(), W_OK) != 0) {
    attr |= kAttrReadOnly;
  }
  out.name = e.dos;
  out.attr = attr;
  out.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  out.hostPath = std::move(path);
  return true;
}

}  // namespace

std::string HostPath(std::string_view name) { return HostPathMemo().Resolve(name); }

const std::vector<FolderEntry>& HostPathMemo::Folder(const std::string& hostDir) {
  auto found = folders_.find(hostDir);
  if (found == folders_.end()) found = folders_.emplace(hostDir, ReadFolder(hostDir)).first;
  return found->second;
}

std::string HostPathMemo::Resolve(std::string_view name) {
  std::string base;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    std::optional<std::string> root = DriveRoot(name[0]);
    if (!root || root->empty()) return "";
    base = *root;
    name.remove_prefix(2);
  } else if (!name.empty() && IsSeparator(name.front())) {
    base = "/";
  }
  bool matching = true;  // once a component is missing, the rest is kept as written
  while (!name.empty()) {
    size_t end = 0;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view comp = name.substr(0, end);
    name.remove_prefix(end < name.size() ? end + 1 : end);
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      base = Join(base, "..");
      continue;
    }
    if (matching) {
      // A name that stands in the folder as written is the one meant
      // whatever else the folder holds (see FindEntry): one look at it,
      // not a read of the whole folder with every DOS name in it (an area
      // of thousands of pictures, for every picture opened).
      struct stat st;
      if (lstat(Join(base, comp).c_str(), &st) == 0) {
        base = Join(base, comp);
        continue;
      }
      const std::vector<FolderEntry>& folder = Folder(base);
      if (const FolderEntry* e = FindEntry(folder, comp)) {
        base = Join(base, e->host);
        continue;
      }
      matching = false;
    }
    base = Join(base, comp);
  }
  return base.empty() ? "." : base;
}

std::vector<DosDirEntry> FindFiles(std::string_view pattern, uint8_t attrMask) {
  size_t cut = pattern.find_last_of("\\/");
  std::string_view dirPart, last;
  if (cut != std::string_view::npos) {
    dirPart = pattern.substr(0, cut + 1);
    last = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    last = pattern.substr(2);
  } else {
    last = pattern;
  }
  std::vector<DosDirEntry> out;
  if (last.empty()) return out;
  std::string hostDir = dirPart.empty() ? std::string(".") : HostPath(dirPart);
  if (hostDir.empty()) return out;
  std::vector<FolderEntry> folder = ReadFolder(hostDir);

  const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  auto take = [&](const FolderEntry& e) {
    DosDirEntry d;
    if (!EntryFor(hostDir, e, d)) return;
    if ((d.attr & special & ~attrMask) != 0) return;
    out.push_back(std::move(d));
  };
  if (HasWildcards(last)) {
    for (const auto& e : folder)
      if (DosWildcardMatch(last, e.dos)) take(e);
  } else if (const FolderEntry* e = FindEntry(folder, last)) {
    take(*e);
  }
  std::sort(out.begin(), out.end(), [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
  return out;
}

bool DosFileExists(std::string_view name) { return !FindFiles(name, 0).empty(); }

bool RenameNoReplace(const std::string& fromHost, const std::string& toHost) {
  if (renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE) == 0) return true;
  struct stat st;
  if (errno != EINVAL || lstat(toHost.c_str(), &st) == 0) return false;
  // A file system without RENAME_NOREPLACE: the name was free a moment ago.
  return std::rename(fromHost.c_str(), toHost.c_str()) == 0;
}

bool IsHostDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace plat
