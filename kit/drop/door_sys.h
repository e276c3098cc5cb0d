// DOOR.SYS: the caller's data for BBSTYPE WC3.0 and GAP.
#pragma once

// Reads DOOR.SYS from BbsPath: port, rate, local mode, the user's names,
// access level, minutes left and graphics. A missing file ends the program
// (exit 0).
void DoorReadDoorSys();
