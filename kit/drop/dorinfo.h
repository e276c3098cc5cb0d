// DORINFOn.DEF: the caller's data for BBSTYPE QUICK, RBBS and RA.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/drop/caller.h"

// The file for a node: QUICK always reads DORINFO1.DEF, RBBS and RA the
// node's own DORINFOn.DEF.
std::string DorinfoFileName(int node);

// From the file's first 12 lines: port, rate (LOCAL or 0 is a local
// session), the user's names upper-cased (the sysop's when the name is
// SYSOP), graphics, access level and minutes left. RBBS counts graphics
// from 0 one by one; QUICK and RA give 1 for 0 and 3 for any other code.
DropCaller DorinfoCaller(const std::vector<std::string>& lines, bool rbbsGraphics);
