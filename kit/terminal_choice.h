// TERMINAL: which family the caller's terminal is. Set by the sysop, or,
// with TERMINAL AUTO, chosen from the terminal type a telnet client reports
// (with CHARSET unset, a terminal type that speaks UTF-8 gets UTF-8 too).
// Nothing else tells: DOOR.SYS, DOOR32.SYS and the other drop files name
// ANSI or not, never the family. Where nothing tells, the caller has a BBS
// terminal.
#pragma once
#include <string_view>

#include "kit/session.h"

// The family of a reported terminal type, compared without regard to case;
// utf8 tells whether such a terminal takes UTF-8. Unknown types are BBS
// terminals (CP437).
TerminalFamily FamilyOfTerminalType(std::string_view type, bool& utf8);

// After the line is open: waits a short while for a telnet client's
// terminal type, then sets Session.VtCaller (and Session.Utf8Caller, when
// CHARSET was not given) and notes what the client told.
void DoorChooseTerminal();
