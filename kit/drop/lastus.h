// LASTUSnn.DAT: the caller's data for BBSTYPE OPUS17x.
#pragma once
#include <string>
#include <string_view>

#include "kit/drop/caller.h"

// Bytes of the record the reader takes.
constexpr size_t kLastusRecord = 1083;

// The file for a node: nn is NodeNumber - 1 for nodes 1 and up, 0 for node 0,
// in two digits (node 1 and node 0 both read LASTUS00.DAT).
std::string LastusFileName(int node);

// From the first 1083-byte record: the user's names, access level,
// graphics, rate, port and minutes left. A rate of 0, or a port that says
// "none", makes the session local (port and rate 0).
DropCaller LastusCaller(std::string_view record);

// The name a missing file is reported by: the full path of the file.
std::string LastusReportName(const std::string& name);
