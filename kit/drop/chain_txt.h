// CHAIN.TXT: the caller's data for BBSTYPE WWIV.
#pragma once
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// From the file's first 23 lines: the user's names, access level, graphics,
// local mode, minutes left (from the seconds the file gives), rate, port,
// and the BBS's and sysop's names, which replace the configured ones.
DropCaller ChainTxtCaller(const std::vector<std::string>& lines);
