// The "Com port information" summary the kit shows the sysop at start.
#pragma once

// Writes, on the local screen only: an empty line, "Com port information",
// the rate, local mode (TRUE/FALSE), graphics, minutes left, port, the
// user's name and access level, one per line, and an empty line.
void DoorShowComPortInfo();
