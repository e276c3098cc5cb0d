// Reading an area's listing file into AreaFiles, and releasing it.
#pragma once
#include "door/browse_context.h"
#include "door/file_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Arena;
}

// Builds AreaFiles from the listing file of context.Area (the old list must
// have been released). Lines hidden by the INCLUDE or EXCLUDE setting are
// left out; archives (extensions of UseUnpackerList) get their unpacker and
// " (a)". The title is the first line of the area's DIR.BBS, else its
// Description. Returns false, after telling the caller and waiting for a
// key, when the listing file cannot be opened; AreaFiles is then empty.
// When the arena fills up, the lines read so far stay, the caller is told
// and the result is true.
bool ReadAreaList(BrowseContext& context);
bool ReadAreaList(BrowseContext& context, plat::Arena& arena);

// Releases the list: the arena goes back to where it stood when
// ReadAreaList began, so whatever was placed in it since then goes too.
// Leaves AreaFiles empty (title apart).
void FreeAreaList();

// A file an area's listing names, as a search sees it: its name and the
// description its lines give (the rest of its own line and the
// continuation lines under it, blanks trimmed, joined by one blank).
struct ListedFile {
  std::string Name;
  std::string Description;
};

// The files of the listing at listingHost as the browser would list them:
// INCLUDE and EXCLUDE applied, archives left out (a search finds
// pictures). False when the listing cannot be opened; only a regular file
// that lies in its folder is read.
bool ReadListedFiles(const std::string& listingHost, std::vector<ListedFile>& out);

// A list the door makes itself (the hits of a search) in place of an
// area's: AreaFiles begun empty under title in arena, then one line at a
// time (text as shown, the file's name, the area it lies in). AddListLine
// throws std::bad_alloc when the arena is full; FreeAreaList releases it.
void BeginAreaList(plat::Arena& arena, std::string_view title);
FileEntry* AddListLine(std::string_view text, std::string_view name, const AreaRecord* area);
