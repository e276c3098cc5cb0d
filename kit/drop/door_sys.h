// DOOR.SYS: the caller's data for BBSTYPE WC3.0 and GAP.
#pragma once
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// From the file's first 20 lines: port, rate, local mode, the user's names,
// access level, minutes left and graphics.
DropCaller DoorSysCaller(const std::vector<std::string>& lines);
