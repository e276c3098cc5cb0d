// INFO.BBS: the caller's data for BBSTYPE PHOENIX.
#pragma once

// Reads info.bbs from BbsPath: the user's names, rate, port, access level,
// local mode, minutes left and graphics. A missing file ends the program
// (exit 0).
void DoorReadInfoBbs();
