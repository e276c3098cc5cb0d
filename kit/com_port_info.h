// The "Com port information" summary the kit shows the sysop at start.
#pragma once

// Writes, on the local screen only: an empty line, "Com port information",
// the rate, local mode (TRUE/FALSE), graphics, minutes left, port, the
// user's name and access level, one per line, and an empty line.
void DoorShowComPortInfo();

// The caller's lines the summary and the sysop's information screen share:
// rate, local, graphics, time, port, user and access level.
void DoorWriteCallerLines();
