// DOS names on the host: one resolver maps C:\PICS\ART.ANS or pics/art.ans
// onto a host path, and a directory search gives DOS's view of a folder.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// DOS attribute bits.
enum DosAttr : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// The host path for a DOS-style or host name. Both separators split; a
// drive letter maps through the drive setting; each existing component is
// matched without regard to case (or by its short alias); components that do
// not exist are kept as written, so the result can be created.
// A drive letter maps through DriveRoot (platform/files/dos_drives.h); a name on a
// drive that maps nowhere gives "" (which no file operation finds). A name
// that begins with a separator is taken from the host's root, so Linux paths
// in the configs work as written; any other name is relative to the current
// directory. "." and empty components are dropped, ".." is kept.
std::string HostPath(std::string_view name);

// A name in a host folder and its DOS name.
struct FolderEntry {
  std::string host;
  std::string dos;
};

// HostPath for many names at once (the folders of a thousand areas below
// one parent): a name that stands as written is looked at alone; a host
// folder that must be searched for a name in another case is read once for
// the memo's lifetime, so a change made to it meanwhile is not seen.
class HostPathMemo {
 public:
  std::string Resolve(std::string_view name);

 private:
  const std::vector<FolderEntry>& Folder(const std::string& hostDir);
  std::map<std::string, std::vector<FolderEntry>> folders_;
};

struct DosDirEntry {
  std::string name;      // upper case 8.3 name or its stable alias
  uint8_t attr = 0;      // DosAttr bits
  int64_t size = 0;
  std::string hostPath;  // the real host file
};

// DOS directory search: entries of the folder that match the pattern's
// last component (wildcards * and ?), sorted by name. As with DOS, normal
// files are always found; hidden, system and directory entries only when
// their bits are in attrMask. Attributes: directory; hidden for a leading dot
// or the hidden bit of the user.DOSATTRIB extended attribute; system from that
// attribute; read-only when the file is not writable by us (or the attribute
// says so). A symbolic link is what it leads to; one that leads nowhere is a
// normal file of no bytes. "." and ".." are never returned; a folder that does not exist
// gives no entries. A last component without wildcards matches a DOS name or
// a host name without regard to case.
std::vector<DosDirEntry> FindFiles(std::string_view pattern, uint8_t attrMask);

// True when a normal or read-only file matches the name (wildcards allowed);
// hidden files, system files and directories are not found.
bool DosFileExists(std::string_view name);

// Renames a host file, never replacing whatever already answers to the new
// name (a file, a hidden file, a folder). False when nothing was renamed.
bool RenameNoReplace(const std::string& fromHost, const std::string& toHost);

// True when the host path names a folder.
bool IsHostDirectory(const std::string& hostPath);

}  // namespace plat
