// The sysop's drop to the command interpreter.
#pragma once

// Runs OnSysopShell with the line and the local display handed over.
void DoorSysopShell();
// The default OnSysopShell: the COMSPEC program with no arguments.
void DoorRunComspec();
