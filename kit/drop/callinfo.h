// CALLINFO.BBS in its two layouts: BBSTYPE WILDCAT and GENESIS.
#pragma once

// Reads callinfo.bbs from BbsPath (first layout): the user's names, access
// level, minutes left, graphics, local mode, port and rate. A missing file
// ends the program (exit 0).
void DoorReadCallinfo();

// Reads callinfo.bbs from BbsPath (second layout): the user's names, the
// rate from its code, access level, minutes left, graphics and local mode;
// the port comes from COMPORT. A missing file ends the program (exit 0).
void DoorReadCallinfoGenesis();
