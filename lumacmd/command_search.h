// Where an external command lives: lumacmd's own folder first, then the
// folders of PATH, names matched without regard to case.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lumacmd {

// The folder lumacmd runs from (that of /proc/self/exe), "" if unknown.
std::string OwnFolder();

// The host path of the program a command word names, or "" when there is
// none. A word with a separator or a drive is a path (through HostPath);
// a bare word is looked up in the folders (own folder, then PATH). A .COM,
// .EXE or .BAT ending is dropped first (UNZIP.EXE finds unzip), the word as
// written is tried next. Only executable regular files count.
std::string FindExternal(std::string_view word, const std::vector<std::string>& folders);

// The folders FindExternal searches by default: OwnFolder, then PATH.
std::vector<std::string> SearchFolders();

// The host path of the batch file a word ending in ".BAT" names, or "" (a
// bare word is never taken for a batch file in the current folder, so no
// stray batch file can stand in for a program).
std::string FindBatchFile(std::string_view word);

// True when an argument is written the DOS way (a backslash or a drive) and
// must reach a Linux program as a host path.
bool IsDosForm(std::string_view arg);

}  // namespace lumacmd
