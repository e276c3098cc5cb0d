// The folder a program fills with what a child unpacked and empties again:
// made on demand, held by one program at a time, measured and emptied
// without ever following a link out of it, however deep its folders go.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Makes hostDir (and the folder above it) when missing and takes it for this
// program: another program that holds it makes this fail. Holding one folder
// lets an earlier one go. "" when it worked, else the reason (ending in
// kWorkFolderInUse when another program holds it). A link or a file
// standing at the name is refused, and so is a folder of another user or
// one that other users may write into.
std::string HoldWorkFolder(const std::string& hostDir);
extern const char kWorkFolderInUse[];

// Lets the held folder go (nothing when none is held).
void ReleaseWorkFolder();

// Removes everything inside hostDir at any depth: files, links (never what
// they lead to), sub-folders with all they hold, hidden files; a folder the
// archive made unwritable is made writable first. The folder itself stays.
// False when something could not be removed.
bool EmptyFolder(const std::string& hostDir);

// What lies below a folder, counted down to its deepest sub-folder.
struct FolderUsage {
  int64_t bytes = 0;    // of its regular files
  int64_t entries = 0;  // files, folders, links and anything else
  // False when a sub-folder could not be opened or the walk lost its way:
  // whatever that folder holds is not counted.
  bool whole = true;
};

// Counts what lies below hostDir without following links. The count stops
// early once bytes reach maxBytes or entries reach maxEntries (a bound of 0
// is no bound), so a folder that passed a bound costs no more than the
// bound to measure. A missing folder holds nothing.
FolderUsage MeasureFolder(const std::string& hostDir, int64_t maxBytes = 0, int64_t maxEntries = 0);

}  // namespace plat
