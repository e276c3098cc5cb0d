// INFO.BBS: the caller's data for BBSTYPE PHOENIX.
#pragma once
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// From the file's first 8 lines: the user's names, rate, port, access
// level, local mode, minutes left and graphics.
DropCaller InfoBbsCaller(const std::vector<std::string>& lines);
