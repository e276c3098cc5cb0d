// GTUSER.BBS: the caller's data for BBSTYPE GT.
#pragma once
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// From the file's first line, field by field (DoorNextField): access level,
// the user's names, the place (one step even when it is a comma group),
// rate, and ANSI. Port and minutes left are not in the file; a rate of 0
// makes the session local, another rate leaves local mode as it was.
DropCaller GtUserCaller(const std::vector<std::string>& lines);
