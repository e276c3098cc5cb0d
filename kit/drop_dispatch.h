// Who is calling: the caller's data from the drop file chosen by BbsType,
// or from the command line for LINE-A and LINE-B.
#pragma once

// Called by DoorStart in caller mode after the kit configuration has been
// read (BbsType is set and is not 0 or 3). Reads the parameters from
// DoorParams (kit/door_start.h). Fills the caller's fields of Session;
// every failure writes its message and ends the program.
void DoorReadCallerData();

// The "Com port information" summary on the local screen.
void DoorShowComPortInfo();
