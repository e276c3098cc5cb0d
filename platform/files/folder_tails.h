// The last bytes of many files of one folder (an area's pictures, for their
// SAUCE records), read fast and safely: the folder is opened once and each
// file by its one name in it, never through a link, only a regular file,
// never blocking on a FIFO or a device. And the stamp that tells whether a
// file or folder has changed since it was last looked at.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace plat {

// Which file it is and how it stood: a change of any field is a change.
struct FileStamp {
  uint64_t device = 0, inode = 0, size = 0, modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of hostPath (followed if a link); nullopt when it names nothing.
std::optional<FileStamp> StampOf(const std::string& hostPath);

class FolderTails {
 public:
  explicit FolderTails(const std::string& hostFolder);
  ~FolderTails();
  FolderTails(const FolderTails&) = delete;
  FolderTails& operator=(const FolderTails&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // Up to n of the last bytes of the file called name (one component; a
  // name the folder holds only in another case is found too) into out: how
  // many were read, or -1 when it is no regular file of the folder (none, a
  // symbolic link, a FIFO, a folder) or cannot be read.
  int ReadTail(const std::string& name, char* out, int n);

 private:
  int OpenName(const std::string& name);

  int fd_ = -1;
  bool listed_ = false;
  std::unordered_set<std::string> names_;
  std::unordered_map<std::string, std::string> byUpperName_;
};

}  // namespace plat
