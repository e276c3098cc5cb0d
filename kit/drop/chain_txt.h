// CHAIN.TXT: the caller's data for BBSTYPE WWIV.
#pragma once

// Reads chain.txt from BbsPath: the user's names, access level, graphics,
// local mode, minutes left (from the seconds the file gives), rate, port,
// and the BBS's and sysop's names, which replace the configured ones.
// A missing file ends the program (exit 0).
void DoorReadChainTxt();
