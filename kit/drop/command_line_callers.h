// The caller's data from the command line: BBSTYPE LINE-A (switches) and
// LINE-B (positions). The parameters are the door's command line after the
// program name (DoorParams, kit/command_line.h).
#pragma once
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// Switches -Bn (rate, required), -Pn (port counted from 0), -Tn (minutes),
// -Nfirst_last, -Sn (access level, 50 without it), -Mn (MaxTime), -Gn;
// a switch may begin with "/" too, the last of a letter wins, anything else
// is ignored. Without a usable -B the caller is refused. The session is
// local exactly when the rate or the port is 0.
DropCaller LineACaller(const std::vector<std::string>& params);

// Positions 1 port (1 is COM1), 2 rate (required), 3 minutes, 4 MaxTime;
// AccessLevel 50. Without a usable rate the caller is refused. Local mode
// as for LINE-A.
DropCaller LineBCaller(const std::vector<std::string>& params);
