// The caller's data from the command line: BBSTYPE LINE-A (switches) and
// LINE-B (positions). Both read DoorParams (kit/door_start.h).
#pragma once

// Switches -Bn (rate, required), -Pn (port counted from 0), -Tn (minutes),
// -Nfirst_last, -Sn (access level, 50 without it), -Mn (MaxTime), -Gn;
// a switch may begin with "/" too, the last of a letter wins, anything else
// is ignored. Without a usable -B the program ends (exit 0). LocalMode is
// set exactly when the rate or the port is 0.
void DoorReadLineA();

// Positions 1 port (1 is COM1), 2 rate (required), 3 minutes, 4 MaxTime;
// AccessLevel 50. Without a usable rate the program ends (exit 0).
// LocalMode as for LINE-A.
void DoorReadLineB();
