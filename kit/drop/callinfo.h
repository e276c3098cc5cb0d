// CALLINFO.BBS in its two layouts: BBSTYPE WILDCAT and GENESIS.
#pragma once
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// From the first layout's 31 lines: the user's names, access level, minutes
// left, graphics, local mode, port and rate.
DropCaller CallinfoCaller(const std::vector<std::string>& lines);

// From the second layout's 28 lines: the user's names, the rate from its
// code, access level, minutes left, graphics and local mode; the port comes
// from COMPORT.
DropCaller CallinfoGenesisCaller(const std::vector<std::string>& lines);
