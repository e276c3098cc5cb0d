// Who is calling: the caller's data from the drop file chosen by BbsType,
// or from the command line for LINE-A and LINE-B.
#pragma once
#include "kit/com_port_info.h"

// Caller mode of DoorStart. Before the call DoorStart has set its start
// values (TimeLeft 10, MinTime 2, ...), run DoorSetDefaults and
// DoorReadKitConfig (so BbsType, BbsPath, COMPORT, COMDEVICE and the
// configured names are in place) and refused BbsType 0 and 3; DoorParams
// holds the command line. This reads the one source BbsType names and sets
// the caller's fields it carries; the others keep their values. Every
// failure writes its message on the local screen and ends the program
// (Halt, or the run-time error report for a broken file). A type with no
// reader ends with "^G^GInvalid BBS Software type" and 255.
// After it DoorStart applies MAXTIME, keeps Graphics within 1..3, sets
// LocalAnsi for a local session, calls DoorShowComPortInfo and checks
// MINTIME.
void DoorReadCallerData();
