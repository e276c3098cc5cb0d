// GTUSER.BBS: the caller's data for BBSTYPE GT.
#pragma once

// Reads the first line of GtUser.bbs from BbsPath, field by field
// (DoorNextField): access level, the user's names, the place (one step even
// when it is a comma group), rate, and ANSI. Port and minutes left are not
// in the file. A missing file ends the program (exit 0).
void DoorReadGtUser();
