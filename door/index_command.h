// lumadex --index [NODE] [CONFIG]: the search index of every area built
// ahead, as a door of that node would keep it (FINDINDEX), so the first
// caller's search does not read a whole mirror. Run it from cron after
// the mirror is updated; areas that have not changed are left as they are.
#pragma once
#include <string>
#include <vector>

// The arguments after --index. One line on standard output for the work
// done; a problem on standard error. Returns 0 when every area's index is
// current, 1 when there is no configuration or no FINDINDEX folder, 2 for
// arguments it cannot take.
int DoorBuildIndex(const std::vector<std::string>& args);
