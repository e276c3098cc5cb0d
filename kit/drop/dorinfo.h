// DORINFOn.DEF: the caller's data for BBSTYPE QUICK, RBBS and RA.
#pragma once
#include "kit/session.h"

// Reads DORINFOn.DEF from BbsPath; n is 1 for QUICK and NodeNumber for RBBS
// and RA (flavour is kBbsQuick, kBbsRbbs or kBbsRa, which also decides how
// the graphics code reads). Sets the port, rate, local mode, the user's
// names, graphics, access level and minutes left; a user named SYSOP gets
// the sysop's names from the file. A missing file ends the program (exit 0).
void DoorReadDorinfo(BbsKind flavour);
