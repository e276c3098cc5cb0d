// Reading an area's listing file into AreaFiles, and releasing it.
#pragma once
#include "door/browse_context.h"
#include "door/file_list.h"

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
