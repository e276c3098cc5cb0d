// LASTUSnn.DAT: the caller's data for BBSTYPE OPUS17x.
#pragma once
#include <string>

// The file for a node: nn is NodeNumber - 1 for nodes 1 and up, 0 for node 0,
// in two digits (node 1 and node 0 both read LASTUS00.DAT).
std::string LastusFileName(int node);

// Reads the first 1083-byte record: the user's names, access level,
// graphics, rate, port and minutes left. A rate of 0, or a port that says
// "none", makes the session local. A missing file ends the program (exit 0);
// a short file stops it with the run-time error report.
void DoorReadLastus();
